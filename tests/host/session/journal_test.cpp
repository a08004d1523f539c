// The journals of a state directory: one file per session, created exclusively and private,
// named so that they sort by start in any time zone; what --resume takes and how it reads it.
#include "host/session/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "harness.h"

namespace {

using Clock = std::chrono::system_clock;

const Clock::time_point kNoon = Clock::from_time_t(1798459200);  // 2026-12-28 12:00:00 UTC

// A journal made as a session makes it, with the lines it wrote after the header.
fs::path Journal(const fs::path& dir, Clock::time_point start, const std::string& lines) {
  ScriptFile f;
  std::string error;
  EXPECT_TRUE(journals::Create(dir, start, f, error)) << error;
  fs::path p = f.Path();
  std::ofstream(p, std::ios::app) << lines;
  return p;
}

std::string Drawing(int x) {
  return "wait 5\nmove " + std::to_string(x) + " 100\nwait 9\npress left\nwait 20\nrelease left\n" +
         journals::kDrawnMark + "\n";
}

// The lines --resume replays, as text.
std::string Replayed(const journals::Resumable& r, std::string* said = nullptr) {
  auto next = journals::Lines(
      r,
      [&](int n, const std::string& t) {
        if (said) *said += "cut " + std::to_string(n) + ": " + t + "\n";
      },
      [&](const ScriptError& e) {
        if (said) *said += "bad " + std::to_string(e.lineNumber) + ": " + e.message + "\n";
      });
  std::string out;
  while (auto l = next()) out += l->Text() + "\n";
  return out;
}

class WithTimeZone {
 public:
  explicit WithTimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    if (old) old_ = old;
    had_ = old != nullptr;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~WithTimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(Journals, PrivateFilesNamedByTheirStartInUtc) {
  fs::path dir = TempDir() / "malerik";
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms(0755));  // as an older version made it
  fs::path p = Journal(dir, kNoon, "");
  EXPECT_EQ(p.filename().string(), "session-20261228T120000.000Z-001.txt");
  struct stat st {};
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the journal holds what was drawn and typed";
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the directory too";
  // The same moment again: the next sequence number, never the same file.
  EXPECT_EQ(Journal(dir, kNoon, "").filename().string(), "session-20261228T120000.000Z-002.txt");
  // A link planted at the next name, dangling: passed by, and what it points to never made.
  fs::create_symlink(dir / "victim.txt", dir / "session-20261228T120001.000Z-001.txt");
  EXPECT_EQ(Journal(dir, kNoon + std::chrono::seconds(1), "").filename().string(),
            "session-20261228T120001.000Z-002.txt");
  EXPECT_FALSE(fs::exists(dir / "victim.txt"));
}

// Ten sessions started east of Greenwich, then two in UTC an hour later: local time would
// put the first ten last. The newest resumes, and pruning keeps the newest ten that hold a
// drawing beside the one just begun.
TEST(Journals, NewestAndTheLastTenByStartWhateverTheTimeZone) {
  fs::path dir = TempDir() / "malerik";
  std::vector<fs::path> made;
  {
    WithTimeZone east("Etc/GMT-10");
    for (int i = 0; i < 10; ++i) {
      made.push_back(Journal(dir, kNoon + std::chrono::seconds(i), Drawing(10 + i)));
    }
  }
  {
    WithTimeZone utc("UTC");
    for (int i = 0; i < 2; ++i) {
      made.push_back(
          Journal(dir, kNoon + std::chrono::hours(1) + std::chrono::milliseconds(i), Drawing(50 + i)));
    }
  }
  std::vector<fs::path> kept = journals::List(dir);
  ASSERT_EQ(kept.size(), journals::kKept + 1);
  EXPECT_EQ(kept.front(), made[1]) << "the oldest went";
  EXPECT_EQ(kept.back(), made[11]);
  std::vector<std::string> notes;
  auto r = journals::FindResumable(dir, notes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->path, made[11]) << "the newest, though started in the same second as the one before";
  // A journal of an older version (named by local time) is older than any of these.
  std::ofstream(dir / "session-20991231-235959.txt") << journals::kHeader << Drawing(1);
  fs::last_write_time(dir / "session-20991231-235959.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  EXPECT_EQ(journals::List(dir).front().filename().string(), "session-20991231-235959.txt");
  EXPECT_EQ(journals::FindResumable(dir, notes)->path, made[11]);
}

// Which session --resume takes, and up to where.
TEST(Journals, ResumeTakesTheNewestThatHoldsADrawing) {
  fs::path dir = TempDir() / "malerik";
  fs::path drawn = Journal(dir, kNoon, Drawing(100));
  fs::path empty =
      Journal(dir, kNoon + std::chrono::seconds(1), "wait 5\nmove 1 1\n# the window was closed\n");
  (void)empty;
  std::vector<std::string> notes;
  auto r = journals::FindResumable(dir, notes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->path, drawn) << "a session that drew nothing is passed over";
  EXPECT_EQ(r->stopAt, 0);
  EXPECT_EQ(Replayed(*r), "wait 5\nmove 100 100\nwait 9\npress left\nwait 20\nrelease left\n");

  // A session ended by "(Slut)" goes on from before the press that ended it (its last); one
  // ended by Ctrl-Break from before the break.
  fs::path ended = Journal(
      dir, kNoon + std::chrono::seconds(2),
      Drawing(200) + "wait 40\nmove 20 473\nwait 9\npress left\nwait 3\n" + journals::kEndedMark + "\n");
  r = journals::FindResumable(dir, notes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->path, ended);
  EXPECT_EQ(
      Replayed(*r),
      "wait 5\nmove 200 100\nwait 9\npress left\nwait 20\nrelease left\nwait 40\nmove 20 473\nwait 9\n");
  fs::path broken = Journal(dir, kNoon + std::chrono::seconds(3),
                            Drawing(300) + "wait 4\nbreak\nwait 2\n" + journals::kBreakMark + "\n");
  r = journals::FindResumable(dir, notes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->path, broken);
  EXPECT_EQ(Replayed(*r), "wait 5\nmove 300 100\nwait 9\npress left\nwait 20\nrelease left\nwait 4\n");

  // An ended session whose only drawing came after... nothing: the press of "(Slut)" alone.
  Journal(dir, kNoon + std::chrono::seconds(4),
          "key 13\nwait 20\nmove 20 473\npress left\n" + std::string(journals::kEndedMark) + "\n");
  EXPECT_EQ(journals::FindResumable(dir, notes)->path, broken);
  EXPECT_TRUE(notes.empty());
}

TEST(Journals, ACutLastLineAndABadLineEndTheReplayThere) {
  fs::path dir = TempDir() / "malerik";
  fs::path cut = Journal(dir, kNoon, Drawing(100) + "wait 3\nmove 30");
  std::vector<std::string> notes;
  auto r = journals::FindResumable(dir, notes);
  ASSERT_TRUE(r);
  std::string said;
  EXPECT_EQ(Replayed(*r, &said), "wait 5\nmove 100 100\nwait 9\npress left\nwait 20\nrelease left\nwait 3\n");
  EXPECT_EQ(said, "cut 10: move 30\n");

  fs::path bad = Journal(dir, kNoon + std::chrono::seconds(1), Drawing(100) + "jump 3\nmove 1 1\n");
  r = journals::FindResumable(dir, notes);
  ASSERT_EQ(r->path, bad);
  said.clear();
  EXPECT_EQ(Replayed(*r, &said), "wait 5\nmove 100 100\nwait 9\npress left\nwait 20\nrelease left\n");
  EXPECT_EQ(said, "bad 9: unknown command 'jump'\n");
}

// What is no journal is refused without being read: a FIFO (which would block), a link (to
// /dev/zero, say) and a file larger than any session writes. A running session's is left.
TEST(Journals, OddFilesAreRefusedUnread) {
  fs::path dir = TempDir() / "malerik";
  fs::path good = Journal(dir, kNoon, Drawing(100));
  ASSERT_EQ(mkfifo((dir / "session-20261228T120001.000Z-001.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "session-20261228T120002.000Z-001.txt");
  { std::ofstream(dir / "session-20261228T120003.000Z-001.txt") << journals::kHeader; }
  ASSERT_EQ(truncate((dir / "session-20261228T120003.000Z-001.txt").c_str(), off_t(2) << 30), 0);
  ScriptFile running;
  std::string error;
  ASSERT_TRUE(journals::Create(dir, kNoon + std::chrono::seconds(4), running, error)) << error;
  std::ofstream(running.Path(), std::ios::app) << Drawing(400);

  std::vector<std::string> notes;
  auto r = journals::FindResumable(dir, notes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->path, good);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_NE(notes[0].find("is larger than any session writes"), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find("is a link"), std::string::npos) << notes[1];
  EXPECT_NE(notes[2].find("is not a regular file"), std::string::npos) << notes[2];
}

// An unsaved drawing outlives any number of sessions that saved theirs or drew nothing, and
// --resume takes it, not one of theirs; of those only the newest few are kept.
TEST(Journals, PruningKeepsEveryDrawingThatMayNotBeSaved) {
  fs::path dir = TempDir() / "malerik";
  auto at = [](int s) { return kNoon + std::chrono::seconds(s); };
  const fs::path drawing = Journal(dir, at(0), Drawing(100) + journals::kUnsavedMark + "\n");
  std::vector<fs::path> looked, idle;
  for (int i = 1; i <= 12; ++i) {
    looked.push_back(Journal(
        dir, at(2 * i),
        "wait 3\nopen x.tgn\n" + std::string(journals::kDrawnMark) + "\n" + journals::kSavedMark + "\n"));
    idle.push_back(
        Journal(dir, at(2 * i + 1), "wait 5\nmove 1 1\n" + std::string(journals::kSavedMark) + "\n"));
  }
  std::vector<std::string> notes;
  EXPECT_TRUE(fs::exists(drawing));
  auto r = journals::FindResumable(dir, notes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->path, drawing);
  // Of the 24 others, the newest ten (the last, just begun, counted apart).
  size_t others = 0;
  for (const auto& p : looked) others += fs::exists(p);
  for (const auto& p : idle) others += fs::exists(p);
  EXPECT_EQ(others, journals::kKeptOthers + 1);
  EXPECT_TRUE(fs::exists(idle.back()));
  EXPECT_FALSE(fs::exists(looked.front()));
}

// Sessions as --sessions lists them and --resume=N or =ID takes them: the last changed first.
TEST(Journals, ResumeTakesTheSessionLastWorkedOnOrTheOneNamed) {
  fs::path dir = TempDir() / "malerik";
  const fs::path a = Journal(dir, kNoon, Drawing(100));
  const fs::path b = Journal(dir, kNoon + std::chrono::seconds(4), Drawing(200));
  // A was worked on last: B was closed first.
  fs::last_write_time(b, fs::file_time_type::clock::now() - std::chrono::seconds(30));
  std::vector<std::string> notes;
  const auto offered = journals::Offered(dir, notes);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].path, a);
  EXPECT_EQ(offered[0].id, "20261228T120000.000Z-001");
  ASSERT_TRUE(offered[0].started.has_value());
  EXPECT_EQ(*offered[0].started, kNoon);
  EXPECT_EQ(journals::FindResumable(dir, notes)->path, a);
  EXPECT_EQ(journals::FindResumable(dir, notes, "1")->path, a);
  EXPECT_EQ(journals::FindResumable(dir, notes, "2")->path, b);
  EXPECT_EQ(journals::FindResumable(dir, notes, "20261228T120004.000Z-001")->path, b);
  EXPECT_EQ(journals::FindResumable(dir, notes, "20261228T120004")->path, b) << "the start of an id";
  std::string none;
  EXPECT_FALSE(journals::FindResumable(dir, notes, "3", &none));
  EXPECT_NE(none.find("no session 3"), std::string::npos) << none;
  EXPECT_FALSE(journals::FindResumable(dir, notes, "20261228T12", &none));
  EXPECT_NE(none.find("more than one"), std::string::npos) << none;

  // A resumed A whole: A is offered no longer. A resume cut short is passed over for A.
  const fs::path c = Journal(dir, kNoon + std::chrono::seconds(8),
                             std::string(journals::kResumingMark) + a.filename().string() + "\n" +
                                 Drawing(100) + journals::kResumedMark + "\n");
  const fs::path d = Journal(dir, kNoon + std::chrono::seconds(9),
                             std::string(journals::kResumingMark) + b.filename().string() + "\nwait 5\n" +
                                 journals::kDrawnMark + "\n");
  std::vector<fs::path> ids;
  for (const auto& s : journals::Offered(dir, notes)) ids.push_back(s.path);
  EXPECT_EQ(ids, (std::vector<fs::path>{c, b})) << "the last changed first: C, then B in place of D";
  // What is no longer offered goes at the next start.
  ScriptFile next;
  std::string error;
  ASSERT_TRUE(journals::Create(dir, kNoon + std::chrono::seconds(10), next, error)) << error;
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(d));
  EXPECT_TRUE(fs::exists(b));
  EXPECT_TRUE(fs::exists(c));
}

}  // namespace
