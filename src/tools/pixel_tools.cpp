#include "tools/pixel_tools.h"

#include <string>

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

MenuItem SetPen(uint16_t lo, uint16_t hi, uint8_t code) {
  return {lo, hi, [code] { DrawingState.PenChar = code; }};
}

}  // namespace

void PixelMenu() {
  RunSubmenu({mlPixel,
              {MenuExitItem(), SetTool(74, 108, toolPixel), SetTool(144, 196, toolStar),
               {233, 309,
                [] {
                  DrawingState.CurrentTool = toolPenStamp;
                  PenMenu();
                }},
               {345, 382,
                [] {
                  ColorPicker();
                  ShowMenuLine(mlPixel);
                }}},
              mlMain,
              true});
}

void PenMenu() {
  RunSubmenu({mlPen,
              {MenuExitItem(), SetPen(73, 77, 219), SetPen(112, 116, 176), SetPen(153, 158, 177),
               SetPen(194, 197, 178), SetPen(234, 237, 254), SetPen(273, 277, 249),
               SetPen(314, 317, 42),
               {353, 389,
                [] {
                  ColorPicker();
                  ShowMenuLine(mlPen);
                }}},
              mlPixel,
              true});
}

void PixelTool() {
  SetColor(DrawingState.ForeColor);
  do {
    uint16_t x = MouseX();
    uint16_t y = MouseY();
    PutPixel(int16_t(x), int16_t(y), DrawingState.ForeColor);
  } while (!ButtonUp(1));
}

void StarTool() {
  SetWriteMode(1);
  SetColor(DrawingState.ForeColor);
  uint8_t d = 2;
  // Offsets of the nine dots of one pass, in units of d.
  static const int kDots[9][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                  {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
  do {
    for (const auto& dot : kDots) {
      uint16_t x = MouseX();
      uint16_t y = MouseY();
      PutPixel(int16_t(uint16_t(x + dot[0] * d)), int16_t(uint16_t(y + dot[1] * d)),
               DrawingState.ForeColor);
    }
    d = uint8_t(d + 1);
    if (d == 10) d = 1;
  } while (!ButtonUp(1));
}

void PenStampTool() {
  SetWriteMode(1);
  SetColor(DrawingState.ForeColor);
  const std::string s(1, char(DrawingState.PenChar));
  do {
    uint16_t x = MouseX();
    uint16_t y = MouseY();
    OutTextXY(int16_t(x), int16_t(y), s);
  } while (!ButtonUp(1));
}
