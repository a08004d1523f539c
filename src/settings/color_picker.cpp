/*
 * Runs two nested menus: the first chooses which colour to set, the second sets it from the
 * palette. The first leaves the row blank at its end, so the caller decides what stands there
 * next.
 */
#include "settings/color_picker.h"

#include "platform/graph.h"
#include "screen/menus.h"
#include "state/drawing_state.h"

namespace {

// The palette line's ranges decide by colour, not the swatch rectangles.
void PickColor(uint16_t& field, int16_t swatchY) {
  std::vector<MenuItem> items{MenuExitItem(mlPalette)};
  // Item 0 is "(Menu)", so colour c is item 1 + c. A pick does not end the menu, and several can
  // be tried in turn.
  for (uint16_t c = 0; c < 16; ++c) items.push_back(LineItem(mlPalette, 1 + c, [&field, c] { field = c; }));
  RunSubmenu({.line = mlPalette,
              .items = items,
              .parent = mlColorTarget,
              .drawThrough = true,
              .everyPass = [&field, swatchY] {
                // Repaints the swatch in the frame, so a pick shows while the palette is still
                // open.
                SetColor(field);
                OutTextXY(int16_t(GetMaxX() - 22), swatchY, "\xDB\xDB");
              }});
}

}  // namespace

void ColorPicker() {
  RunSubmenu({.line = mlColorTarget,
              .items = {MenuExitItem(mlColorTarget), LineItem(mlColorTarget, 1, PickForeColor),
                        LineItem(mlColorTarget, 2, PickBackColor)},
              .parent = mlBlank,
              .drawThrough = true,
              .showParentOnExit = false});
}

// 2 and 15 are the rows where DrawFrame puts the two swatches.
void PickForeColor() { PickColor(DrawingState.ForeColor, 2); }
void PickBackColor() { PickColor(DrawingState.BackColor, 15); }
