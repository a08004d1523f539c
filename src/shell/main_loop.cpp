/*
 * Waits for mouse events and passes a press to the main menu, then to the current tool, until that
 * tool is toolQuit.
 */
#include "mouse_module/mouse_module.h"
#include "screen/geometry.h"
#include "screen/readout.h"
#include "shell/program.h"
#include "state/drawing_state.h"
#include "tools/run_tool.h"

void MainLoop() {
  MouseUseCross();
  MouseEventFlag = 0;
  MouseShow();
  do {
    UpdateReadout();
    // In a do loop, continue goes on to the condition below, so the quit test still runs.
    if (MouseEventFlag == 0) continue;
    MouseEventFlag = 0;
    if (!ButtonUp(1)) {
      MainMenu();
      if (MouseY() <= kCanvasBottom) DrawWithCurrentTool();
    }
  } while (DrawingState.CurrentTool != toolQuit);
  MouseHide();
}
