#include "screen/menus.h"

#include "files/files_menu.h"
#include "mouse/mouse.h"
#include "platform/graph.h"
#include "screen/frame.h"
#include "screen/geometry.h"
#include "screen/readout.h"
#include "settings/style_settings.h"
#include "settings/text_menu.h"
#include "shell/drawing_state.h"
#include "tools/circle_tools.h"
#include "tools/line_tools.h"
#include "tools/pixel_tools.h"
#include "tools/rectangle_tools.h"
#include "tools/run_tool.h"

namespace {

const MenuItem* Hit(const std::vector<MenuItem>& items, uint16_t x) {
  for (const auto& item : items) {
    if (x >= item.lo && x <= item.hi) return &item;
  }
  return nullptr;
}

// Keeps the menu's line as the active one while its loop runs, also when it is left by a
// program end.
struct ActiveLine {
  explicit ActiveLine(MenuLineId id) { PushActiveMenuLine(id); }
  ~ActiveLine() { PopActiveMenuLine(); }
};

}  // namespace

MenuItem MenuExitItem(uint16_t lo, uint16_t hi) { return {lo, hi, nullptr, true}; }

void RunSubmenu(const Submenu& menu) {
  ShowMenuLine(mlBlank);
  ShowMenuLine(menu.line);
  if (menu.copyModeOnEntry) SetWriteMode(0);
  ActiveLine active(menu.line);
  bool done = false;
  do {
    UpdateReadout();
    uint16_t x = MouseX();
    uint16_t y = MouseY();
    if (InMenuBand(y) && !ButtonUp(1)) {
      if (const MenuItem* item = Hit(menu.items, x)) {
        if (item->action) item->action();
        if (item->endsMenu) done = true;
      }
    } else if (menu.drawThrough) {
      if (MouseY() <= kCanvasBottom && !ButtonUp(1)) {
        MouseHide();
        RunTool(DrawingState.CurrentTool);
        MouseShow();
      }
    }
    if (menu.everyPass) menu.everyPass();
  } while (!done);
  MouseEventFlag = 0;
  ShowMenuLine(mlBlank);
  if (menu.showParentOnExit) ShowMenuLine(menu.parent);
}

void RunChoiceLine(MenuLineId line, const std::vector<Choice>& choices, uint16_t& field,
                   MenuLineId parent) {
  ShowMenuLine(mlBlank);
  ShowMenuLine(line);
  ActiveLine active(line);
  bool ok;
  do {
    ok = true;
    UpdateReadout();
    uint16_t x = MouseX();
    uint16_t y = MouseY();
    if (InMenuBand(y) && !ButtonUp(1)) {
      ok = false;
      for (const auto& c : choices) {
        if (x >= c.lo && x <= c.hi) {
          field = c.value;
          ok = true;
          break;
        }
      }
    }
  } while (ButtonUp(1) || !ok);
  MouseEventFlag = 0;
  ShowMenuLine(mlBlank);
  ShowMenuLine(parent);
}

void MainMenu() {
  bool done = false;
  for (;;) {
    UpdateReadout();
    uint16_t x = MouseX();
    uint16_t y = MouseY();
    if (InMenuBand(y) && !ButtonUp(1)) {
      if (x >= 10 && x <= 35) {
        DrawingState.CurrentTool = toolQuit;
      } else if (x >= 74 && x <= 108) {
        PixelMenu();
      } else if (x >= 146 && x <= 180) {
        LineMenu();
      } else if (x >= 218 && x <= 283) {
        RectangleMenu();
      } else if (x >= 322 && x <= 363) {
        CircleMenu();
      } else if (x >= 402 && x <= 435) {
        TextMenu();
      } else if (x >= 474 && x <= 508) {
        StyleSettingsMenu();
      } else if (x >= 546 && x <= 580) {
        FilesMenu();
        done = true;
      } else if (x >= 619 && x <= 629) {
        ClearCanvas();
        done = true;
      }
    }
    if (!ButtonUp(1) || done) return;
  }
}
