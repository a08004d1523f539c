/*
 * Paints the fixed parts of the drawing screen and wipes the drawing area. DrawFrame clears the
 * device first, so the readout must also forget its digits.
 */
#include "screen/frame.h"

#include "platform/graph.h"
#include "screen/geometry.h"
#include "screen/readout.h"
#include "state/drawing_state.h"

void DrawFrame() {
  const int16_t maxX = GetMaxX();
  const int16_t maxY = GetMaxY();
  ClearDevice();
  ResetReadout();
  SetColor(15);
  SetTextStyle(0, 0, 1);
  SetLineStyle(0, 0, 3);
  Rectangle(0, 30, maxX, int16_t(maxY - 15));
  SetColor(4);
  // With maxX 639 the three-pixel line covers x 4 to 6 and 633 to 635, so the canvas, x 7 to 632,
  // lies just inside it.
  Rectangle(5, 35, int16_t(maxX - 5), int16_t(maxY - 20));
  OutTextXY(7, 2, "X: ");
  OutTextXY(7, 15, "Y: ");
  OutTextXY(int16_t(maxX - 100), 2, "Forgrund:");
  OutTextXY(int16_t(maxX - 100), 15, "Baggrund:");
  SetLineStyle(0, 0, 1);
  SetColor(DrawingState.ForeColor);
  OutTextXY(int16_t(maxX - 22), 2, "\xDB\xDB");
  SetColor(DrawingState.BackColor);
  OutTextXY(int16_t(maxX - 22), 15, "\xDB\xDB");
}

void ClearCanvas() {
  SetFillStyle(1, 0);
  Bar(kCanvasLeft, kCanvasTop, kCanvasRight, kCanvasBottom);
}
