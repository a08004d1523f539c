/*
 * Finds the pressed item of the main line and runs its action, and runs the current tool with the
 * pointer hidden.
 */
#include "files/files_menu.h"
#include "mouse_module/mouse_module.h"
#include "screen/frame.h"
#include "screen/geometry.h"
#include "screen/menu_line.h"
#include "screen/readout.h"
#include "settings/style_settings.h"
#include "shell/program.h"
#include "state/drawing_state.h"
#include "tools/circle_tools.h"
#include "tools/line_tools.h"
#include "tools/pixel_tools.h"
#include "tools/rectangle_tools.h"
#include "tools/run_tool.h"
#include "tools/text_tool.h"

namespace {

// What the main line's items do, in the order they stand on the row; true ends the menu.
struct MainAction {
  void (*action)();
  bool ends;
};

// Matched by index to the nine ranges of mlMain, so both tables must change together. A press at x
// 80 lies in range 1, 74 to 108, and runs PixelMenu.
const MainAction kMainActions[] = {
    {[] { DrawingState.CurrentTool = toolQuit; }, false},
    {PixelMenu, false},
    {LineMenu, false},
    {RectangleMenu, false},
    {CircleMenu, false},
    {TextMenu, false},
    {StyleSettingsMenu, false},
    {FilesMenu, true},
    {ClearCanvas, true},
};

}  // namespace

void MainMenu() {
  const auto& items = MenuLineItems(mlMain);
  for (;;) {
    bool done = false;
    UpdateReadout();
    uint16_t x = MouseX();
    uint16_t y = MouseY();
    if (InMenuBand(y) && !ButtonUp(1)) {
      for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].Holds(x)) continue;
        kMainActions[i].action();
        done = kMainActions[i].ends;
        break;
      }
    }
    // A press off the row also returns, which lets MainLoop draw with it. done covers an action
    // that ends the menu although the button has been let go meanwhile.
    if (!ButtonUp(1) || done) return;
  }
}

void DrawWithCurrentTool() {
  MouseHide();
  RunTool(DrawingState.CurrentTool);
  MouseShow();
}
