// Event-script text the tests, the benchmarks and the fuzzers write: leaving the title, a
// click, a press on the menu row. No test framework here, so that all three can use it.
#pragma once

#include <string>

#include "menu_points.h"

// The menu row's band, where a press chooses an item.
constexpr int kRowY = 473;

// Lines that leave the title screen by Enter and wait for the working screen.
std::string PastTitle();

// A press and release at (x, y) with a few polls between.
std::string Click(int x, int y, int hold = 20);

// A press on the menu row at x.
std::string Item(int x);
