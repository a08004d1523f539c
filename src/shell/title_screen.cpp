/*
 * Draws the title page, sets up the mouse for the graphics screen and waits for a press on the OK
 * button or for key code 13.
 */
#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "screen/geometry.h"
#include "shell/program.h"

namespace {
const char kVersionLine[] = "            Version 1.0";
const char kCreditLine[] = "Et tegneprogram af Malerik-holdet, 2026";
// sizeof counts the closing NUL, hence the 1 taken off. A credit line of another length stops the
// build.
static_assert(sizeof kCreditLine - 1 == 39);
}  // namespace

void TitleScreen() {
  const int16_t maxX = GetMaxX();
  const int16_t maxY = GetMaxY();
  ClearDevice();
  SetLineStyle(0, 0, 3);
  SetColor(15);
  Rectangle(0, 0, maxX, maxY);
  SetColor(4);
  Rectangle(5, 5, int16_t(maxX - 5), int16_t(maxY - 5));
  Rectangle(40, 90, 600, 400);
  SetTextStyle(4, 0, 10);
  SetColor(14);
  OutTextXY(80, 100, "Malerik");
  SetColor(15);
  SetTextStyle(0, 0, 1);
  OutTextXY(150, int16_t(maxY - 215), kVersionLine);
  OutTextXY(150, int16_t(maxY - 200), kCreditLine);
  SetColor(4);
  Rectangle(265, int16_t(maxY - 155), 335, int16_t(maxY - 125));
  SetFillStyle(1, 7);
  Bar(270, int16_t(maxY - 150), 330, int16_t(maxY - 130));
  SetColor(0);
  // Size 2 is still set on return; DrawFrame goes back to size 1.
  SetTextStyle(0, 0, 2);
  OutTextXY(285, int16_t(maxY - 147), "OK");

  MouseEnterGraphics();
  MouseReset();
  // The window spans the canvas and the menu band below it, down to y 476.
  MouseWindow(kPointerLeft, kPointerTop, kPointerRight, kPointerBottom);
  MouseShow();
  MouseSetHandler(42);
  MouseMoveTo(288, uint16_t(maxY - 125));
  MouseUseHand();

  // A start value other than 13, so the loop cannot end before a key has been read.
  uint8_t key = 200;
  for (;;) {
    if (KeyPressed()) key = ReadKey();
    if (!ButtonUp(1)) {
      uint16_t x = MouseX();
      uint16_t y = MouseY();
      // One pixel inside the grey bar: with maxY 479 the bar covers y 329 to 349 and a press
      // counts from 330 to 348.
      if (x >= 271 && x <= 329 && y >= uint16_t(maxY - 149) && y <= uint16_t(maxY - 131)) break;
    }
    if (key == 13) break;
  }
  MouseHide();
}
