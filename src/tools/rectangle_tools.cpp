#include "tools/rectangle_tools.h"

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

// The press point, then the white band drawn and removed in every pass until the release.
void RubberBand(int16_t& x0, int16_t& y0) {
  SetWriteMode(1);
  x0 = int16_t(MouseX());
  y0 = int16_t(MouseY());
  MoveTo(x0, y0);
  SetColor(15);
  do {
    int16_t x = int16_t(MouseX());
    int16_t y = int16_t(MouseY());
    Rectangle(x0, y0, x, y);
    Rectangle(x0, y0, x, y);
  } while (!ButtonUp(1));
}

}  // namespace

void RectangleMenu() {
  RunSubmenu({mlRectangle,
              {MenuExitItem(), SetTool(74, 116, toolRectangle),
               SetTool(154, 204, toolFilledRectangle), SetTool(242, 268, toolEchoRectangle),
               {306, 340,
                [] {
                  ColorPicker();
                  ShowMenuLine(mlRectangle);
                }}},
              mlMain,
              true});
}

void RectangleTool() {
  int16_t x0, y0;
  RubberBand(x0, y0);
  SetColor(DrawingState.ForeColor);
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  Rectangle(x0, y0, x, y);
}

void FilledRectangleTool() {
  int16_t x0, y0;
  RubberBand(x0, y0);
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  Bar(x0, y0, x, y);
}

void EchoRectangleTool() {
  SetWriteMode(1);
  int16_t x0 = int16_t(MouseX());
  int16_t y0 = int16_t(MouseY());
  MoveTo(x0, y0);
  SetColor(DrawingState.ForeColor);
  do {
    int16_t x = int16_t(MouseX());
    int16_t y = int16_t(MouseY());
    Rectangle(x0, y0, x, y);
  } while (!ButtonUp(1));
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  Rectangle(x0, y0, x, y);
}
