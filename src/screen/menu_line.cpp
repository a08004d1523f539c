/*
 * Draws the menu row from one fixed table that also holds the x ranges in which a press counts, so
 * a text and its ranges stand side by side. The table is indexed by MenuLineId, so its entries
 * must keep the order of that enum. Apart from the table there is a stack of line ids: a running
 * menu pushes its line, and popping it brings the line of the enclosing menu back to the top.
 * Showing a line and making it the active one are separate steps, and neither does the other.
 */
#include "screen/menu_line.h"

#include <vector>

#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "screen/geometry.h"
#include "state/program_variable.h"

namespace {

// Each line's text and the hit ranges of its items, in the order they stand on the row.
// Code page 865: æ 91h, å 86h, ø 9Bh, box pieces C3h C4h C5h, blocks DBh B0h B1h B2h, FEh, F9h.
// clang-format off
const MenuLineDef kLines[28] = {
    {"", {}},
    {"(Slut)  (Pixel)  (Streg)  (Rektangel)  (Cirkel)  (Tekst)  (S\x91tLF)  (Extra)  (Ny)",
     {{10, 35}, {74, 108}, {146, 180}, {218, 283}, {322, 363}, {402, 435}, {474, 508}, {546, 580}, {619, 629}}},
    {"(Menu)  (Forgrund)  (Baggrund)", {{10, 35}, {74, 131}, {171, 228}}},
    // The palette line is drawn as swatches; its ranges go by colour, 0 to 15.
    {"",
     {{10, 35},
      {153, 177}, {191, 212}, {221, 241}, {251, 273}, {280, 301}, {311, 332}, {340, 362}, {370, 392},
      {400, 422}, {430, 453}, {460, 482}, {491, 513}, {520, 543}, {550, 572}, {580, 603}, {611, 632}}},
    {"(Menu)  (Filer)  (Print)  (Opdater sk\x91rmbillede)", {{10, 35}, {74, 108}, {144, 182}, {217, 372}}},
    {"(Menu)  (Hent)  (Gem)", {{10, 35}, {74, 108}, {138, 156}}},
    {"(Menu)  (Normal)  (Udfyldt)  (Ekko)  (Farve)",
     {{10, 35}, {74, 116}, {154, 204}, {242, 268}, {306, 340}}},
    {"(Menu)  (Lige Streg)  (Frih\x86nd)  (Vifte)  (Farve)  (Bue)",
     {{10, 35}, {74, 147}, {186, 236}, {274, 308}, {346, 380}, {418, 437}}},
    // "(Oval)" and "(Lagkage" have no range.
    {"(Menu)  (Normal)  (Udfyldt)  (Farve)  (\xC3\xC4\xC4)  (\xC4\xC5\xC4)  (Oval)  (Lagkage",
     {{10, 35}, {74, 116}, {154, 204}, {242, 275}, {312, 332}, {369, 390}}},
    {"(Menu)  (Font)  (Retning)  (St\x9Brrelse)  (Farve)  (Tekst)",
     {{10, 35}, {74, 99}, {137, 187}, {226, 292}, {330, 364}, {403, 436}}},
    {"Skriv tekst:", {}},
    {"(Menu)  (Pixel)  (Stjerne)  (PenneTyper)  (Farve)",
     {{10, 35}, {74, 108}, {144, 196}, {233, 309}, {345, 382}}},
    {"(Normal)  (Vektor)  (Sm\x86)  (Sanserif)  (Gotisk)",
     {{10, 51}, {88, 132}, {169, 189}, {226, 283}, {321, 364}}},
    {"(Vandret)  (Lodret)", {{10, 59}, {97, 140}}},
    {"(1)  (2)  (3)  (4)  (5)  (6)  (7)  (8)  (9)  (10)",
     {{8, 12},
      {49, 53},
      {89, 93},
      {129, 132},
      {169, 173},
      {209, 213},
      {249, 253},
      {289, 293},
      {329, 333},
      {370, 380}}},
    {"(Menu)  (\xDB)  (\xB0)  (\xB1)  (\xB2)  (\xFE)  (\xF9)  (*)  (Farve)",
     {{10, 35},
      {73, 77},
      {112, 116},
      {153, 158},
      {194, 197},
      {234, 237},
      {273, 277},
      {314, 317},
      {353, 389}}},
    {"(Menu)  (Linie)  (M\x9Bnster)  (Tykkelse)", {{10, 35}, {71, 110}, {144, 197}, {233, 294}}},
    {"(Normal)  (Prikket)  (Center)  (Streger)", {{7, 53}, {90, 148}, {177, 222}, {256, 310}}},
    {"(Normal)  (Fed)", {{7, 53}, {88, 110}}},
    {"(Menu)  (Linie type)  (Udfyld type)", {{10, 35}, {73, 148}, {186, 268}}},
    // Its "(Menu)" reaches past the text, to x 53.
    {"(Menu)  (Almindelig)  (Bruger defineret)", {{7, 53}, {73, 150}, {184, 310}}},
    {"Bruger defineret m\x9Bnster (Eks $AAAA):", {}},
    {"(Menu)  (M\x9Bnster)", {{10, 35}, {73, 124}}},
    {"(B\xDB)  (\xDB)  (-)  (/)  (T/)  (T\\)  (\\)  (+)  (T+)  (\xB0)  (.\xF9)  (::)",
     {{8, 20},
      {55, 60},
      {96, 100},
      {135, 140},
      {176, 188},
      {224, 237},
      {272, 278},
      {313, 318},
      {353, 366},
      {401, 405},
      {441, 454},
      {488, 502}}},
    {"Indtast filnavn:", {}},
    {"Start:", {}},
    {"                   Slut:", {}},
    {"                                 Klar", {}},
};
// clang-format on

PROGRAM_VARIABLE(std::vector<MenuLineId>, activeLines);

// An id past the table falls back to entry 0, which has no text and no items, so the reference
// handed out is valid for such an id too.
const MenuLineDef& Line(MenuLineId id) { return kLines[id < 28 ? id : 0]; }

}  // namespace

const std::string& MenuLineText(MenuLineId id) { return Line(id).text; }
const std::vector<HitRange>& MenuLineItems(MenuLineId id) { return Line(id).items; }
// n counts from 0, and at() throws std::out_of_range when the line has no such item. For mlMain, n
// = 1 gives x 74 to 108.
HitRange MenuLineItem(MenuLineId id, size_t n) { return Line(id).items.at(n); }

// Text is drawn over what stands on the row without erasing it, so a change of line takes mlBlank
// first. The drawing colour is not put back: it is 0 after mlBlank and 4 after the other lines.
void ShowMenuLine(MenuLineId id) {
  const int16_t row = kMenuRowY;
  MouseHide();
  SetColor(4);
  if (id == mlBlank) {
    SetColor(0);
    // Steps by one pixel, not by a character's width, so the black blocks overlap and leave no
    // gaps.
    for (int16_t x = 0; x <= GetMaxX(); ++x) OutTextXY(x, row, "\xDB");
  } else if (id == mlPalette) {
    OutTextXY(0, row, "(Menu)");
    // Kept because the swatches change the drawing colour.
    uint16_t remembered = GetColor();
    for (uint16_t i = 0; i <= GetMaxColor(); ++i) {
      SetColor(i);
      // Colour 0 starts at x 160 and colour 15 at 160 + 30 * 15 = 610. In the 8-pixel font three
      // blocks take 24 pixels, which leaves 6 between swatches.
      OutTextXY(int16_t(160 + 30 * i), row, "\xDB\xDB\xDB");
    }
    // The swatch of colour 0 cannot be seen on a row blanked with colour 0, so a word marks its
    // place.
    SetColor(15);
    OutTextXY(150, row, "Sort");
    SetColor(remembered);
  } else if (id < 28) {
    OutTextXY(0, row, kLines[id].text);
  }
  MouseShow();
}

// MainMenu pushes nothing, so an empty stack stands for the main line.
MenuLineId ActiveMenuLine() { return activeLines.empty() ? mlMain : activeLines.back(); }
// A push needs a matching pop, innermost first; ActiveLine in menus.cpp ties the pair to a scope.
void PushActiveMenuLine(MenuLineId id) { activeLines.push_back(id); }
void PopActiveMenuLine() {
  if (!activeLines.empty()) activeLines.pop_back();
}
