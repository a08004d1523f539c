/*
 * Draws outlined, filled and echo rectangles between the press point and the pointer. The outlined
 * and filled ones show a rubber band and draw once on release, while the echo tool leaves a figure
 * behind in each pass.
 */
#include "tools/rectangle_tools.h"

#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "screen/menus.h"
#include "state/drawing_state.h"
#include "tools/tool_menu.h"

void RectangleMenu() {
  RunSubmenu({.line = mlRectangle,
              .items = {MenuExitItem(mlRectangle), ToolItem(mlRectangle, 1, toolRectangle),
                        ToolItem(mlRectangle, 2, toolFilledRectangle),
                        ToolItem(mlRectangle, 3, toolEchoRectangle), ColorItem(mlRectangle, 4)},
              .parent = mlMain,
              .drawThrough = true});
}

void RectangleTool() {
  int16_t x0, y0;
  RubberBand(BandShape::Rectangle, x0, y0);
  SetColor(DrawingState.ForeColor);
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  Rectangle(x0, y0, x, y);
}

void FilledRectangleTool() {
  int16_t x0, y0;
  RubberBand(BandShape::Rectangle, x0, y0);
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  // Bar paints with the fill style RunTool set, so the colour is BackColor and no SetColor is
  // needed.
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
    // Drawn once per pass in exclusive-or, so a second pass at the same pointer position removes
    // the outline again and a moving pointer leaves a trail.
    Rectangle(x0, y0, x, y);
  } while (!ButtonUp(1));
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  Rectangle(x0, y0, x, y);
}
