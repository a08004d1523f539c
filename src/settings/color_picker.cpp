#include "settings/color_picker.h"

#include "platform/graph.h"
#include "screen/menus.h"
#include "shell/drawing_state.h"

namespace {

// x ranges of the palette line by colour; the table decides, not the swatch rectangles.
constexpr uint16_t kPaletteRanges[16][2] = {
    {153, 177}, {191, 212}, {221, 241}, {251, 273}, {280, 301}, {311, 332}, {340, 362}, {370, 392},
    {400, 422}, {430, 453}, {460, 482}, {491, 513}, {520, 543}, {550, 572}, {580, 603}, {611, 632},
};

void PickColor(uint16_t& field, int16_t swatchY) {
  std::vector<MenuItem> items{MenuExitItem()};
  for (uint16_t c = 0; c < 16; ++c) {
    items.push_back({kPaletteRanges[c][0], kPaletteRanges[c][1], [&field, c] { field = c; }});
  }
  Submenu menu{mlPalette, items, mlColorTarget, true};
  menu.everyPass = [&field, swatchY] {
    SetColor(field);
    OutTextXY(int16_t(GetMaxX() - 22), swatchY, "\xDB\xDB");
  };
  RunSubmenu(menu);
}

}  // namespace

void ColorPicker() {
  Submenu menu{mlColorTarget,
               {MenuExitItem(), {74, 131, PickForeColor}, {171, 228, PickBackColor}},
               mlBlank,
               true};
  menu.showParentOnExit = false;
  RunSubmenu(menu);
}

void PickForeColor() { PickColor(DrawingState.ForeColor, 2); }
void PickBackColor() { PickColor(DrawingState.BackColor, 15); }
