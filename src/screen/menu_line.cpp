#include "screen/menu_line.h"

#include <vector>

#include "mouse/mouse.h"
#include "platform/graph.h"

namespace {

// Code page 865: æ 91h, å 86h, ø 9Bh, box pieces C3h C4h C5h, blocks DBh B0h B1h B2h, FEh, F9h.
const std::string kTexts[28] = {
    "",
    "(Slut)  (Pixel)  (Streg)  (Rektangel)  (Cirkel)  (Tekst)  (S\x91tLF)  (Extra)  (Ny)",
    "(Menu)  (Forgrund)  (Baggrund)",
    "",
    "(Menu)  (Filer)  (Print)  (Opdater sk\x91rmbillede)",
    "(Menu)  (Hent)  (Gem)",
    "(Menu)  (Normal)  (Udfyldt)  (Ekko)  (Farve)",
    "(Menu)  (Lige Streg)  (Frih\x86nd)  (Vifte)  (Farve)  (Bue)",
    "(Menu)  (Normal)  (Udfyldt)  (Farve)  (\xC3\xC4\xC4)  (\xC4\xC5\xC4)  (Oval)  (Lagkage",
    "(Menu)  (Font)  (Retning)  (St\x9Brrelse)  (Farve)  (Tekst)",
    "Skriv tekst:",
    "(Menu)  (Pixel)  (Stjerne)  (PenneTyper)  (Farve)",
    "(Normal)  (Vektor)  (Sm\x86)  (Sanserif)  (Gotisk)",
    "(Vandret)  (Lodret)",
    "(1)  (2)  (3)  (4)  (5)  (6)  (7)  (8)  (9)  (10)",
    "(Menu)  (\xDB)  (\xB0)  (\xB1)  (\xB2)  (\xFE)  (\xF9)  (*)  (Farve)",
    "(Menu)  (Linie)  (M\x9Bnster)  (Tykkelse)",
    "(Normal)  (Prikket)  (Center)  (Streger)",
    "(Normal)  (Fed)",
    "(Menu)  (Linie type)  (Udfyld type)",
    "(Menu)  (Almindelig)  (Bruger defineret)",
    "Bruger defineret m\x9Bnster (Eks $AAAA):",
    "(Menu)  (M\x9Bnster)",
    "(B\xDB)  (\xDB)  (-)  (/)  (T/)  (T\\)  (\\)  (+)  (T+)  (\xB0)  (.\xF9)  (::)",
    "Indtast filnavn:",
    "Start:",
    "                   Slut:",
    "                                 Klar",
};

std::vector<MenuLineId> activeLines;

}  // namespace

const std::string& MenuLineText(MenuLineId id) { return kTexts[id < 28 ? id : 0]; }

void ShowMenuLine(MenuLineId id) {
  const int16_t row = int16_t(GetMaxY() - 8);
  MouseHide();
  SetColor(4);
  if (id == mlBlank) {
    SetColor(0);
    for (int16_t x = 0; x <= GetMaxX(); ++x) OutTextXY(x, row, "\xDB");
  } else if (id == mlPalette) {
    OutTextXY(0, row, "(Menu)");
    uint16_t remembered = GetColor();
    for (uint16_t i = 0; i <= GetMaxColor(); ++i) {
      SetColor(i);
      OutTextXY(int16_t(160 + 30 * i), row, "\xDB\xDB\xDB");
    }
    SetColor(15);
    OutTextXY(150, row, "Sort");
    SetColor(remembered);
  } else if (id < 28) {
    OutTextXY(0, row, kTexts[id]);
  }
  MouseShow();
}

MenuLineId ActiveMenuLine() { return activeLines.empty() ? mlMain : activeLines.back(); }
void PushActiveMenuLine(MenuLineId id) { activeLines.push_back(id); }
void PopActiveMenuLine() {
  if (!activeLines.empty()) activeLines.pop_back();
}
void ResetActiveMenuLines() { activeLines.clear(); }
