#include "mouse/mouse.h"
#include "screen/geometry.h"
#include "screen/menus.h"
#include "screen/readout.h"
#include "shell/drawing_state.h"
#include "shell/program.h"
#include "tools/run_tool.h"

void MainLoop() {
  MouseUseCross();
  MouseEventFlag = 0;
  MouseShow();
  do {
    UpdateReadout();
    if (MouseEventFlag == 0) continue;
    MouseEventFlag = 0;
    if (!ButtonUp(1)) {
      MainMenu();
      if (MouseY() <= kCanvasBottom) {
        MouseHide();
        RunTool(DrawingState.CurrentTool);
        MouseShow();
      }
    }
  } while (DrawingState.CurrentTool != toolQuit);
  MouseHide();
}
