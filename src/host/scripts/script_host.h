// A host whose input is an event script, counted in polls, with no clock: what the headless
// host runs on, and each replay of a time-lapse. Undo, redo and pictures opened are carried
// out as in the window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/scripts/script_player.h"
#include "host/undo/picture_history.h"
#include "platform/host.h"

class ScriptHost : public Host {
 public:
  ScriptHost(std::vector<ScriptLine> lines, std::string scriptName);
  // Lines as the run needs them: nothing when the script has ended.
  ScriptHost(std::function<std::optional<ScriptLine>()> next, std::string scriptName);

  bool OpenDisplay() override { return true; }
  // When the script has ended, the run ends with status 3 (ProgramEnd).
  void BeforePoll(PollKind kind) override;

  PictureHistory& Picture() { return picture_; }

  long long polls = 0;
  // Sees the machine before each poll, before the script's lines for it apply.
  std::function<void(PollKind, const Machine&)> beforeEachPoll;

 private:
  ScriptPlayer player_;
  PictureHistory picture_;
};
