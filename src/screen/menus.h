// The main menu and the two loop shapes that every other menu is built on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "screen/menu_line.h"

// One row of a hit table: a press in the MenuBand with x in lo..hi acts on it.
struct MenuItem {
  uint16_t lo;
  uint16_t hi;
  std::function<void()> action;  // may be empty
  bool endsMenu = false;         // "(Menu)", and items that also close the menu
};

struct Submenu {
  MenuLineId line;
  std::vector<MenuItem> items;  // tried from the top; the first that holds x acts
  MenuLineId parent;            // shown on exit after mlBlank
  bool drawThrough = false;
  bool copyModeOnEntry = false;
  bool showParentOnExit = true;  // false: the row is left blank for the caller
  std::function<void()> everyPass;  // runs at the end of every pass
};

// The "(Menu)" item at its usual place.
MenuItem MenuExitItem(uint16_t lo = 10, uint16_t hi = 35);

void RunSubmenu(const Submenu& menu);

struct Choice {
  uint16_t lo;
  uint16_t hi;
  uint16_t value;
};

// A line of values: a press on a value stores it and closes, a press off the menu row closes
// without a change, a press on the row between values is ignored.
void RunChoiceLine(MenuLineId line, const std::vector<Choice>& choices, uint16_t& field,
                   MenuLineId parent);

void MainMenu();
