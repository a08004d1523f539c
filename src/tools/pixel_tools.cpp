/*
 * Paints at the pointer, pass after pass, until the button is up: single dots, a nine-dot star
 * that changes size, or a stamped character. The two submenus set the current tool and the
 * character in DrawingState, which the tools read when a drag starts.
 */
#include "tools/pixel_tools.h"

#include <string>

#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "screen/menus.h"
#include "state/drawing_state.h"
#include "tools/tool_menu.h"

namespace {

MenuItem PenItem(size_t n, uint8_t code) {
  return LineItem(mlPen, n, [code] { DrawingState.PenChar = code; });
}

}  // namespace

void PixelMenu() {
  RunSubmenu(
      {.line = mlPixel,
       .items = {MenuExitItem(mlPixel), ToolItem(mlPixel, 1, toolPixel), ToolItem(mlPixel, 2, toolStar),
                 LineItem(mlPixel, 3,
                          [] {
                            // The stamp becomes the current tool before the pen menu opens, so
                            // leaving that menu without a choice still selects it, with the
                            // earlier PenChar.
                            DrawingState.CurrentTool = toolPenStamp;
                            PenMenu();
                          }),
                 ColorItem(mlPixel, 4)},
       .parent = mlMain,
       .drawThrough = true});
}

void PenMenu() {
  RunSubmenu(
      {.line = mlPen,
       .items = {MenuExitItem(mlPen), PenItem(1, 219), PenItem(2, 176), PenItem(3, 177), PenItem(4, 178),
                 PenItem(5, 254), PenItem(6, 249), PenItem(7, 42), ColorItem(mlPen, 8)},
       .parent = mlPixel,
       .drawThrough = true});
}

void PixelTool() {
  SetColor(DrawingState.ForeColor);
  do {
    uint16_t x = MouseX();
    uint16_t y = MouseY();
    // Dots are not joined, so a fast pointer leaves gaps, unlike in FreehandTool.
    PutPixel(int16_t(x), int16_t(y), DrawingState.ForeColor);
  } while (!ButtonUp(1));
}

void StarTool() {
  SetWriteMode(1);
  SetColor(DrawingState.ForeColor);
  uint8_t d = 2;
  // Offsets of the nine dots of one pass, in units of d.
  static const int kDots[9][2] = {{0, 0},  {1, 0},   {-1, 0}, {0, 1}, {0, -1},
                                  {1, -1}, {-1, -1}, {1, 1},  {-1, 1}};
  do {
    for (const auto& dot : kDots) {
      // The pointer is read again for each dot, so moving it during a pass pulls the star apart.
      uint16_t x = MouseX();
      uint16_t y = MouseY();
      // The sum may wrap below zero and the cast brings it back: x 3 with offset -1 and d 5 gives
      // 65534, then -2.
      PutPixel(int16_t(uint16_t(x + dot[0] * d)), int16_t(uint16_t(y + dot[1] * d)), DrawingState.ForeColor);
    }
    d = uint8_t(d + 1);
    // The spacing runs 2 to 9 at first, then 1 to 9 over and over.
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
