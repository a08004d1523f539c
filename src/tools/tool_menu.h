// What the tool menus and tools share: an item that chooses a tool, an item that opens the
// colour picker and then draws the menu's line again, and the rubber band of the tools that
// drag a figure.
#pragma once

#include <cstdint>

#include "screen/menus.h"
#include "tools/run_tool.h"

MenuItem ToolItem(MenuLineId line, size_t n, ToolCode tool);
MenuItem ColorItem(MenuLineId line, size_t n);

enum class BandShape { Line, Rectangle };

// Reads the press point, then draws the figure from it to the pointer in white, exclusive-or,
// and removes it, in every pass until the button is up. The write mode stays exclusive-or.
void RubberBand(BandShape shape, int16_t& x0, int16_t& y0);
