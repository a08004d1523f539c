/*
 * Writes a session's input as script lines and later finds, judges and replays such files.
 * SessionWriter turns poll numbers into wait lines and hands each line to two ScriptFiles, which
 * buffer it until a flush. In journals, Create clears out old sessions and starts a locked file;
 * Sessions scans each journal once for its marks, and Offered, FindResumable and Lines build on
 * that scan to pick one and feed its lines back. The lock held through the open descriptor is what
 * tells a running session from an ended one.
 */
#include "host/session/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <istream>
#include <streambuf>

#include "files/picture_format.h"
#include "host/scripts/script_player.h"
#include "host/user_files/new_file.h"
#include "platform/dos_files.h"

namespace fs = std::filesystem;

// Owns the descriptor. Lines may still wait in the buffer, so they are written before it is
// closed; closing also gives up the lock a journal holds.
ScriptFile::~ScriptFile() {
  if (fd_ >= 0) {
    Flush();
    ::close(fd_);
  }
}

bool ScriptFile::OpenNamed(const fs::path& path, const std::string& header, std::string& error) {
  struct stat st {};
  int fd = -1;
  // lstat looks at the name itself, so a link is seen as a link, not as the file it points to.
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      error = path.string() + " is a link; give the file itself";
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      error = path.string() + " is not a regular file";
      return false;
    }
    // O_NOFOLLOW makes the open fail too if a link has taken the file's place since the check
    // above.
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  } else {
    fd = CreateExclusive(path, NewFileMode());
  }
  if (fd < 0) {
    error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  Adopt(fd, path, NewFileMode(), header);
  // Writing the header now lets a file that cannot be written be reported at once, not in the
  // middle of a session.
  Flush();
  if (!ok_) error = path.string() + ": " + std::strerror(errno);
  return ok_;
}

// Takes over fd, which the destructor closes. The header only goes into the buffer, so nothing is
// on disk before the next Flush; Create passes an empty one because it has written its own.
void ScriptFile::Adopt(int fd, const fs::path& path, unsigned mode, const std::string& header) {
  fd_ = fd;
  path_ = path;
  mode_ = mode;
  ok_ = true;
  buffer_ = header;
}

// Takes the line without its newline. On a file that is not open or has failed it does nothing, so
// SessionWriter can call it for both files without asking.
void ScriptFile::Line(const std::string& line) {
  if (fd_ < 0 || !ok_) return;
  buffer_ += line;
  buffer_ += '\n';
}

void ScriptFile::Flush() {
  if (fd_ < 0 || !ok_ || buffer_.empty()) return;
  // What could not be written is lost with the rest: a journal holds its lines in order or
  // not at all, and the lines before stay whole.
  if (!WriteAll(fd_, reinterpret_cast<const uint8_t*>(buffer_.data()), buffer_.size())) ok_ = false;
  buffer_.clear();
}

void ScriptFile::FlushIfDue(Clock::time_point now) {
  if (buffer_.empty() || now - flushed_ < std::chrono::seconds(1)) return;
  Flush();
  flushed_ = now;
}

// The wait until the next write is due: flushed at 10.0 s and asked at 10.3 s gives 0.7 s, asked
// at 12 s gives zero, never a negative time.
std::optional<ScriptFile::Clock::duration> ScriptFile::FlushDueIn(Clock::time_point now) const {
  if (buffer_.empty() || fd_ < 0 || !ok_) return std::nullopt;
  const Clock::duration left = flushed_ + std::chrono::seconds(1) - now;
  return left > Clock::duration::zero() ? left : Clock::duration::zero();
}

std::string ScriptFile::KeepPicture(const std::vector<uint8_t>& canvas) {
  if (fd_ < 0 || !ok_) return "";
  // The same picture again (pasted twice): the copy kept already.
  if (!lastKeptName_.empty() && canvas == lastKept_) return lastKeptName_;
  // Never over a file that is there: another recording of a name that reads the same.
  const std::string prefix = KeptCopyPrefix(path_.filename().string());
  // The callback notes the number it last tried. Once the copy is written opened_ takes that
  // number, so the next picture counts on from there and does not go through the names already
  // used.
  int used = 0;
  std::string error;
  const fs::path kept = WriteNewNumbered(
      path_.parent_path(),
      [&](int n) {
        used = opened_ + n;
        return prefix + std::to_string(used) + ".tgn";
      },
      EncodePicture(canvas), mode_, error);
  if (kept.empty()) {
    // The script cannot name a picture that was not kept, and lines after the gap would replay
    // onto the wrong canvas, so the file takes no more lines.
    ok_ = false;
    return "";
  }
  opened_ = used;
  lastKept_ = canvas;
  lastKeptName_ = kept.filename().string();
  return lastKeptName_;
}

// Puts the polls passed since the last line in front of the new one: a line at poll 12 after one
// at poll 5 gets a wait of 7, and a second line at poll 12 gets none. The gap is worked out once,
// before the loop, because both files share lastPoll_.
void SessionWriter::Write(long long poll, const std::function<std::string(ScriptFile&)>& line) {
  const long long gap = poll - lastPoll_;
  lastPoll_ = poll;
  for (ScriptFile* f : {&recording, &journal}) {
    if (!f->IsOpen()) continue;
    // Asked for once per file, since an opened picture has its own copy and name beside each. An
    // empty text leaves the line out of that file alone.
    std::string text = line(*f);
    if (text.empty()) continue;
    if (gap > 0) {
      ScriptLine wait{ScriptLine::Wait};
      wait.count = gap;
      f->Line(wait.Text());
    }
    f->Line(text);
  }
  // Only the recording is written here; the journal's lines wait for FlushIfDue or an explicit
  // Flush.
  recording.Flush();
}

void SessionWriter::Input(long long poll, const ScriptLine& line) {
  const std::string text = line.Text();
  Write(poll, [&](ScriptFile&) -> const std::string& { return text; });
}

void SessionWriter::Action(long long poll, const HostAction& action) {
  Write(poll, [&](ScriptFile& f) {
    ScriptLine line{action.kind == HostAction::Kind::Undo   ? ScriptLine::Undo
                    : action.kind == HostAction::Kind::Redo ? ScriptLine::Redo
                                                            : ScriptLine::Open};
    if (line.kind == ScriptLine::Open) {
      line.path = f.KeepPicture(action.canvas);
      if (line.path.empty()) return std::string();
    }
    return line.Text();
  });
  // An action does not wait for the second to pass: its line reaches the journal's file at once.
  journal.Flush();
}

void SessionWriter::Comment(const std::string& text) {
  for (ScriptFile* f : {&recording, &journal}) {
    f->Line(text);
    f->Flush();
  }
}

// The last poll is itself counted: with the last line at poll 5 and the last poll number 9, the
// wait is 5 and lastPoll_ becomes 10. Exit status 0 and 255 choose the mark from which ScanJournal
// works out where a resume stops; other statuses leave none. The marks go into the journal only.
void SessionWriter::Ended(int code, long long lastPoll) {
  if (lastPoll + 1 > lastPoll_) {
    ScriptLine wait{ScriptLine::Wait};
    wait.count = lastPoll + 1 - lastPoll_;
    for (ScriptFile* f : {&recording, &journal}) f->Line(wait.Text());
    lastPoll_ = lastPoll + 1;
  }
  if (code == 0) journal.Line(journals::kEndedMark);
  if (code == 255) journal.Line(journals::kBreakMark);
}

// Lines leaves this line out of a resume, while a plain replay of the file ends on it.
void SessionWriter::Closed(long long poll) {
  Write(poll, [](ScriptFile&) { return std::string("close"); });
}

void SessionWriter::Flush() {
  recording.Flush();
  journal.Flush();
}

namespace journals {

namespace {

// "session-" and ".txt" make 12 characters, so a longer name has at least one character of id
// between them, which Sessions relies on when it cuts the id out.
bool IsJournalName(const std::string& n) {
  return n.rfind("session-", 0) == 0 && n.size() > 12 && n.compare(n.size() - 4, 4, ".txt") == 0 &&
         n.find(".open-") == std::string::npos;
}

// session-20261224T021548.123Z-001.txt: the names this version makes. Older versions named
// journals by local time, which is no order; they sort before these, among themselves by name.
bool IsUtcName(const std::string& n) {
  return n.size() > 24 && n[16] == 'T' && n.find('Z') != std::string::npos;
}

// Removes the journal's pictures, such as NAME.txt.open-1.tgn, and then the journal. In that order
// a removal cut short leaves the journal listed, so that a later one can still find what remains.
void Remove(const fs::path& journal) {
  std::error_code ec;
  const std::string companion = journal.filename().string() + ".open-";
  for (const auto& e : fs::directory_iterator(journal.parent_path(), ec)) {
    if (e.path().filename().string().rfind(companion, 0) == 0) fs::remove(e.path(), ec);
  }
  fs::remove(journal, ec);
}

// Reads a file descriptor, at most `limit` bytes.
class FdBuf : public std::streambuf {
 public:
  FdBuf(int fd, uint64_t limit) : fd_(fd), left_(limit) {}
  ~FdBuf() override { ::close(fd_); }

 protected:
  // Refills the buffer once it is used up. left_ shrinks with each read, so a file that grows
  // while it is read still ends at the limit; a read error counts as the end, and a read broken
  // off by a signal is tried again.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (left_ == 0) return traits_type::eof();
    ssize_t n;
    do {
      n = ::read(fd_, buf_, size_t(std::min<uint64_t>(sizeof buf_, left_)));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    left_ -= uint64_t(n);
    setg(buf_, buf_, buf_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  uint64_t left_;
  char buf_[65536];
};

class FdStream : public std::istream {
 public:
  // The base class is built before buf_, so it starts without a buffer and gets it in the body,
  // where rdbuf also clears the error state the null buffer set.
  FdStream(int fd, uint64_t limit) : std::istream(nullptr), buf_(fd, limit) { rdbuf(&buf_); }

 private:
  FdBuf buf_;
};

// Opens a journal for reading only when it is a regular file of a size a session can write.
int OpenJournal(const fs::path& p, std::string& why) {
  // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; it is taken off again
  // once the file proves to be a regular one. The caller owns the descriptor returned, and why is
  // set only when the result is -1.
  int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ELOOP ? "is a link" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "is not a regular file";
  } else if (uint64_t(st.st_size) > kMaxBytes) {
    why = "is larger than any session writes (" + std::to_string(st.st_size) + " bytes)";
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  return -1;
}

// One pass over the journal's lines: where an ended session stops (at the press that ended
// it), whether what comes before holds a drawing, how it ended, whether it took another on.
void ScanJournal(int fd, bool utcName, SessionInfo& s) {
  // The stream takes over fd and closes it on return, so whatever else needs the descriptor must
  // be done before this call.
  FdStream in(fd, kMaxBytes);
  int n = 0, lastPress = 0, lastBreak = 0, firstDrawn = 0, firstLegacyDrawing = 0;
  bool ended = false, broken = false, resuming = false, resumed = false;
  std::string line;
  for (;;) {
    // A line at most as long as a script's: what follows a longer one is no journal's.
    line.clear();
    int c = 0;
    while ((c = in.rdbuf()->sbumpc()) != std::char_traits<char>::eof() && c != '\n' &&
           line.size() <= kMaxScriptLine) {
      line.push_back(char(c));
    }
    // A last line without its newline is still counted; only an empty rest at the end of the file,
    // or a line that is too long, ends the scan.
    if ((c == std::char_traits<char>::eof() && line.empty()) || line.size() > kMaxScriptLine) break;
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("press ", 0) == 0) {
      lastPress = n;
      if (!firstLegacyDrawing) firstLegacyDrawing = n;
    } else if (line.rfind("open ", 0) == 0) {
      if (!firstLegacyDrawing) firstLegacyDrawing = n;
    } else if (line == kDrawnMark) {
      if (!firstDrawn) firstDrawn = n;
    } else if (line == "break") {
      lastBreak = n;
    } else if (line == kEndedMark) {
      ended = true;
    } else if (line == kBreakMark) {
      broken = true;
    } else if (line == kSavedMark) {
      s.end = SessionInfo::End::Saved;
    } else if (line == kUnsavedMark) {
      s.end = SessionInfo::End::NotSaved;
    } else if (line.rfind(kResumingMark, 0) == 0) {
      resuming = true;
    } else if (line == kResumedMark) {
      resumed = true;
    }
  }
  s.stopAt = ended ? lastPress : broken ? lastBreak : 0;
  // Journals with UTC names carry a mark for the first change to the picture. For the older names
  // the first press or opened picture stands in for it. Either must come before stopAt, or the
  // resume would show no drawing.
  const int drawn = utcName ? firstDrawn : firstLegacyDrawing;
  s.drawing = drawn > 0 && (s.stopAt == 0 || drawn < s.stopAt);
  // A resume cut short holds part of the session it took on, which is offered instead.
  if (resuming && !resumed) s.superseded = true;
}

// The moment a UTC name says the session began.
std::optional<std::chrono::system_clock::time_point> StartOf(const std::string& name) {
  std::tm utc{};
  int ms = 0;
  if (std::sscanf(name.c_str(), "session-%4d%2d%2dT%2d%2d%2d.%3dZ", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                  &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &ms) != 7) {
    return std::nullopt;
  }
  // tm counts years from 1900 and months from 0, so 2026 and 12 become 126 and 11. timegm reads
  // the fields as UTC, where mktime would apply the local time zone.
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  const std::time_t t = timegm(&utc);
  if (t == std::time_t(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(ms);
}

// Which journals a later session took on whole: they name it in their first lines.
std::vector<std::string> TakenOn(const std::vector<SessionInfo>& all) {
  std::vector<std::string> names;
  for (const SessionInfo& s : all) {
    // At this point superseded marks only a resume that was cut short. It does not hold the whole
    // of the other session, so it must not push that one out.
    if (s.superseded) continue;
    std::string why;
    const int fd = OpenJournal(s.path, why);
    if (fd < 0) continue;
    // The mark stands near the top, so three lines within the first 4096 bytes are enough. What
    // follows it is a bare file name, which Sessions compares with its own.
    FdStream in(fd, 4096);
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) {
      if (line.rfind(kResumingMark, 0) == 0) names.push_back(line.substr(std::strlen(kResumingMark)));
    }
  }
  return names;
}

}  // namespace

std::vector<fs::path> List(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (IsJournalName(e.path().filename().string())) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string(), y = b.filename().string();
    const bool ux = IsUtcName(x), uy = IsUtcName(y);
    // When just one of the two is a UTC name, the other sorts first; two of the same sort compare
    // as text, which for UTC names is the order of their start.
    return ux != uy ? uy : x < y;
  });
  return out;
}

std::vector<SessionInfo> Sessions(const fs::path& dir, std::vector<std::string>& notes) {
  std::vector<SessionInfo> all;
  const std::vector<fs::path> names = List(dir);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const fs::path& p = *it;
    std::string why;
    int fd = OpenJournal(p, why);
    if (fd < 0) {
      notes.push_back(p.string() + " " + why + "; passed over");
      continue;
    }
    SessionInfo s;
    s.path = p;
    const std::string name = p.filename().string();
    // Drops the 8 characters of "session-" and the 4 of ".txt":
    // session-20261224T021548.123Z-001.txt gives 20261224T021548.123Z-001.
    s.id = name.substr(8, name.size() - 12);
    s.started = StartOf(name);
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
      s.lastChange = std::chrono::system_clock::time_point(
          std::chrono::duration_cast<std::chrono::system_clock::duration>(
              std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    }
    // A session still running holds a lock on its journal.
    s.live = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ScanJournal(fd, IsUtcName(name), s);  // (closes fd)
    all.push_back(std::move(s));
  }
  // All names are gathered before any session is marked, because TakenOn skips marked ones. If B
  // took on A and C took on B, both A and B are marked; marking along the way could lose A.
  const std::vector<std::string> taken = TakenOn(all);
  for (SessionInfo& s : all) {
    if (std::find(taken.begin(), taken.end(), s.path.filename().string()) != taken.end()) s.superseded = true;
  }
  // The last changed first; among equals, the later name.
  std::stable_sort(all.begin(), all.end(), [](const SessionInfo& a, const SessionInfo& b) {
    return a.lastChange != b.lastChange ? a.lastChange > b.lastChange : b.path < a.path;
  });
  return all;
}

std::vector<SessionInfo> Offered(const fs::path& dir, std::vector<std::string>& notes) {
  std::vector<SessionInfo> offered;
  for (SessionInfo& s : Sessions(dir, notes)) {
    // A session whose end is unknown, as after a crash, is offered just like one known to be
    // unsaved.
    if (s.drawing && s.end != SessionInfo::End::Saved && !s.superseded && !s.live) {
      offered.push_back(std::move(s));
    }
  }
  return offered;
}

// Clears out old sessions before making the new file, so the new journal is not among those
// counted.
bool Create(const fs::path& dir, std::chrono::system_clock::time_point start, ScriptFile& out,
            std::string& error) {
  if (!MakePrivateDirectory(dir, error)) return false;
  ::chmod(dir.c_str(), 0700);  // made by an older version with the usual mode
  std::vector<std::string> notes;
  size_t maybeUnsaved = 0, others = 0;
  for (const SessionInfo& s : Sessions(dir, notes)) {
    if (s.live) continue;
    const bool counts = s.drawing && s.end != SessionInfo::End::Saved;
    // Sessions come last changed first, so the counters keep the most recent: of 12 that may be
    // unsaved, the two changed longest ago go. A superseded session goes without using up a place
    // in either count.
    const bool keep = !s.superseded && (counts ? maybeUnsaved++ < kKept : others++ < kKeptOthers);
    if (!keep) Remove(s.path);
  }
  const std::time_t t = std::chrono::system_clock::to_time_t(start);
  // strftime has no milliseconds, so they are taken from the time itself and added to the name
  // separately.
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&t, &utc);
  char stamp[40];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  // Two sessions started in the same millisecond get -001 and -002. Only a name already taken
  // moves on to the next number; any other failure ends the attempt.
  for (int seq = 1; seq < 1000; ++seq) {
    char name[80];
    std::snprintf(name, sizeof name, "session-%s.%03lldZ-%03d.txt", stamp, ms, seq);
    const fs::path path = dir / name;
    int fd = CreateExclusive(path, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = "cannot create " + path.string() + ": " + std::strerror(errno);
      return false;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);  // while this session runs, no other removes it
    // The header is written at once: a journal that cannot take even that is no journal, and
    // goes again.
    if (!WriteAll(fd, reinterpret_cast<const uint8_t*>(kHeader), std::strlen(kHeader))) {
      error = "cannot write " + path.string() + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(path.c_str());
      return false;
    }
    // From here out owns the descriptor, and the lock lasts as long as out keeps it open.
    out.Adopt(fd, path, 0600, "");
    return true;
  }
  error = "no free journal name in " + dir.string();
  return false;
}

// Reads which in three ways: empty takes the first offered, a short number is a place in the list,
// and anything else is matched against the ids.
std::optional<Resumable> FindResumable(const fs::path& dir, std::vector<std::string>& notes,
                                       const std::string& which, std::string* none) {
  const std::vector<SessionInfo> offered = Offered(dir, notes);
  auto found = [](const SessionInfo& s) { return Resumable{s.path, s.stopAt, s.started}; };
  auto say = [none](const std::string& why) {
    if (none) *none = why;
    return std::nullopt;
  };
  if (offered.empty()) return say("no session with a drawing to resume in " + dir.string());
  if (which.empty()) return found(offered.front());
  char* end = nullptr;
  const long n = std::strtol(which.c_str(), &end, 10);
  // Only five characters or fewer count as a number, so "2" is the second session offered while
  // "20261224" is the start of an id.
  if (!which.empty() && *end == '\0' && which.size() < 6) {
    if (n < 1 || size_t(n) > offered.size()) {
      return say("there is no session " + which + " to resume: malerik --sessions lists " +
                 std::to_string(offered.size()));
    }
    return found(offered[size_t(n - 1)]);
  }
  const SessionInfo* match = nullptr;
  for (const SessionInfo& s : offered) {
    if (s.id == which) return found(s);
    // A full id is taken as soon as it is met. A beginning is only remembered, since a second
    // session that fits makes the choice unclear and is refused.
    if (s.id.rfind(which, 0) == 0) {
      if (match) return say("more than one session begins with " + which + ": malerik --sessions lists them");
      match = &s;
    }
  }
  if (match) return found(*match);
  return say("no session " + which + " with a drawing to resume: malerik --sessions lists them");
}

// Gives back a function that owns the open journal and yields one line per call. After its first
// empty answer it stays empty, so a caller may ask again.
std::function<std::optional<ScriptLine>()> Lines(const Resumable& r,
                                                 std::function<void(int line, const std::string& text)> cut,
                                                 std::function<void(const ScriptError&)> bad) {
  std::string why;
  int fd = OpenJournal(r.path, why);
  if (fd < 0) {
    if (bad) bad({0, r.path.string() + " " + why});
    // The journal may have gone or changed since it was listed; bad hears of it with line number
    // 0, and the replay simply has no lines.
    return [] { return std::optional<ScriptLine>(); };
  }
  auto next = ReadScriptLines(std::make_unique<FdStream>(fd, kMaxBytes), std::move(cut));
  const int stopAt = r.stopAt;
  bool done = false;
  return [next, stopAt, bad = std::move(bad), done]() mutable -> std::optional<ScriptLine> {
    if (done) return std::nullopt;
    try {
      for (;;) {
        std::optional<ScriptLine> l = next();
        // stopAt comes from ScanJournal, which counts from 1 and includes comments, so it is
        // compared with the line's number in the file and not with how many lines were yielded.
        if (!l || (stopAt && l->lineNumber >= stopAt)) {
          done = true;
          return std::nullopt;
        }
        if (l->kind != ScriptLine::Close) return l;
      }
    } catch (const ScriptError& e) {
      done = true;
      // An error at or after stopAt lies in the part a resume leaves out, so it ends the lines
      // without being reported.
      if (bad && !(stopAt && e.lineNumber >= stopAt)) bad(e);
      return std::nullopt;
    }
  };
}

// Where local time is an hour ahead of UTC, a session begun on 24 December 2026 at 02:15 UTC reads
// "24.12.2026 kl. 03.15".
std::string StartedAt(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&tt, &local);
  char text[40];
  std::strftime(text, sizeof text, "%d.%m.%Y kl. %H.%M", &local);
  return text;
}

}  // namespace journals
