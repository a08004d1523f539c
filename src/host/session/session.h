// A session a person has with the program, in the window or on the page: its start (the
// journal made, a recording opened, an earlier session found to resume), what happens at each
// poll (a journal replayed first when resuming, input handed to the machine and written to
// the session's files, the picture's history carried out and written too), and its end (how
// it ended, noted for a later resume, and whether the drawing was saved). The hosts add only
// their window system.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/input/input_scheduler.h"
#include "host/session/journal.h"
#include "host/undo/picture_history.h"
#include "platform/host.h"

class Machine;
class ScriptPlayer;

struct SessionStart {
  std::filesystem::path journalDir;  // where journals are kept; empty for none
  bool resume = false;               // replay an earlier session with a drawing first
  std::string which;                 // with resume: its number or id; empty for the last changed
  std::chrono::system_clock::time_point at = std::chrono::system_clock::now();
  // What the user should know along the way (a journal passed over, a line cut off).
  std::function<void(const std::string&)> note;
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A recording the user asked for, checked now rather than found out at the end: false
  // with a message.
  bool Record(const std::string& path, std::string& error);
  // The journal made, and the session to resume found: false with a message when there is
  // none. A journal that cannot be made is no reason to stop: the session goes on without
  // one, and the note says so.
  bool Begin(const SessionStart& start, std::string& error);

  // A picture onto the Canvas at the next quiet poll: one of the user's files, which then
  // counts as saved, or one from the clipboard, which does not.
  void Open(std::vector<uint8_t> canvas, std::string source);
  void Paste(std::vector<uint8_t> canvas);
  // Two fingers on the picture: what the first drew since it touched, when there were `steps`
  // undo steps, is undone, and for a tap (oneMore) one step more.
  void UndoTap(size_t steps, bool oneMore);

  // Whether a journal is still being replayed (the host shows nothing live meanwhile).
  bool Replaying() const { return replay_ != nullptr; }
  // While replaying, before poll number `poll`: false once the replay has ended (then the
  // host goes on live).
  bool Replay(Machine& m, Host::PollKind kind, long long poll);
  // Hands an event to the machine at poll `poll` and writes what it did. (Not Quit.)
  void Deliver(Machine& m, const InputEvent& e, long long poll);
  // After the poll's input: the history's actions carried out, and written.
  void AfterInput(Machine& m, Host::PollKind kind, long long poll);
  // A comment in the session's files ("# the window was closed").
  void Note(const char* comment);

  // Once: true the first time the journal is found unwritable, so that the host says so.
  bool JournalJustFailed();
  // The journal's writes, at least once a second (see ScriptFile).
  std::optional<std::chrono::steady_clock::duration> FlushDueIn(
      std::chrono::steady_clock::time_point now) const;
  void FlushIfDue(std::chrono::steady_clock::time_point now);
  // Everything written now (the page's time-lapse reads the journal so far).
  void Flush() { files_.Flush(); }

  // The run has ended with the program's exit status, at poll `lastPoll`; `interrupted`
  // when the window was closed or a signal came (before that poll) rather than the program
  // ending itself (after it). What the user should know (the drawing not saved and how to
  // bring it back, a recording not written), one line each.
  std::vector<std::string> End(Machine& m, int code, bool interrupted, long long lastPoll);

  PictureHistory& Picture() { return picture_; }
  const PictureHistory& Picture() const { return picture_; }
  const ScriptFile& Journal() const { return files_.journal; }
  // Whether an earlier session with a drawing was there to resume when this one began.
  bool CouldResume() const { return couldResume_; }
  // What the person should be told, in Danish, one notice at a time: which session came back
  // once its replay has ended ("sessionen fra 25.12.2026 kl. 15.20 er genoptaget"), an undo or
  // a redo with nothing to take back or bring again.
  std::optional<std::string> TakeNotice();
  // A notice of the host's own, told the same way.
  void Tell(std::string notice) { notices_.push_back(std::move(notice)); }

 private:
  PictureHistory picture_;
  SessionWriter files_;
  std::unique_ptr<ScriptPlayer> replay_;
  std::string resumedFrom_;
  std::string record_;
  long long replayPoll_ = 0;
  bool drawnMarked_ = false;
  bool journalWarned_ = false;
  bool couldResume_ = false;
  std::deque<std::string> notices_;
  std::string resumedText_;
};
