// A run of the program as the command line asks for it: the host (a window or a script),
// the drives, the printer and its pages, the journal, and what is said at the end.
#pragma once

#include <string>
#include <vector>

#include "host/user_files/printed_pages.h"

struct StartOptions {
  bool headless = false;
  std::string script;  // with headless: the event script, "-" for standard input
  int scale = 0;       // the window's scale; 0 for the largest that fits
  bool fullscreen = false;
  std::string record;  // a file for the session's input, or empty
  bool resume = false;
  std::string resumeWhich;          // with resume: a session's number or id; empty for the last changed
  bool sessions = false;            // list the sessions --resume offers
  std::vector<std::string> drives;  // X=DIR
  std::string printer;              // LPT1's file, or empty for lpt1.txt in the working directory
  PageOptions pages;
  bool desktop = false;  // started from the desktop's menu
  std::string picture;   // shown on the Canvas after the title, or empty
};

// Runs the program; its exit status, or 2 for a usage error (one line on standard error).
int StartMalerik(const StartOptions& options);
