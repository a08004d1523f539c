// Window sessions as the journal keeps them, run by the real program with SDL's dummy video
// driver (no window system needed): journals of sessions started together, --resume after
// "(Slut)", a full state directory, what is said at the end, and print commands that hang.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "harness.h"
#include "host/session/journal.h"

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
               Item(20) + "wait 5\n" + journals::kEndedMark + "\n");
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
  const std::string print = QuickPrint(Picture() + Item(560));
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
  const std::string print = QuickPrint(Picture() + Item(560));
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

}  // namespace
