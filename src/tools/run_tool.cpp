/*
 * Prepares the graphics state from DrawingState, runs the one tool that matches the code, and then
 * puts the line style back. A tool returns once the button is up, so one call covers one drag.
 */
#include "tools/run_tool.h"

#include "platform/graph.h"
#include "state/drawing_state.h"
#include "tools/circle_tools.h"
#include "tools/line_tools.h"
#include "tools/pixel_tools.h"
#include "tools/rectangle_tools.h"

void RunTool(uint8_t tool) {
  // Several tools leave exclusive-or mode on; without this reset the next freehand line would be
  // drawn in it too.
  SetWriteMode(0);
  SetFillStyle(DrawingState.FillPattern, DrawingState.BackColor);
  SetLineStyle(DrawingState.LineStyle, DrawingState.LinePattern, DrawingState.LineThickness);
  switch (tool) {
    case toolPixel:
      PixelTool();
      break;
    case toolLine:
      LineTool();
      break;
    case toolRectangle:
      RectangleTool();
      break;
    case toolCircle:
      CircleTool(DrawingState.CircleMode);
      break;
    case toolFreehand:
      FreehandTool();
      break;
    case toolEchoRectangle:
      EchoRectangleTool();
      break;
    case toolFan:
      FanTool();
      break;
    case toolPenStamp:
      PenStampTool();
      break;
    case toolStar:
      StarTool();
      break;
    case toolFilledRectangle:
      FilledRectangleTool();
      break;
    case toolFilledCircle:
      FilledCircleTool(DrawingState.CircleMode);
      break;
    case toolArc:
      ArcTool();
      break;
    default:
      break;
  }
  // Reached for codes without a case as well, so the user's line style does not outlast the call.
  SetLineStyle(0, 0, 1);
}
