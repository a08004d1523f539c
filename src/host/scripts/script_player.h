// Plays an event script into the machine, poll by poll: the headless host's input, a journal
// replayed by --resume, and a recording made into a time-lapse. Nothing here knows a clock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/scripts/script.h"
#include "host/undo/host_action.h"

class Machine;

class ScriptPlayer {
 public:
  ScriptPlayer(std::function<std::optional<ScriptLine>()> next, std::string scriptName);

  // Before a poll: applies the lines due at it; undo, redo and open go to `actions`. False
  // when none is left and no wait runs (the script has ended). A bad line or a file that
  // cannot be written ends the run with status 2 (ProgramEnd), its file and line on standard
  // error.
  bool BeforePoll(Machine& m, HostActions& actions);

  // Each input line as it is applied (not waits, dumps or shots).
  std::function<void(const ScriptLine&)> onApplied;

  // A session from outside (what --resume and the time-lapse are given) may open only the
  // pictures it kept beside its script; an `open` of anything else, or of a copy that cannot
  // be read, is passed over with a word to note() rather than read, and the run goes on.
  bool keptCopiesOnly = false;
  std::function<void(const std::string&)> note;

  const std::string& Name() const { return scriptName_; }

  // The polls a wait has still to run, and fewer of them: a host that knows they change
  // nothing need not make them.
  long long Waiting() const { return waiting_; }
  void SkipPolls(long long n) { waiting_ -= std::min(n, waiting_); }

 private:
  bool LineLeft();
  void Apply(const ScriptLine& l, Machine& m, HostActions& actions);

  std::function<std::optional<ScriptLine>()> next_;
  std::optional<ScriptLine> pending_;
  bool ended_ = false;
  std::string scriptName_;
  long long waiting_ = 0;
};

// What the pictures a recording or a journal keeps beside itself are named by: the script's
// own name (its characters outside letters, digits, '.', '-' and '_' as '_', so that an
// `open` line never holds a '#' or a space), then ".open-N.tgn".
std::string KeptCopyPrefix(const std::string& scriptFileName);

// Writes the screen as 307,200 colour indices; false with a message.
bool WriteDump(const std::string& path, const uint8_t* pixels, std::string& error);
