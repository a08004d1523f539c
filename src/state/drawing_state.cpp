/*
 * Holds the settings record, which is zeroed with the other program variables and then given its
 * defaults; ArcStart, ArcEnd and PenChar are not set here.
 */
#include "state/drawing_state.h"

#include "state/program_variable.h"

PROGRAM_VARIABLE(DrawingStateRecord, DrawingState);

void SetDefaults() {
  DrawingState.CurrentTool = 1;
  DrawingState.ForeColor = 4;
  DrawingState.BackColor = 1;
  DrawingState.TextFont = 0;
  DrawingState.TextDirection = 0;
  DrawingState.TextSize = 1;
  DrawingState.LineStyle = 0;
  DrawingState.LinePattern = 0;
  DrawingState.LineThickness = 1;
  DrawingState.CircleMode = 1;
  DrawingState.FillPattern = 1;
}
