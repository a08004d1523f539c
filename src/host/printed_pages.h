// Printed pages a person can use: every print of the program also becomes a PNG of the
// printed Canvas, udskrift-NNN.png in a directory, numbered on, and may be handed to a
// command (lp, say). The raw stream to LPT1 stays as it is.
#pragma once

#include <functional>
#include <string>

class Machine;

struct PageOptions {
  std::string dir;      // empty: no pages
  std::string command;  // empty: none; else its words (no shell), and the page's path after them
};

// The hook for DosFiles::SetPageHook; it returns a printer fault when the page cannot be
// written or the command fails, which the program shows on the menu row.
std::function<int()> PrintedPages(Machine& m, const PageOptions& options);
