#include "host/session/session.h"

#include "host/scripts/script_player.h"
#include "host/session/deliver.h"
#include "platform/machine.h"

Session::Session() = default;
Session::~Session() = default;

bool Session::Record(const std::string& path, std::string& error) {
  record_ = path;
  if (files_.recording.OpenNamed(path, "# recorded by malerik --record\n", error)) return true;
  error = "--record: cannot write " + error;
  return false;
}

bool Session::Begin(const SessionStart& start, std::string& error) {
  auto note = [say = start.note](const std::string& text) {
    if (say) say(text);
  };
  if (!start.journalDir.empty()) {
    std::vector<std::string> notes;
    std::string none;
    std::optional<journals::Resumable> last =
        journals::FindResumable(start.journalDir, notes, start.resume ? start.which : "", &none);
    for (const std::string& n : notes) note(n);
    couldResume_ = last.has_value();
    if (start.resume) {
      if (!last) {
        error = none;
        return false;
      }
      const std::string name = last->path.string();
      auto cut = [name, note](int line, const std::string&) {
        note(name + ":" + std::to_string(line) +
             ": the last line was cut off when the session ended; resumed up to the line before");
      };
      auto bad = [name, note](const ScriptError& e) {
        note(name + ":" + std::to_string(e.lineNumber) + ": " + e.message +
             "; resumed up to the line before");
      };
      replay_ = std::make_unique<ScriptPlayer>(journals::Lines(*last, cut, bad), name);
      replay_->keptCopiesOnly = true;
      replay_->note = note;
      resumedFrom_ = last->path.filename().string();
      resumedText_ = "sessionen fra " +
                     journals::StartedAt(last->started.value_or(std::chrono::system_clock::now())) +
                     " er genoptaget";
      // The old session's lines go into this session's journal as they reach the program;
      // pictures and undo as they are carried out. A cut or bad line never comes along.
      replay_->onApplied = [this](const ScriptLine& l) {
        if (l.kind != ScriptLine::Open && l.kind != ScriptLine::Undo && l.kind != ScriptLine::Redo) {
          files_.Input(replayPoll_, l);
        }
      };
    }
    std::string why;
    if (!journals::Create(start.journalDir, start.at, files_.journal, why)) {
      note("the session's journal cannot be written (" + why +
           "); going on without it: malerik --resume cannot bring this session back");
    } else if (replay_) {
      files_.journal.Line(journals::kResumingMark + resumedFrom_);
      files_.journal.Flush();
    }
  }
  // A journal that could not even be made: said at once.
  journalWarned_ = !files_.journal.IsOpen();
  return true;
}

void Session::Open(std::vector<uint8_t> canvas, std::string source) {
  picture_.Request({HostAction::Kind::Open, std::move(canvas), std::move(source), true});
}

void Session::Paste(std::vector<uint8_t> canvas) {
  // Kept with the journal, but no file of the user's: the picture is not saved anywhere.
  picture_.Request({HostAction::Kind::Open, std::move(canvas), "udklipsholderen", false});
}

void Session::UndoTap(size_t steps, bool oneMore) {
  HostAction a{HostAction::Kind::UndoTap, {}, {}};
  a.steps = steps;
  a.oneMore = oneMore;
  picture_.Request(std::move(a));
}

bool Session::Replay(Machine& m, Host::PollKind kind, long long poll) {
  if (!replay_) return false;
  replayPoll_ = poll;
  if (replay_->BeforePoll(m, picture_)) {
    AfterInput(m, kind, poll);
    return true;
  }
  replay_.reset();
  // Everything of the old session is in this one's journal now: the old one is no longer
  // offered, and goes at the next start.
  files_.journal.Line(journals::kResumedMark);
  files_.journal.Flush();
  notices_.push_back(resumedText_);
  return false;
}

std::optional<std::string> Session::TakeNotice() {
  if (notices_.empty()) return std::nullopt;
  std::string n = std::move(notices_.front());
  notices_.pop_front();
  return n;
}

void Session::Deliver(Machine& m, const InputEvent& e, long long poll) {
  std::optional<ScriptLine> line = DeliverInput(m, picture_, e);
  if (line) files_.Input(poll, *line);
}

void Session::AfterInput(Machine& m, Host::PollKind kind, long long poll) {
  const long before = picture_.Changes();
  std::vector<HostAction> done = picture_.AtPoll(kind, m);
  for (const HostAction& a : done) files_.Action(poll, a);
  if (picture_.TakeNothingToUndo()) notices_.push_back("der er intet at fortryde");
  if (picture_.TakeNothingToRedo()) notices_.push_back("der er intet at gentage");
  if (picture_.Changes() == before) return;
  if (!drawnMarked_) {
    drawnMarked_ = true;
    files_.journal.Line(journals::kDrawnMark);
  }
  // A stroke finished, a text placed: handed to the kernel at once, so that it outlives a
  // crash of the program however soon it comes. (What is written still reaches the disk in
  // the kernel's own time.)
  files_.journal.Flush();
}

void Session::Note(const char* comment) { files_.Comment(comment); }

bool Session::JournalJustFailed() {
  if (journalWarned_ || files_.journal.Ok()) return false;
  journalWarned_ = true;
  return true;
}

std::optional<std::chrono::steady_clock::duration> Session::FlushDueIn(
    std::chrono::steady_clock::time_point now) const {
  return files_.FlushDueIn(now);
}

void Session::FlushIfDue(std::chrono::steady_clock::time_point now) { files_.FlushIfDue(now); }

std::vector<std::string> Session::End(Machine& m, int code, bool interrupted, long long lastPoll) {
  // How the program ended, for a later resume (it goes on from before the press of "(Slut)"
  // or the Ctrl-Break), and for a replay, which runs to the very end of the session.
  if (interrupted) {
    files_.Closed(lastPoll);
  } else {
    files_.Ended(code, lastPoll);
  }
  picture_.Finish(m);
  const bool unsaved = picture_.Unsaved(m);
  files_.journal.Line(unsaved ? journals::kUnsavedMark : journals::kSavedMark);
  files_.Flush();
  std::vector<std::string> said;
  if (files_.recording.IsOpen() && !files_.recording.Ok()) {
    said.push_back("the recording " + record_ + " could not be written");
  }
  if (unsaved) {
    if (files_.journal.IsOpen() && files_.journal.Ok()) {
      const std::string name = files_.journal.Path().filename().string();
      said.push_back("the drawing was not saved; malerik --resume brings it back (malerik --resume=" +
                     name.substr(8, name.size() - 12) + " once other sessions have come after it)");
    } else {
      said.push_back(
          "the drawing was not saved, and the session's journal could not be written: malerik --resume "
          "cannot bring it back");
    }
  }
  return said;
}
