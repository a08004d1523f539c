// The session's input kept as an event script that replays to the very screen: the
// recording a user asks for (--record) and the journal every window and page session keeps,
// from which --resume brings a drawing back after a crash, a kill or a closed window. Each is
// a ScriptFile; the SessionWriter writes a session's input into both.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/scripts/script.h"
#include "host/undo/host_action.h"

// One file of script lines, written through its own buffer: whole lines only, so that a
// write that fails mid-way leaves every line before it readable.
class ScriptFile {
 public:
  using Clock = std::chrono::steady_clock;

  ScriptFile() = default;
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  ~ScriptFile();

  // A file the user named: a new one is created exclusively, an existing regular file is
  // emptied; a link is refused, never followed. False with a message.
  bool OpenNamed(const std::filesystem::path& path, const std::string& header, std::string& error);
  // A file already created exclusively (a new journal), with the mode its pictures get too.
  void Adopt(int fd, const std::filesystem::path& path, unsigned mode, const std::string& header);

  bool IsOpen() const { return fd_ >= 0; }
  // False once a write failed; nothing more is written then.
  bool Ok() const { return ok_; }
  const std::filesystem::path& Path() const { return path_; }

  void Line(const std::string& line);
  // Writes what waits: at once, or when a second has passed since the last write (a crash
  // loses at most that second).
  void Flush();
  void FlushIfDue(Clock::time_point now);
  // How long until FlushIfDue writes what waits; nothing when nothing waits.
  std::optional<Clock::duration> FlushDueIn(Clock::time_point now) const;

  // Keeps a picture opened in the session beside the file, as NAME.open-N.tgn (see
  // KeptCopyPrefix), created exclusively; the same picture as the last is kept once. The
  // name it has there, or empty when it cannot be written.
  std::string KeepPicture(const std::vector<uint8_t>& canvas);

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  unsigned mode_ = 0600;
  std::string buffer_;
  bool ok_ = true;
  int opened_ = 0;
  std::vector<uint8_t> lastKept_;
  std::string lastKeptName_;
  Clock::time_point flushed_{};
};

// Both files of a session, and the number of polls between their lines.
class SessionWriter {
 public:
  using Clock = ScriptFile::Clock;

  ScriptFile recording;  // flushed at every line
  ScriptFile journal;    // flushed at least once a second

  // An input line that reached the program before poll `poll`.
  void Input(long long poll, const ScriptLine& line);
  // An action of the host carried out before poll `poll`; an opened picture is kept beside
  // each file.
  void Action(long long poll, const HostAction& action);
  // A comment, written at once.
  void Comment(const std::string& text);
  // How the program ended itself (its exit status): "(Slut)" and Ctrl-Break are noted, so
  // that a resume goes on from before them; the polls it made after the last line, so that a
  // replay runs to its end. Its last poll was number `lastPoll`.
  void Ended(int code, long long lastPoll);
  // The window was closed, or a signal came, before poll `poll`: a replay ends there too.
  void Closed(long long poll);
  void FlushIfDue(Clock::time_point now) { journal.FlushIfDue(now); }
  std::optional<Clock::duration> FlushDueIn(Clock::time_point now) const { return journal.FlushDueIn(now); }
  void Flush();

 private:
  void Write(long long poll, const std::function<std::string(ScriptFile&)>& line);
  long long lastPoll_ = 1;
};

// The journals of a state directory: one per session, named by the moment it started (in
// UTC, with a sequence number), so that their names sort by start whatever the time zone.
namespace journals {

// Journals larger than this are no session's: refused, never read.
constexpr uint64_t kMaxBytes = kMaxScriptBytes;
// What is kept when a new session starts: every session still running, the newest kKept
// whose drawing may not have been saved (it was not at their end, or they never came to one),
// and the newest kKeptOthers of the rest (saved, or without a drawing). A session a later one
// resumed whole goes: that one holds all of it.
constexpr size_t kKept = 10;
constexpr size_t kKeptOthers = 10;

inline const char* const kHeader = "# the journal of a malerik session; malerik --resume replays it\n";
// Written once the picture has changed: a session that holds a drawing.
inline const char* const kDrawnMark = "# the picture has changed";
// Written when the program itself ended the session: by "(Slut)", or by Ctrl-Break. A
// resume goes on from before the press or the break that ended it.
inline const char* const kEndedMark = "# ended by the program";
inline const char* const kBreakMark = "# ended by Ctrl-Break";
// Written at the end: whether the picture then differed from the one last saved.
inline const char* const kSavedMark = "# nothing was left unsaved";
inline const char* const kUnsavedMark = "# the drawing was not saved";
// A session that resumes another: the first, followed by the other's file name, as it begins;
// the second once the other's lines are all in (a resume cut short by a crash holds only part
// of the other, which is offered in its place).
inline const char* const kResumingMark = "# resuming ";
inline const char* const kResumedMark = "# resumed whole";

// The journals in dir, oldest first by name.
std::vector<std::filesystem::path> List(const std::filesystem::path& dir);

// A session as its journal tells it.
struct SessionInfo {
  std::filesystem::path path;
  std::string id;  // what --resume=ID takes: the name between "session-" and ".txt"
  std::chrono::system_clock::time_point lastChange;              // the journal's last write
  std::optional<std::chrono::system_clock::time_point> started;  // from its name
  bool drawing = false;  // holds a drawing (before where a resume stops)
  int stopAt = 0;        // the line a resume replays up to, not included; 0 for all
  enum class End { Unknown, Saved, NotSaved } end = End::Unknown;
  bool superseded = false;  // a later session resumed it whole, or it never took another on whole
  bool live = false;        // still running
};

// Every journal of dir that can be read, the last changed first; those passed over (not a
// regular file, too large) named in notes.
std::vector<SessionInfo> Sessions(const std::filesystem::path& dir, std::vector<std::string>& notes);
// What --resume offers: sessions that hold a drawing that may not have been saved (it was
// not at their end, or they never came to one), not taken on by a later one and not running,
// the last changed first.
std::vector<SessionInfo> Offered(const std::filesystem::path& dir, std::vector<std::string>& notes);

// A new journal in dir (made private, 0700, where it is new), created exclusively with mode
// 0600; what is not kept is removed first. False with a message.
bool Create(const std::filesystem::path& dir, std::chrono::system_clock::time_point start, ScriptFile& out,
            std::string& error);

// What --resume replays.
struct Resumable {
  std::filesystem::path path;
  int stopAt = 0;  // the line it replays up to, not included; 0 for all
  std::optional<std::chrono::system_clock::time_point> started;
};

// The session --resume takes: `which` empty for the last changed of those offered, else its
// number in that order (1 the last changed) or its id (or the start of one, when only one
// begins so). Nothing, with why in `none`, when there is no such session.
std::optional<Resumable> FindResumable(const std::filesystem::path& dir, std::vector<std::string>& notes,
                                       const std::string& which = "", std::string* none = nullptr);

// Its lines as the replay needs them, each checked as it comes. A cut last line is not
// replayed: cut() hears of it. A bad line ends the lines there: bad() hears of it. A line
// that ends a run ("close") is not replayed: a resume goes on.
std::function<std::optional<ScriptLine>()> Lines(const Resumable& r,
                                                 std::function<void(int line, const std::string& text)> cut,
                                                 std::function<void(const ScriptError&)> bad);

// The name of a journal's session as people read it: when it began, in local time.
std::string StartedAt(std::chrono::system_clock::time_point t);

}  // namespace journals
