#include "host/safety/live_session.h"

#include "host/input/deliver.h"
#include "host/safety/journal.h"
#include "host/safety/safety_net.h"
#include "host/scripts/script_player.h"
#include "platform/machine.h"

LiveSession::LiveSession(SafetyNet* net, SessionLog* log, std::unique_ptr<ScriptPlayer> replay)
    : net_(net), log_(log), replay_(std::move(replay)) {
  // A journal that could not even be made: said at once.
  journalWarned_ = !log_ || !log_->journal.IsOpen();
  if (replay_) {
    // The old session's lines go into this session's journal as they reach the program;
    // pictures and undo as they are carried out. A cut or bad line never comes along.
    replay_->onApplied = [this](const ScriptLine& l) {
      if (log_ && l.kind != ScriptLine::Open && l.kind != ScriptLine::Undo && l.kind != ScriptLine::Redo) {
        log_->Input(replayPoll_, l);
      }
    };
  }
}

LiveSession::~LiveSession() = default;

bool LiveSession::Replay(Machine& m, Host::PollKind kind, long long poll) {
  if (!replay_) return false;
  replayPoll_ = poll;
  if (replay_->BeforePoll(m, *net_)) {
    AfterInput(m, kind, poll);
    return true;
  }
  replay_.reset();
  return false;
}

void LiveSession::Deliver(Machine& m, const InputEvent& e, long long poll) {
  std::optional<ScriptLine> line = DeliverInput(m, *net_, e);
  if (line && log_) log_->Input(poll, *line);
}

void LiveSession::AfterInput(Machine& m, Host::PollKind kind, long long poll) {
  std::vector<HostAction> done = net_->AtPoll(kind, m);
  if (!log_) return;
  for (const HostAction& a : done) log_->Action(poll, a);
  if (!drawnMarked_ && net_->Changes() > 0) {
    drawnMarked_ = true;
    log_->journal.Line(journals::kDrawnMark);
  }
}

void LiveSession::Note(const char* comment) {
  if (log_) log_->Comment(comment);
}

bool LiveSession::JournalJustFailed() {
  if (journalWarned_ || !log_ || log_->journal.Ok()) return false;
  journalWarned_ = true;
  return true;
}

std::optional<std::chrono::steady_clock::duration> LiveSession::FlushDueIn(
    std::chrono::steady_clock::time_point now) const {
  return log_ ? log_->FlushDueIn(now) : std::nullopt;
}

void LiveSession::FlushIfDue(std::chrono::steady_clock::time_point now) {
  if (log_) log_->FlushIfDue(now);
}
