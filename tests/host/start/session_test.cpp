// Window sessions as the journal keeps them, run by the real program with SDL's dummy video
// driver (no window system needed): journals of sessions started together, --resume after
// "(Slut)", a full state directory, what is said at the end, and print commands that hang.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

#include "harness.h"
#include "host/session/journal.h"
#include "x_server.h"

namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kDummy = {"SDL_VIDEODRIVER=dummy"};

// The journals of the session directory, oldest first.
std::vector<fs::path> Journals(const fs::path& dir) { return journals::List(dir / "state" / "malerik"); }

// A journal as a session that ran `lines` would have left it; `after` follows the note that
// the picture has changed.
void PlantJournal(const fs::path& dir, const std::string& name, const std::string& lines,
                  const std::string& after = "") {
  fs::create_directories(dir / "state" / "malerik");
  std::ofstream(dir / "state" / "malerik" / name)
      << journals::kHeader << lines << journals::kDrawnMark << "\n"
      << after;
}

// Waits until `ready` or a few seconds have passed.
template <typename F>
bool Eventually(F ready) {
  for (int i = 0; i < 500; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The Canvas of the screen a script ends on.
std::vector<uint8_t> CanvasOf(const RunResult& r) {
  std::vector<uint8_t> c;
  for (int y = 37; y <= 457; ++y) {
    for (int x = 7; x <= 632; ++x) c.push_back(r.At(x, y));
  }
  return c;
}

TEST(Sessions, EightStartedTogetherKeepEightJournals) {
  fs::path dir = TempDir();
  std::vector<pid_t> running;
  running.reserve(8);
  for (int i = 0; i < 8; ++i) running.push_back(Launch({}, dir, kDummy));
  ASSERT_TRUE(Eventually([&] { return Journals(dir).size() == 8; })) << Journals(dir).size() << " journals";
  std::this_thread::sleep_for(200ms);
  for (pid_t p : running) kill(p, SIGTERM);
  for (pid_t p : running) EXPECT_EQ(WaitExit(p, 5s), 0);
  std::vector<fs::path> all = Journals(dir);
  ASSERT_EQ(all.size(), 8u);
  for (const fs::path& j : all) {
    const std::string text = ReadText(j);
    EXPECT_EQ(text.rfind(journals::kHeader, 0), 0u) << j;
    EXPECT_EQ(text.find(journals::kHeader, 1), std::string::npos) << j << " holds two sessions";
    EXPECT_NE(text.find("# ended by a signal"), std::string::npos) << j;
    struct stat st {};
    ASSERT_EQ(stat(j.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << j;
  }
}

// A session "(Slut)" ended goes on from before the press that ended it: the drawing is there
// and the program runs on. What it replayed is this session's journal too.
TEST(Sessions, ResumeOfASessionTheProgramEnded) {
  fs::path dir = TempDir();
  const std::string drawing = Picture();
  PlantJournal(dir, "session-20261224T000000.000Z-001.txt", drawing,
               Item(at::main_line::kSlut) + "wait 5\n" + journals::kEndedMark + "\n");
  pid_t p = Launch({"--resume"}, dir, kDummy);
  ASSERT_EQ(WaitExit(p, 1500ms), -1) << "it ended: " << ReadText(dir / "stderr.txt");
  kill(p, SIGTERM);
  EXPECT_EQ(WaitExit(p, 5s), 0);
  std::vector<fs::path> all = Journals(dir);
  ASSERT_EQ(all.size(), 2u);
  const RunResult resumed = RunScript(ReadText(all.back()) + "wait 100\n");
  EXPECT_EQ(FirstDifference(CanvasOf(resumed), CanvasOf(RunScript(drawing + "wait 100\n")), 626), "")
      << "the resumed session's journal replays to the drawing";
  EXPECT_NE(ReadText(dir / "stderr.txt").find("not saved; malerik --resume brings it back"),
            std::string::npos)
      << ReadText(dir / "stderr.txt");
}

// Whether the end says the drawing was not saved: by what the picture is, not by how often
// it changed. A save, an undo and a redo leave the saved picture: nothing to say.
TEST(Sessions, TheWarningAtTheEndComparesWithTheSavedPicture) {
  struct Case {
    const char* name;
    std::string lines;
    bool warned;
  };
  RunOptions o;
  o.workDir = TempDir();
  const std::string saved = Save(Picture(), "hus", o) + "wait 50\n";
  const Case kCases[] = {
      {"drawn", Picture() + "wait 50\n", true},
      {"saved", saved, false},
      {"saved, undone and redone", saved + "undo\nwait 30\nredo\nwait 30\n", false},
      {"saved, then undone", saved + "undo\nwait 30\n", true},
  };
  for (const Case& c : kCases) {
    fs::path dir = TempDir();
    PlantJournal(dir, "session-20261224T000000.000Z-001.txt", c.lines);
    pid_t p = Launch({"--resume"}, dir, kDummy);
    ASSERT_TRUE(Eventually([&] { return Journals(dir).size() == 2; })) << c.name;
    std::this_thread::sleep_for(800ms);
    kill(p, SIGTERM);
    EXPECT_EQ(WaitExit(p, 5s), 0) << c.name;
    const std::string err = ReadText(dir / "stderr.txt");
    EXPECT_EQ(err.find("not saved") != std::string::npos, c.warned) << c.name << ": " << err;
  }
}

// With the state directory full, the journal cannot be written: said at once, and the end
// never claims that --resume brings the drawing back; no empty journal is left to resume.
TEST(Sessions, AFullStateDirectoryMakesNoFalsePromise) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small filesystem";
  fs::path dir = TempDir();
  fs::create_directories(dir / "state");
  if (std::system(
          ("mount -t tmpfs -o size=64k none '" + (dir / "state").string() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "cannot mount tmpfs here";
  }
  PlantJournal(dir, "session-20261224T000000.000Z-001.txt", Picture() + "wait 50\n");
  // (dd fails when the disk is full, as it is meant to.)
  EXPECT_NE(
      std::system(
          ("dd if=/dev/zero of='" + (dir / "state" / "filler").string() + "' bs=4k 2>/dev/null").c_str()),
      0);
  pid_t p = Launch({"--resume"}, dir, kDummy);
  std::this_thread::sleep_for(1500ms);
  kill(p, SIGTERM);
  EXPECT_EQ(WaitExit(p, 5s), 0);
  const std::string err = ReadText(dir / "stderr.txt");
  EXPECT_NE(err.find("journal cannot be written"), std::string::npos) << err;
  EXPECT_EQ(err.find("brings it back"), std::string::npos) << err;
  EXPECT_NE(err.find("cannot bring it back"), std::string::npos) << err;
  for (const fs::path& j : Journals(dir)) EXPECT_GT(fs::file_size(j), 0u) << j << " is empty";
  std::vector<std::string> notes;
  auto again = journals::FindResumable(dir / "state" / "malerik", notes);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->path.filename().string(), "session-20261224T000000.000Z-001.txt");
  EXPECT_EQ(std::system(("umount '" + (dir / "state").string() + "'").c_str()), 0);
}

// A print command that never ends: the program goes on, and SIGTERM ends it at once, the
// command and what it started with it. Headless, where a print waits for its command, too.
TEST(Sessions, APrintCommandThatHangsNeverHoldsTheProgram) {
  fs::path dir = TempDir();
  // It turns a deaf ear to SIGTERM, and so does the child it leaves behind.
  std::ofstream(dir / "hang.sh") << "#!/bin/sh\ntrap '' TERM\nsleep 600 &\necho $! >'"
                                 << (dir / "child.pid").string() << "'\nwait\n";
  fs::permissions(dir / "hang.sh", fs::perms::owner_all);
  const std::string print = QuickPrint(Picture() + Item(at::main_line::kExtra));
  PlantJournal(dir, "session-20261224T000000.000Z-001.txt", print + "wait 50\n");
  auto childGone = [&] {
    const std::string pid = ReadText(dir / "child.pid");
    return !pid.empty() && kill(std::stoi(pid), 0) != 0;
  };
  struct Way {
    const char* name;
    std::vector<std::string> args;
  };
  std::ofstream(dir / "print.txt") << print << "wait 100000000\n";
  for (const Way& w :
       {Way{"window", {"--resume", "--print-command", (dir / "hang.sh").string()}},
        Way{"headless",
            {"--headless", "--script", "print.txt", "--print-command", (dir / "hang.sh").string()}}}) {
    fs::remove(dir / "child.pid");
    pid_t p = Launch(w.args, dir, kDummy);
    ASSERT_TRUE(Eventually([&] { return !ReadText(dir / "child.pid").empty(); }))
        << w.name << ": no command ran";
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(WaitExit(p, 0ms), -1) << w.name;
    const auto asked = std::chrono::steady_clock::now();
    kill(p, SIGTERM);
    EXPECT_EQ(WaitExit(p, 5s), 0) << w.name;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s) << w.name;
    if (!Eventually(childGone)) {
      ADD_FAILURE() << w.name << ": the command's child still runs";
      kill(std::stoi(ReadText(dir / "child.pid")), SIGKILL);
    }
  }
}

// A command past its time is ended and is the print's printer fault, shown on the menu row.
TEST(Sessions, APrintCommandPastItsTimeIsAPrinterFault) {
  fs::path dir = TempDir();
  std::ofstream(dir / "hang.sh") << "#!/bin/sh\nexec sleep 600\n";
  fs::permissions(dir / "hang.sh", fs::perms::owner_all);
  const std::string print = QuickPrint(Picture() + Item(at::main_line::kExtra));
  std::ofstream(dir / "print.txt") << print << "wait 20\ndump row.bin\n";
  pid_t p = Launch({"--headless", "--script", "print.txt", "--print-command", (dir / "hang.sh").string(),
                    "--print-timeout", "1"},
                   dir);
  EXPECT_EQ(WaitExit(p, 10s), 3) << ReadText(dir / "stderr.txt");
  EXPECT_NE(ReadText(dir / "stderr.txt").find("did not end within 1 s"), std::string::npos)
      << ReadText(dir / "stderr.txt");
  RunResult shown;
  shown.screen = ReadBytes(dir / "row.bin");
  ASSERT_EQ(shown.screen.size(), 640u * 480u);
  RunOptions broken;
  broken.printer = dir / "nix" / "lpt1.txt";  // a printer fault: "skrivefejl (fejl 160)"
  EXPECT_EQ(Row(shown), Row(RunScript(print + "wait 20\n", broken)));
}

// A journal whose picture copy cannot be read (missing, a FIFO, a directory, cut short, or a
// link named like one; or an `open` of a file elsewhere): the step is passed over with a word,
// the strokes after it come back, and the new journal holds everything; the old is offered no
// longer.
TEST(Sessions, AResumeGoesOnPastWhatItCannotOpen) {
  const std::string before = PastTitle() + Click(100, 100) + "wait 30\n";
  const std::string after = Click(300, 300) + "wait 30\n";
  struct Case {
    const char* name;
    std::function<void(const fs::path& state, const std::string& copy)> plant;
    std::string open;  // the line's name; the journal's own copy when empty
    const char* says;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&, const std::string&) {}, "", "No such file"},
      {"a FIFO", [](const fs::path& d, const std::string& c) { mkfifo((d / c).c_str(), 0600); }, "",
       "not a regular file"},
      {"a directory", [](const fs::path& d, const std::string& c) { fs::create_directory(d / c); }, "",
       "not a regular file"},
      {"cut short",
       [](const fs::path& d, const std::string& c) { WriteBytes(d / c, std::vector<uint8_t>(1001, 4)); }, "",
       "not a whole picture"},
      {"a link",
       [](const fs::path& d, const std::string& c) {
         WriteBytes(d / ".." / "secret.tgn", std::vector<uint8_t>(527092, 4));
         fs::create_symlink(d / ".." / "secret.tgn", d / c);
       },
       "", "is a link"},
      {"a file elsewhere",
       [](const fs::path& d, const std::string&) {
         WriteBytes(d / ".." / "secret.tgn", std::vector<uint8_t>(527092, 4));
       },
       "../secret.tgn", "no picture this session kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = TempDir();
    const std::string name = "session-20261224T000000.000Z-001.txt", copy = name + ".open-1.tgn";
    const fs::path state = dir / "state" / "malerik";
    const std::string open = c.open.empty() ? copy : c.open;
    std::string journal = before;
    journal.append("open ").append(open).append("\nwait 30\n").append(after);
    PlantJournal(dir, name, journal);
    c.plant(state, copy);
    pid_t p = Launch({"--resume"}, dir, kDummy);
    ASSERT_TRUE(Eventually([&] {
      return ReadText(Journals(dir).back()).find(journals::kResumedMark) != std::string::npos;
    })) << ReadText(dir / "stderr.txt");
    kill(p, SIGTERM);
    EXPECT_EQ(WaitExit(p, 5s), 0);
    const std::string err = ReadText(dir / "stderr.txt");
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_NE(err.find("passed over"), std::string::npos) << err;
    const RunResult resumed = RunScriptFile(Journals(dir).back());
    EXPECT_EQ(resumed.At(300, 300), 4) << "the stroke after the picture";
    EXPECT_EQ(CanvasCount(resumed, 4), 2) << "the two dots and nothing of another file";
    std::vector<std::string> notes;
    auto next = journals::FindResumable(state, notes);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->path, Journals(dir).back()) << "the new journal, not the old";
  }
}

// Two windows both closed with unsaved drawings: --sessions lists both, the last closed
// first; --resume takes that one, --resume=2 the other; the end names how to reach each.
TEST(Sessions, EachUnsavedSessionCanBeBroughtBack) {
  fs::path dir = TempDir();
  // B begun four seconds after A, and closed first.
  fs::path state = dir / "state" / "malerik";
  PlantJournal(dir, "session-20261224T100000.000Z-001.txt", PastTitle() + Click(100, 100),
               std::string(journals::kUnsavedMark) + "\n");
  PlantJournal(dir, "session-20261224T100004.000Z-001.txt", PastTitle() + Click(200, 200),
               std::string(journals::kUnsavedMark) + "\n");
  fs::last_write_time(state / "session-20261224T100004.000Z-001.txt",
                      fs::file_time_type::clock::now() - std::chrono::seconds(20));
  const std::string listing =
      Capture("cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_STATE_HOME='" +
              (dir / "state").string() + "' '" + MALERIK_BUILD_DIR + "/malerik' --sessions");
  const size_t first = listing.find("20261224T100000.000Z-001"),
               second = listing.find("20261224T100004.000Z-001");
  ASSERT_NE(first, std::string::npos) << listing;
  ASSERT_NE(second, std::string::npos) << listing;
  EXPECT_LT(first, second) << "the last changed first: " << listing;
  EXPECT_NE(listing.find("  1  begun"), std::string::npos) << listing;
  EXPECT_NE(listing.find("not saved"), std::string::npos) << listing;

  for (const auto& [args, taken] : {std::pair{std::vector<std::string>{"--resume=20261224T1000"}, ""},
                                    std::pair{std::vector<std::string>{"--resume"}, "100000"},
                                    std::pair{std::vector<std::string>{"--resume=2"}, "100004"}}) {
    fs::remove(dir / "stderr.txt");
    pid_t p = Launch(args, dir, kDummy);
    if (*taken == '\0') {
      EXPECT_EQ(WaitExit(p, 5s), 2) << "two sessions begin so";
      EXPECT_NE(ReadText(dir / "stderr.txt").find("more than one session"), std::string::npos);
      continue;
    }
    // The new journal names the one it took on.
    const std::string resuming = journals::kResumingMark + std::string("session-20261224T") + taken;
    ASSERT_TRUE(Eventually([&] {
      for (const fs::path& j : Journals(dir)) {
        const std::string text = ReadText(j);
        if (text.find(resuming) != std::string::npos &&
            text.find(journals::kResumedMark) != std::string::npos) {
          return true;
        }
      }
      return false;
    })) << args[0];
    kill(p, SIGTERM);
    EXPECT_EQ(WaitExit(p, 5s), 0);
    const std::string err = ReadText(dir / "stderr.txt");
    const std::string name = Journals(dir).back().filename().string();
    EXPECT_NE(err.find("malerik --resume=" + name.substr(8, name.size() - 12)), std::string::npos) << err;
  }
}

// A recording named with '#' and spaces keeps its pictures under names a script can hold, and
// replays to the session's end and status.
TEST(Sessions, ARecordingOfAnyNameReplays) {
  fs::path dir = TempDir();
  WriteBytes(dir / "hus.tgn", std::vector<uint8_t>(527092, 9));
  // (The picture opens once the title is left: a journal resumed leaves it.)
  PlantJournal(dir, "session-20261224T000000.000Z-001.txt", PastTitle() + "wait 30\n");
  pid_t p = Launch({"--resume", "--record", "tegning #2 .txt", "hus.tgn"}, dir, kDummy);
  ASSERT_TRUE(Eventually([&] {
    return ReadText(dir / "tegning #2 .txt").find("open ") != std::string::npos;
  })) << ReadText(dir / "stderr.txt");
  kill(p, SIGTERM);
  EXPECT_EQ(WaitExit(p, 5s), 0);
  const std::string rec = ReadText(dir / "tegning #2 .txt");
  EXPECT_NE(rec.find("open tegning__2_.txt.open-1.tgn"), std::string::npos) << rec;
  const RunResult replay = RunScriptFile(dir / "tegning #2 .txt");
  EXPECT_EQ(replay.exitCode, 0) << "ended as the session was: by a signal";
  EXPECT_EQ(CanvasCount(replay, 9), 626 * 421);
}

}  // namespace
