// The two loop shapes that every menu is built on: a submenu of items, a line of values.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "screen/menu_line.h"

// One row of a hit table: a press in the MenuBand with x in its range acts on it.
struct MenuItem {
  HitRange range;
  std::function<void()> action;  // may be empty
  bool endsMenu = false;         // "(Menu)", and items that also close the menu
};

// Item n of the line (see MenuLineItems), doing action.
MenuItem LineItem(MenuLineId line, size_t n, std::function<void()> action, bool endsMenu = false);
// The line's "(Menu)": its first item.
MenuItem MenuExitItem(MenuLineId line);

struct Submenu {
  MenuLineId line;
  std::vector<MenuItem> items;  // tried from the top; the first that holds x acts
  MenuLineId parent;            // shown on exit after mlBlank
  bool drawThrough = false;     // a press in the Canvas draws with the current tool
  bool copyModeOnEntry = false;
  bool showParentOnExit = true;     // false: the row is left blank for the caller
  std::function<void()> everyPass;  // runs at the end of every pass
};

void RunSubmenu(const Submenu& menu);

// What a press in the Canvas does under a submenu that draws through; the program's shell
// hands it over at start (the tools lie above the menu loops).
void SetDrawThrough(void (*draw)());

struct Choice {
  HitRange range;
  uint16_t value;
};

// The values of a line's items, in order.
std::vector<Choice> LineChoices(MenuLineId line, const std::vector<uint16_t>& values);

// A line of values: a press on a value stores it and closes, a press off the menu row closes
// without a change, a press on the row between values is ignored.
void RunChoiceLine(MenuLineId line, const std::vector<Choice>& choices, uint16_t& field, MenuLineId parent);
