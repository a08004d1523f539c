/*
 * Builds the script pieces; each ends with a newline and a wait, so they can be joined by plain
 * concatenation.
 */
#include "script_text.h"

std::string PastTitle() { return "key 13\nwait 5\n"; }

std::string Click(int x, int y, int hold) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 5\npress left\nwait " +
         std::to_string(hold) + "\nrelease left\nwait 20\n";
}

std::string Item(int x) { return Click(x, kRowY); }
