/*
 * Polls the mouse and turns presses on the menu row into actions or stored values. Both loops show
 * their line, make it the active one and repeat until a press ends them. On the way out they clear
 * MouseEventFlag, so that the main loop does not take the press just used for a new event. A menu
 * opened by an item runs inside that item's action, so the outer loop stands still until the inner
 * one returns.
 */
#include "screen/menus.h"

#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "screen/geometry.h"
#include "screen/readout.h"
#include "state/program_variable.h"

namespace {

const MenuItem* Hit(const std::vector<MenuItem>& items, uint16_t x) {
  for (const auto& item : items) {
    if (item.range.Holds(x)) return &item;
  }
  return nullptr;
}

// Keeps the menu's line as the active one while its loop runs, also when it is left by a
// program end.
struct ActiveLine {
  explicit ActiveLine(MenuLineId id) { PushActiveMenuLine(id); }
  ~ActiveLine() { PopActiveMenuLine(); }
};

// Null until SetDrawThrough is called; RunSubmenu then ignores presses in the canvas.
PROGRAM_VARIABLE(void (*)(), drawThroughAction);

}  // namespace

MenuItem LineItem(MenuLineId line, size_t n, std::function<void()> action, bool endsMenu) {
  return {MenuLineItem(line, n), std::move(action), endsMenu};
}

MenuItem MenuExitItem(MenuLineId line) { return LineItem(line, 0, nullptr, true); }

void SetDrawThrough(void (*draw)()) { drawThroughAction = draw; }

// Pairs value i with item i, so there must not be more values than items. On mlThickness, {1, 3}
// gives 1 for x 7 to 53 and 3 for x 88 to 110.
std::vector<Choice> LineChoices(MenuLineId line, const std::vector<uint16_t>& values) {
  std::vector<Choice> choices;
  for (size_t i = 0; i < values.size(); ++i) choices.push_back({MenuLineItem(line, i), values[i]});
  return choices;
}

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
    } else if (menu.drawThrough && drawThroughAction) {
      // Testing the lower edge is enough: the pointer window set by TitleScreen starts at y 37,
      // the canvas top.
      if (MouseY() <= kCanvasBottom && !ButtonUp(1)) drawThroughAction();
    }
    // Comes after the action, so it sees a value the action has just stored, also on the pass that
    // ends the menu.
    if (menu.everyPass) menu.everyPass();
  } while (!done);
  MouseEventFlag = 0;
  ShowMenuLine(mlBlank);
  if (menu.showParentOnExit) ShowMenuLine(menu.parent);
}

void RunChoiceLine(MenuLineId line, const std::vector<Choice>& choices, uint16_t& field, MenuLineId parent) {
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
      // Counts as a miss until a range holds x, and a miss keeps the loop going. On mlThickness a
      // press at x 70 falls between 53 and 88 and is ignored.
      ok = false;
      for (const auto& c : choices) {
        if (c.range.Holds(x)) {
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
