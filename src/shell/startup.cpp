/*
 * Starts the program in a fixed order and turns its end into an exit code. A ProgramEnd thrown by
 * a step skips the remaining steps and supplies the code; a normal return gives 0. The exit chain
 * runs after either.
 */
#include <string>

#include "files/printer.h"
#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "screen/frame.h"
#include "screen/menu_line.h"
#include "screen/menus.h"
#include "screen/readout.h"
#include "shell/program.h"
#include "state/drawing_state.h"
#include "state/program_variable.h"

namespace {

void ProgramMain() {
  MeasureTextScreen();
  MouseInit();
  OpenPrinter();
  InitGraphics();
  TitleScreen();
  // Must precede DrawFrame, which paints the swatches from these values.
  SetDefaults();
  DrawFrame();
  ShowMenuLine(mlMain);
  MainLoop();
  CloseGraph();
}

}  // namespace

void InitGraphics() {
  int16_t driver = 0;
  int16_t mode = 0;
  InitGraph(driver, mode, "d:\\grafik");
  int16_t code = GraphResult();
  if (code == 0) return;
  Host& host = Machine::Current().host;
  host.ConsoleLine("Grafikfejl: " + GraphErrorMsg(code));
  host.ConsoleLine("Programmet afbrudt...");
  Runtime::Halt(1);
}

int RunMalerik() {
  // Has to come before SetDrawThrough, since it would set the procedure handed over there back to
  // null.
  ResetProgramVariables();
  SetDrawThrough(DrawWithCurrentTool);
  int code = 0;
  try {
    ProgramMain();
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  try {
    Machine::Current().runtime.RunExitChain();
  } catch (const ProgramEnd&) {
    // The exit step polls nothing; a host that ends the run here changes nothing.
  }
  return code;
}
