/*
 * Draws straight lines, freehand strokes, fans and arcs while the button is held, and runs the
 * submenu that offers them. The submenu stores the choice in DrawingState, and RunTool later calls
 * the drawing function with write mode 0 and the line style already set. An arc also needs two
 * angles, typed on the menu row when the arc is chosen and kept for the drags that follow.
 */
#include "tools/line_tools.h"

#include <string>

#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "screen/geometry.h"
#include "screen/menus.h"
#include "state/drawing_state.h"
#include "tools/tool_menu.h"

namespace {

// Reads up to three characters at x on the menu row; Enter ends it early.
std::string ReadAngle(int16_t x) {
  std::string buffer;
  for (;;) {
    uint8_t key = ReadKey();
    if (key == 13) break;
    buffer.push_back(char(key));
    OutTextXY(x, kMenuRowY, buffer);
    if (buffer.size() == 3) break;
  }
  return buffer;
}

}  // namespace

void LineMenu() {
  RunSubmenu({.line = mlLine,
              .items = {MenuExitItem(mlLine), ToolItem(mlLine, 1, toolLine),
                        ToolItem(mlLine, 2, toolFreehand), ToolItem(mlLine, 3, toolFan), ColorItem(mlLine, 4),
                        LineItem(mlLine, 5,
                                 [] {
                                   ArcAngleEntry();
                                   DrawingState.CurrentTool = toolArc;
                                 })},
              .parent = mlMain,
              .drawThrough = true});
}

void ArcAngleEntry() {
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlArcStartPrompt);
  long v = 0;
  // Text that Val refuses gives 0 here and 360 below, a full turn. If Val accepts "-90", it is
  // stored as 65446, and the cast in ArcTool makes it -90 again.
  DrawingState.ArcStart = Val(ReadAngle(55), v) ? uint16_t(v) : 0;
  ShowMenuLine(mlArcEndPrompt);
  DrawingState.ArcEnd = Val(ReadAngle(200), v) ? uint16_t(v) : 360;
  ShowMenuLine(mlReady);
}

void LineTool() {
  int16_t x0, y0;
  RubberBand(BandShape::Line, x0, y0);
  // Must follow RubberBand, which leaves colour 15 set. Its exclusive-or mode stays on, so colour
  // 4 drawn over 15 gives 11.
  SetColor(DrawingState.ForeColor);
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  Line(x0, y0, x, y);
}

void FreehandTool() {
  SetColor(DrawingState.ForeColor);
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  // Each LineTo starts where the last one ended; this sets the start of the first.
  MoveTo(x, y);
  do {
    x = int16_t(MouseX());
    y = int16_t(MouseY());
    LineTo(x, y);
  } while (!ButtonUp(1));
}

void FanTool() {
  SetColor(DrawingState.ForeColor);
  int16_t x0 = int16_t(MouseX());
  int16_t y0 = int16_t(MouseY());
  MoveTo(x0, y0);
  PutPixel(x0, y0, DrawingState.ForeColor);
  do {
    int16_t x = int16_t(MouseX());
    int16_t y = int16_t(MouseY());
    Line(x0, y0, x, y);
  } while (!ButtonUp(1));
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  Line(x0, y0, x, y);
}

void ArcTool() {
  int16_t px, py;
  RubberBand(BandShape::Line, px, py);
  const uint16_t x0 = uint16_t(px), y0 = uint16_t(py);
  SetColor(DrawingState.ForeColor);
  uint16_t xr = MouseX();
  // Only horizontal distance counts: press at x 300, release at 250, radius 50. Subtracting the
  // smaller value keeps the unsigned result from wrapping.
  uint16_t radius = xr > x0 ? uint16_t(xr - x0) : uint16_t(x0 - xr);
  Arc(int16_t(x0), int16_t(y0), int16_t(DrawingState.ArcStart), int16_t(DrawingState.ArcEnd), radius);
  // The row goes back to the line of the menu in use now, so that what the user sees there
  // is what a press acts on.
  ShowMenuLine(mlBlank);
  ShowMenuLine(ActiveMenuLine());
}
