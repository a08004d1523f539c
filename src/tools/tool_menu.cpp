/*
 * Builds the menu items that several tool menus share and tracks a drag with a figure that leaves
 * the picture as it was.
 */
#include "tools/tool_menu.h"

#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "settings/color_picker.h"
#include "state/drawing_state.h"

MenuItem ToolItem(MenuLineId line, size_t n, ToolCode tool) {
  return LineItem(line, n, [tool] { DrawingState.CurrentTool = tool; });
}

MenuItem ColorItem(MenuLineId line, size_t n) {
  return LineItem(line, n, [line] {
    ColorPicker();
    ShowMenuLine(line);
  });
}

void RubberBand(BandShape shape, int16_t& x0, int16_t& y0) {
  SetWriteMode(1);
  x0 = int16_t(MouseX());
  y0 = int16_t(MouseY());
  MoveTo(x0, y0);
  SetColor(15);
  do {
    int16_t x = int16_t(MouseX());
    int16_t y = int16_t(MouseY());
    // Exclusive-or with 15 twice restores each pixel: 4 becomes 11, then 4. Both rounds need the
    // same x and y, hence one reading per pass.
    for (int twice = 0; twice < 2; ++twice) {
      if (shape == BandShape::Line) {
        Line(x0, y0, x, y);
      } else {
        Rectangle(x0, y0, x, y);
      }
    }
  } while (!ButtonUp(1));
}
