#include "tools/circle_tools.h"

#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "screen/menus.h"
#include "state/drawing_state.h"
#include "tools/tool_menu.h"

namespace {

MenuItem ModeItem(size_t n, uint8_t mode) {
  return LineItem(mlCircle, n, [mode] { DrawingState.CircleMode = mode; });
}

// The drag of both circle tools; returns the press point and the release x. Mode 1 has its
// centre at the press point, every other mode midway between press and release.
void DragCircle(uint8_t mode, uint16_t& x0, uint16_t& y0, uint16_t& xr) {
  int16_t px, py;
  RubberBand(BandShape::Line, px, py);
  x0 = uint16_t(px);
  y0 = uint16_t(py);
  SetColor(DrawingState.ForeColor);
  xr = MouseX();
  if (mode == 1) {
    Circle(int16_t(x0), int16_t(y0), xr > x0 ? uint16_t(xr - x0) : uint16_t(x0 - xr));
  } else if (xr > x0) {
    Circle(int16_t(uint16_t(xr + x0) >> 1), int16_t(y0), uint16_t(xr - x0) >> 1);
  } else if (xr < x0) {
    Circle(int16_t(uint16_t(xr + x0) >> 1), int16_t(y0), uint16_t(x0 - xr) >> 1);
  }
}

}  // namespace

void CircleMenu() {
  RunSubmenu({.line = mlCircle,
              .items = {MenuExitItem(mlCircle), ToolItem(mlCircle, 1, toolCircle),
                        ToolItem(mlCircle, 2, toolFilledCircle), ColorItem(mlCircle, 3), ModeItem(4, 1),
                        ModeItem(5, 2)},
              .parent = mlMain,
              .drawThrough = true});
}

void CircleTool(uint8_t mode) {
  uint16_t x0, y0, xr;
  DragCircle(mode, x0, y0, xr);
}

void FilledCircleTool(uint8_t mode) {
  uint16_t x0, y0, xr;
  DragCircle(mode, x0, y0, xr);
  uint16_t sx = mode == 1 ? x0 : uint16_t(uint16_t(xr + x0) >> 1);
  FloodFill(int16_t(sx), int16_t(y0), DrawingState.ForeColor);
}
