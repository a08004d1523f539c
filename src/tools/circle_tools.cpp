#include "tools/circle_tools.h"

#include "mouse/mouse.h"
#include "platform/graph.h"
#include "screen/menus.h"
#include "settings/color_picker.h"
#include "shell/drawing_state.h"
#include "tools/run_tool.h"

namespace {

MenuItem SetTool(uint16_t lo, uint16_t hi, ToolCode tool) {
  return {lo, hi, [tool] { DrawingState.CurrentTool = tool; }};
}

MenuItem SetMode(uint16_t lo, uint16_t hi, uint8_t mode) {
  return {lo, hi, [mode] { DrawingState.CircleMode = mode; }};
}

// The drag of both circle tools; returns the press point and the release x. Mode 1 has its
// centre at the press point, every other mode midway between press and release.
void DragCircle(uint8_t mode, uint16_t& x0, uint16_t& y0, uint16_t& xr) {
  SetWriteMode(1);
  x0 = MouseX();
  y0 = MouseY();
  MoveTo(int16_t(x0), int16_t(y0));
  SetColor(15);
  do {
    int16_t x = int16_t(MouseX());
    int16_t y = int16_t(MouseY());
    Line(int16_t(x0), int16_t(y0), x, y);
    Line(int16_t(x0), int16_t(y0), x, y);
  } while (!ButtonUp(1));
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
  RunSubmenu({mlCircle,
              {MenuExitItem(), SetTool(74, 116, toolCircle), SetTool(154, 204, toolFilledCircle),
               {242, 275,
                [] {
                  ColorPicker();
                  ShowMenuLine(mlCircle);
                }},
               SetMode(312, 332, 1), SetMode(369, 390, 2)},
              mlMain,
              true});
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
