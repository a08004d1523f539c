// The headless host: all input comes from an event script, counted in polls, with no clock;
// what reaches the text screen goes to standard output.
#pragma once

#include <string>
#include <vector>

#include "host/scripts/script_host.h"

class HeadlessHost : public ScriptHost {
 public:
  using ScriptHost::ScriptHost;

  bool OpenDisplay() override { return displayAvailable; }
  void ConsoleLine(const std::string& line) override;

  // Tests: whether InitGraph finds a screen, and what reached the text screen.
  bool displayAvailable = true;
  std::vector<std::string> console;
  bool echoConsole = true;
};
