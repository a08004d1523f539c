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
  ScriptPlayer& Player() { return player_; }

  // Polls in which nothing changes and nothing is held, while the script waits, are made only
  // until the program's loop is seen to repeat; the rest of the wait is skipped in whole turns
  // of that loop, which leave the program as they found it. (A time-lapse of a session idle
  // for hours then takes no time; a headless run makes every poll it is told to.)
  bool skipIdle = false;

  long long polls = 0;
  // Sees the machine before each poll, before the script's lines for it apply.
  std::function<void(PollKind, const Machine&)> beforeEachPoll;

 private:
  void SkipIdle(PollKind kind);

  ScriptPlayer player_;
  PictureHistory picture_;
  std::vector<PollKind> idleKinds_;
  uint64_t idleChanges_ = ~uint64_t(0);
};
