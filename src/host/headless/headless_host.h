// The headless host: all input comes from an event script, counted in polls, with no clock.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/scripts/script_player.h"
#include "host/undo/picture_history.h"
#include "platform/host.h"

class HeadlessHost : public Host {
 public:
  HeadlessHost(std::vector<ScriptLine> lines, std::string scriptName);
  // Lines as the run needs them: nothing when the script has ended.
  HeadlessHost(std::function<std::optional<ScriptLine>()> next, std::string scriptName);

  bool OpenDisplay() override { return displayAvailable; }
  void BeforePoll(PollKind kind) override;
  void ConsoleLine(const std::string& line) override;

  // Tests: whether InitGraph finds a screen, and what reached the text screen.
  bool displayAvailable = true;
  std::vector<std::string> console;
  bool echoConsole = true;
  long long polls = 0;

  // Undo, redo and pictures opened, as in the window.
  PictureHistory& Picture() { return picture_; }

 private:
  ScriptPlayer player_;
  PictureHistory picture_;
};
