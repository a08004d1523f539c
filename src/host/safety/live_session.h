// What a host a person uses (the window, the page) does around the program at each poll,
// whatever shows it: a journal replayed first when a session is resumed, input handed to the
// machine and written to the session's files, and the safety net's actions carried out and
// written too. The hosts add only their window system.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "host/input/input_scheduler.h"
#include "platform/host.h"

class Machine;
class SafetyNet;
class ScriptPlayer;
class SessionLog;

class LiveSession {
 public:
  // net is needed; log and replay may be empty.
  LiveSession(SafetyNet* net, SessionLog* log, std::unique_ptr<ScriptPlayer> replay);
  ~LiveSession();

  // Whether a journal is still being replayed (the host shows nothing live meanwhile).
  bool Replaying() const { return replay_ != nullptr; }
  // While replaying, before poll number `poll`: false once the replay has ended (then the
  // host goes on live).
  bool Replay(Machine& m, Host::PollKind kind, long long poll);

  // Hands an event to the machine at poll `poll` and writes what it did. (Not Quit.)
  void Deliver(Machine& m, const InputEvent& e, long long poll);
  // After the poll's input: the net's actions carried out, and written.
  void AfterInput(Machine& m, Host::PollKind kind, long long poll);
  // A comment in the session's files ("# the window was closed").
  void Note(const char* comment);

  // Once: true the first time the journal is found unwritable, so that the host says so.
  bool JournalJustFailed();

  // The journal's writes, at least once a second (see SessionFile).
  std::optional<std::chrono::steady_clock::duration> FlushDueIn(
      std::chrono::steady_clock::time_point now) const;
  void FlushIfDue(std::chrono::steady_clock::time_point now);

 private:
  SafetyNet* net_;
  SessionLog* log_;
  std::unique_ptr<ScriptPlayer> replay_;
  long long replayPoll_ = 0;
  bool drawnMarked_ = false;
  bool journalWarned_ = false;
};
