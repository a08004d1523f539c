#include "host/scripts/timelapse.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "files/picture_format.h"
#include "harness.h"
#include "host/pictures/gif_reader.h"
#include "shell/random_session.h"

namespace {

// The Canvas of a screen of 640 x 480.
std::vector<uint8_t> CanvasOfScreen(const std::vector<uint8_t>& screen) {
  std::vector<uint8_t> canvas;
  for (int y = 37; y <= 457; ++y) {
    canvas.insert(canvas.end(), screen.begin() + y * 640 + 7, screen.begin() + y * 640 + 633);
  }
  return canvas;
}

struct Made {
  bool ok = false;
  std::string error;
  std::vector<std::string> notes;
  ShownGif gif;
};

Made Timelapse(const fs::path& script, const fs::path& pictures, int seconds = 10, int fps = 10) {
  TimelapseOptions o;
  o.seconds = seconds;
  o.fps = fps;
  o.dataDir = fs::path(MALERIK_BUILD_DIR) / "data";
  o.pictures = pictures;
  Made made;
  o.note = [&made](const std::string& n) { made.notes.push_back(n); };
  std::vector<uint8_t> bytes;
  GifSink sink(fps, [&bytes](const uint8_t* b, size_t n) {
    bytes.insert(bytes.end(), b, b + n);
    return true;
  });
  made.ok = MakeTimelapse(script, o, sink, made.error);
  if (made.ok) made.gif = ReadGif(bytes);
  return made;
}

int Colour(const ShownGif::Frame& f, int x, int y) { return f.screen[size_t(y) * 626 + size_t(x)]; }
bool Has(const ShownGif::Frame& f, uint8_t c) {
  return std::find(f.screen.begin(), f.screen.end(), c) != f.screen.end();
}

// A known drawing: three red dots, then a blue bar. The time-lapse starts at the empty
// Canvas, shows the dots before the bar, and ends on the very Canvas of a headless run, held;
// its dump line writes nothing.
TEST(Timelapse, ShowsTheDrawingInOrderAndEndsOnItsCanvas) {
  fs::path dir = TempDir();
  const fs::path dump = dir / "never.dump";
  const std::string script = Picture() + "dump " + dump.string() + "\nwait 20\n";
  std::ofstream(dir / "session.txt") << script;
  RunResult run = RunScript(script);
  ASSERT_TRUE(fs::remove(dump));

  Made made = Timelapse(dir / "session.txt", dir);
  ASSERT_TRUE(made.ok) << made.error;
  ASSERT_EQ(made.gif.error, "");
  const auto& frames = made.gif.frames;
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(made.gif.palette.size(), 96u);
  EXPECT_EQ(std::count(frames[0].screen.begin(), frames[0].screen.end(), 0), 626 * 421)
      << "the first frame is the empty Canvas";
  EXPECT_EQ(FirstDifference(frames.back().screen, CanvasOfScreen(run.screen), 626), "");
  EXPECT_EQ(frames.back().delay, GifSink::kHoldHundredths);
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_NE(FirstDifference(frames[i].screen, frames[i - 1].screen, 626), "")
        << "frame " << i << " shows nothing new";
  }
  size_t firstDot = frames.size(), firstBar = frames.size();
  for (size_t i = 0; i < frames.size(); ++i) {
    if (firstDot == frames.size() && Colour(frames[i], 0, 0) == 4) firstDot = i;
    if (firstBar == frames.size() && Has(frames[i], 1)) firstBar = i;
  }
  EXPECT_LT(firstDot, firstBar);
  ASSERT_LT(firstBar, frames.size());
  EXPECT_EQ(Colour(frames[firstBar], 625, 420), 4) << "every dot is drawn before the bar";
  EXPECT_FALSE(fs::exists(dump));
  fs::remove_all(dir);
}

// The pictures a session loads come from the folder given, and what it saves stays out of it.
TEST(Timelapse, LoadsFromCopiesAndSavesNowhere) {
  fs::path dir = TempDir();
  fs::path pictures = dir / "pictures";
  fs::create_directories(pictures);
  RunOptions o;
  o.workDir = pictures;
  RunScript(Save(Picture(), "hus", o), o);
  const auto before = ReadBytes(pictures / "hus.tgn");
  ASSERT_EQ(before.size(), kPictureBytes);
  const std::string script = Save(PastTitle() + Load("hus") + Click(300, 300), "kat", o);
  std::ofstream(dir / "session.txt") << script;
  RunResult run = RunScript(script, o);
  ASSERT_TRUE(fs::exists(pictures / "kat.tgn"));
  fs::remove(pictures / "kat.tgn");

  Made made = Timelapse(dir / "session.txt", pictures);
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(FirstDifference(made.gif.frames.back().screen, CanvasOfScreen(run.screen), 626), "");
  EXPECT_TRUE(Has(made.gif.frames.back(), 1)) << "the loaded picture's bar";
  EXPECT_FALSE(fs::exists(pictures / "kat.tgn"));
  EXPECT_EQ(ReadBytes(pictures / "hus.tgn"), before);
  fs::remove_all(dir);
}

// A journal cut off by a crash still gives its time-lapse, up to the whole line before, and
// says so; a bad line is an error that names it.
TEST(Timelapse, CutLastLineAndBadLine) {
  fs::path dir = TempDir();
  const std::string script = Picture();
  RunResult run = RunScript(script);
  std::ofstream(dir / "cut.txt") << script << "move 3";
  Made cut = Timelapse(dir / "cut.txt", dir);
  ASSERT_TRUE(cut.ok) << cut.error;
  EXPECT_EQ(FirstDifference(cut.gif.frames.back().screen, CanvasOfScreen(run.screen), 626), "");
  ASSERT_EQ(cut.notes.size(), 1u);
  EXPECT_NE(cut.notes[0].find("cut.txt:"), std::string::npos) << cut.notes[0];
  EXPECT_NE(cut.notes[0].find("the last line was cut off"), std::string::npos) << cut.notes[0];

  std::ofstream(dir / "bad.txt") << PastTitle() << "wait 5\nmove here\n" << script;
  Made bad = Timelapse(dir / "bad.txt", dir);
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("bad.txt:4:"), std::string::npos) << bad.error;
  fs::remove_all(dir);
}

struct Child {
  int status = -1;
  long maxKb = 0;
};

// Runs a command line through the shell, with its peak resident memory as GNU time tells it
// (a child of the test would count the test's pages as its own until it starts the program).
Child Measure(const fs::path& dir, const std::string& command) {
  Child c;
  const int rc =
      std::system(("cd '" + dir.string() + "' && /usr/bin/time -f %M -o peak.txt " + command).c_str());
  c.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  // (Its last line: a line before it says when the status was not 0.)
  std::ifstream told(dir / "peak.txt");
  for (std::string line; std::getline(told, line);) c.maxKb = std::atol(line.c_str());
  return c;
}

// A long session: no more frames than its seconds and rate allow, and no more memory than a
// headless run of it takes, beside the frames it keeps.
TEST(Timelapse, AMillionEventsStayUnderTheFrameLimitAndTheMemoryOfAHeadlessRun) {
  if (access("/usr/bin/time", X_OK) != 0) {
    if (std::getenv("CI")) FAIL() << "GNU time (/usr/bin/time) is needed in CI";
    GTEST_SKIP() << "needs GNU time";
  }
  const char* env = std::getenv("MALERIK_RANDOM_EVENTS");
  const long events = env ? std::atol(env) : 1000000;
  fs::path dir = TempDir();
  const fs::path script = dir / "session.txt";
  {
    RunOptions o;
    o.workDir = dir / "c";
    fs::create_directories(o.workDir);
    o.printer = "/dev/null";
    setenv("MALERIK_RANDOM_SCRIPT", script.c_str(), 1);
    auto session = std::make_shared<random_session::RandomSession>(20261224u, events, o.workDir);
    unsetenv("MALERIK_RANDOM_SCRIPT");
    RunLines([session] { return session->Next(); }, o);
  }
  const std::string in = std::string("'") + MALERIK_BUILD_DIR;
  Child headless = Measure(dir, in + "/malerik' --headless --script session.txt >/dev/null 2>&1");
  EXPECT_EQ(headless.status, 0);
  Child lapse = Measure(dir, in + "/malerik-convert' session.txt drawing.gif 2>err.txt");
  ASSERT_EQ(lapse.status, 0) << ReadText(dir / "err.txt");
  ShownGif gif = ReadGif(ReadBytes(dir / "drawing.gif"));
  ASSERT_EQ(gif.error, "");
  EXPECT_GE(gif.frames.size(), 50u);
  EXPECT_LE(gif.frames.size(), 10u * 10u + 2u);
  int total = 0;
  for (const auto& f : gif.frames) total += f.delay;
  EXPECT_NEAR(total - GifSink::kHoldHundredths, 1000, 10) << "about ten seconds";
  RecordProperty("headless_kb", int(headless.maxKb));
  RecordProperty("timelapse_kb", int(lapse.maxKb));
  // Beside the run: the frames kept (the one shown, the next, the last looked at).
#if !defined(__SANITIZE_ADDRESS__)
  // (AddressSanitizer keeps freed memory in quarantine, so the figures mean nothing there.)
  const long frameKb = 3 * long(kPictureWords) / 1024;
  EXPECT_LE(lapse.maxKb, headless.maxKb + frameKb + 1024) << "headless " << headless.maxKb << " kB";
#endif
  fs::remove_all(dir);
}

}  // namespace

namespace {

struct Ran {
  int status;
  std::string err;
};

Ran Convert(const fs::path& dir, const std::string& args) {
  const std::string command =
      "cd '" + dir.string() + "' && '" + MALERIK_BUILD_DIR + "/malerik-convert' " + args + " 2>err.txt";
  const int rc = std::system(command.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadText(dir / "err.txt")};
}

// As a user calls it: from standard input, PNG frames at a steady rate for a video tool
// (never over a frame already there), and usage errors that say what is wrong.
TEST(Timelapse, CommandLine) {
  fs::path dir = TempDir();
  std::ofstream(dir / "session.txt") << Picture();
  Ran piped = Convert(dir, "- piped.gif < session.txt");
  ASSERT_EQ(piped.status, 0) << piped.err;
  ShownGif gif = ReadGif(ReadBytes(dir / "piped.gif"));
  ASSERT_EQ(gif.error, "");
  RunResult run = RunScript(Picture());
  EXPECT_EQ(FirstDifference(gif.frames.back().screen, CanvasOfScreen(run.screen), 626), "");

  Ran frames = Convert(dir, "session.txt --frames out --seconds 2 --fps 5");
  ASSERT_EQ(frames.status, 0) << frames.err;
  int made = 0;
  for (const auto& e : fs::directory_iterator(dir / "out")) made += e.path().extension() == ".png";
  EXPECT_GE(made, 3);
  EXPECT_LE(made, 2 * 5 + 2);
  EXPECT_TRUE(fs::exists(dir / "out/frame-00001.png"));
  const auto first = ReadBytes(dir / "out/frame-00001.png");
  Ran again = Convert(dir, "session.txt --frames out");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("frame-00001.png"), std::string::npos) << again.err;
  EXPECT_EQ(ReadBytes(dir / "out/frame-00001.png"), first);

  Ran full = Convert(dir, "session.txt /dev/full/x.gif");
  EXPECT_EQ(full.status, 1);

  struct Bad {
    const char* args;
    const char* says;
  };
  for (const Bad& b :
       {Bad{"session.txt a.gif --seconds 0", "--seconds"}, Bad{"session.txt a.gif --fps 51", "--fps"},
        Bad{"session.txt a.gif --frames out", "--frames takes the place of the OUTPUT"},
        Bad{"a.tgn a.png --fps 5", "--seconds and --fps go with a time-lapse"},
        Bad{"--frames out", "give the SESSION"}}) {
    Ran r = Convert(dir, b.args);
    EXPECT_EQ(r.status, 2) << b.args;
    EXPECT_NE(r.err.find(b.says), std::string::npos) << b.args << ": " << r.err;
  }
  Ran missing = Convert(dir, "nothing.txt a.gif");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nothing.txt"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(dir / "a.gif"));
  fs::remove_all(dir);
}

// What a session from elsewhere may do to the user's files: nothing. Its `open` lines reach
// only the copies kept beside it (not a path elsewhere, not a planted link), its saves go
// nowhere on any drive, and its output is never its own input.
TEST(Timelapse, ASessionFromElsewhereReadsAndWritesNothingOfTheUsers) {
  fs::path dir = TempDir();
  fs::path data = dir / "data";
  fs::create_directories(data);
  fs::copy(fs::path(MALERIK_BUILD_DIR) / "data" / "grafik", data / "grafik", fs::copy_options::recursive);
  fs::create_directories(dir / "private");
  WriteBytes(dir / "private" / "secret.tgn", std::vector<uint8_t>(kPictureBytes, 12));
  fs::create_directories(dir / "s");
  fs::create_symlink(dir / "private" / "secret.tgn", dir / "s" / "session.txt.open-1.tgn");
  const std::string opens =
      PastTitle() + "wait 30\nopen " + (dir / "private" / "secret.tgn").string() +
      "\nwait 30\nopen ../private/secret.tgn\nwait 30\nopen session.txt.open-1.tgn\nwait 30\n" +
      Click(300, 300);
  // (The saves found where their clicks land in the same session without its opens, which
  // take no poll.)
  const std::string plain = PastTitle() + "wait 30\nwait 30\nwait 30\nwait 30\n" + Click(300, 300);
  const std::string session = opens + Save(Save(plain, "D:LEAK"), "LEAK").substr(plain.size());
  std::ofstream(dir / "s" / "session.txt") << session;
  {
    // Run headless it does save, there and on D:.
    RunOptions saving;
    saving.workDir = dir / "c";
    saving.dataDir = dir / "d";
    fs::create_directories(saving.workDir);
    fs::copy(data, saving.dataDir, fs::copy_options::recursive);
    RunScript(Save(Save(plain, "D:LEAK"), "LEAK"), saving);
    ASSERT_TRUE(fs::exists(saving.dataDir / "LEAK.tgn"));
    ASSERT_TRUE(fs::exists(saving.workDir / "LEAK.tgn"));
  }
  TimelapseOptions o;
  o.dataDir = data;
  o.pictures = dir / "s";
  std::vector<std::string> notes;
  o.note = [&](const std::string& n) { notes.push_back(n); };
  std::vector<uint8_t> bytes;
  GifSink sink(10, [&](const uint8_t* b, size_t n) {
    bytes.insert(bytes.end(), b, b + n);
    return true;
  });
  std::string error;
  ASSERT_TRUE(MakeTimelapse(dir / "s" / "session.txt", o, sink, error)) << error;
  const ShownGif gif = ReadGif(bytes);
  ASSERT_EQ(gif.error, "");
  for (const auto& f : gif.frames) EXPECT_FALSE(Has(f, 12)) << "a frame shows the private picture";
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_NE(notes[0].find("no picture this session kept"), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find("no picture this session kept"), std::string::npos) << notes[1];
  EXPECT_NE(notes[2].find("is a link"), std::string::npos) << notes[2];
  for (const fs::path& where : {data, data / "grafik", dir / "s"}) {
    for (const auto& e : fs::directory_iterator(where)) {
      EXPECT_EQ(e.path().filename().string().find("LEAK"), std::string::npos) << e.path();
      EXPECT_EQ(e.path().filename().string().find("lpt1"), std::string::npos) << e.path();
    }
  }
  Ran self =
      Convert(dir / "s", "./session.txt session.txt.gif && ln -sf session.txt again.gif && '" +
                             std::string(MALERIK_BUILD_DIR) + "/malerik-convert' session.txt again.gif");
  EXPECT_EQ(self.status, 2) << self.err;
  EXPECT_NE(self.err.find("the same file"), std::string::npos) << self.err;
  EXPECT_EQ(ReadText(dir / "s" / "session.txt"), session);
}

// Sessions that come through a pipe, endless ones, idle ones and interrupted ones: read
// once, bounded, quick, and nothing left behind.
TEST(Timelapse, ReadOnceBoundedAndCleanWhenStopped) {
  fs::path dir = TempDir();
  std::ofstream(dir / "session.txt") << Picture();
  const RunResult run = RunScript(Picture());
  const fs::path tmp = dir / "tmp";
  fs::create_directories(tmp);
  const std::string env = "env TMPDIR='" + tmp.string() + "' ";
  const std::string conv = env + "'" + std::string(MALERIK_BUILD_DIR) + "/malerik-convert' ";
  for (const char* through : {"fifo", "<(cat session.txt)"}) {
    SCOPED_TRACE(through);
    fs::remove(dir / "once.gif");
    const std::string cmd = std::string(through) == "fifo"
                                ? "rm -f f; mkfifo f; cat session.txt >f & " + conv + "f once.gif"
                                : conv + through + " once.gif";
    const int rc =
        std::system(("cd '" + dir.string() + "' && timeout 60 bash -c \"" + cmd + "\" 2>err.txt").c_str());
    ASSERT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 0) << ReadText(dir / "err.txt");
    const ShownGif gif = ReadGif(ReadBytes(dir / "once.gif"));
    ASSERT_EQ(gif.error, "");
    EXPECT_GE(gif.frames.size(), 3u);
    EXPECT_EQ(FirstDifference(gif.frames.back().screen, CanvasOfScreen(run.screen), 626), "");
  }
  // Endless standard input without a line end: refused at the line limit.
  Ran endless = Convert(dir, "- endless.gif < /dev/zero");
  EXPECT_EQ(endless.status, 1);
  EXPECT_NE(endless.err.find("is longer than 65536 bytes"), std::string::npos) << endless.err;
  // Idle for a very long time: quick, since nothing changes meanwhile.
  std::ofstream(dir / "idle.txt") << Picture() << "wait 1000000000000\n" << Click(300, 300);
  const int rc = std::system(
      ("cd '" + dir.string() + "' && timeout 60 " + conv + "idle.txt idle.gif 2>err.txt").c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 0) << ReadText(dir / "err.txt");
  const ShownGif idle = ReadGif(ReadBytes(dir / "idle.gif"));
  ASSERT_FALSE(idle.frames.empty());
  EXPECT_EQ(Colour(idle.frames.back(), 300 - 7, 300 - 37), 1) << "the little bar drawn after the wait";

  // Stopped halfway by each signal: the earlier output is as it was, and nothing is left.
  std::ofstream(dir / "long.txt") << Picture() << "wait 1000\n" << std::string(40000, '\n') << Picture();
  const auto before = ReadBytes(dir / "idle.gif");
  for (const char* sig : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(sig);
    // A session read through a pipe that never ends, so that the signal meets it mid-way.
    // (The id of a pipeline started in the background is its last command's: the converter's.)
    std::ofstream(dir / "stop.sh") << "cd '" << dir.string() << "'\n(cat long.txt; sleep 5) | " << conv
                                   << "- idle.gif 2>err.txt &\np=$!\nsleep 1\nkill -" << sig
                                   << " $p\nwait $p\n";
    const int stopped = std::system(("timeout 60 bash '" + (dir / "stop.sh").string() + "'").c_str());
    EXPECT_NE(stopped, 0) << "a converter stopped by a signal says so";
    EXPECT_EQ(ReadBytes(dir / "idle.gif"), before);
    size_t left = 0;
    for (const auto& e : fs::directory_iterator(tmp)) left += !e.path().empty();
    for (const auto& e : fs::directory_iterator(dir)) left += e.path().filename().string()[0] == '.';
    EXPECT_EQ(left, 0u) << "a temporary left behind";
  }
}

// What counts as the drawing is what stays on the Canvas: a long rubber-band drag is one
// change, and the frames go to the stroke that follows it.
// A rectangle dragged about, then a freehand stroke.
std::string BandThenStroke() {
  std::string s = PastTitle() + Item(at::main_line::kRektangel) + Item(at::rectangle::kNormal) +
                  Item(at::kMenu) + "move 50 50\nwait 5\npress left\n";
  for (int i = 0; i < 2000; ++i) {
    s += "move " + std::to_string(60 + i % 200) + " " + std::to_string(60 + i % 100) + "\nwait 1\n";
  }
  s += "release left\nwait 20\n" + Item(at::main_line::kStreg) + Item(at::line::kFrihaand) + Item(at::kMenu) +
       "move 100 300\nwait 5\npress left\n";
  for (int i = 0; i < 2000; ++i) s += "move " + std::to_string(100 + i / 4) + " 300\nwait 1\n";
  s += "release left\nwait 20\n";
  return s;
}

TEST(Timelapse, ARubberBandIsNoDrawing) {
  fs::path dir = TempDir();
  const std::string s = BandThenStroke();
  std::ofstream(dir / "session.txt") << s;
  Made made = Timelapse(dir / "session.txt", dir);
  ASSERT_TRUE(made.ok) << made.error;
  const RunResult run = RunScript(s);
  ASSERT_EQ(run.At(150, 300), 4);
  size_t stroke = 0;
  for (const auto& f : made.gif.frames) stroke += Colour(f, 110 - 7, 300 - 37) == 4;
  EXPECT_GE(stroke, made.gif.frames.size() * 3 / 4) << "of " << made.gif.frames.size() << " frames";
}

// The first pass keeps where the Canvas changed in a temporary file; where that cannot be
// written (a full temporary folder) the second pass compares again, to the same frames.
TEST(Timelapse, AFullTemporaryFolderGivesTheSameFrames) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small filesystem";
  fs::path dir = TempDir(), full = dir / "full";
  fs::create_directories(full);
  if (std::system(("mount -t tmpfs -o size=256k tmpfs " + full.string() + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "cannot mount tmpfs here";
  }
  // (dd ends when the disk is full, and so fails.)
  const int filled =
      std::system(("dd if=/dev/zero of=" + (full / "fill").string() + " bs=4k 2>/dev/null").c_str());
  (void)filled;
  std::ofstream(dir / "session.txt") << BandThenStroke();
  const Made kept = Timelapse(dir / "session.txt", dir);
  const char* tmp = std::getenv("TMPDIR");
  const std::string before = tmp ? tmp : "";
  setenv("TMPDIR", full.c_str(), 1);
  const Made compared = Timelapse(dir / "session.txt", dir);
  if (before.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", before.c_str(), 1);
  }
  EXPECT_EQ(std::system(("umount " + full.string()).c_str()), 0);
  ASSERT_TRUE(kept.ok) << kept.error;
  ASSERT_TRUE(compared.ok) << compared.error;
  ASSERT_EQ(kept.gif.frames.size(), compared.gif.frames.size());
  EXPECT_GT(kept.gif.frames.size(), 20u);
  for (size_t i = 0; i < kept.gif.frames.size(); ++i) {
    EXPECT_EQ(FirstDifference(kept.gif.frames[i].screen, compared.gif.frames[i].screen), "") << "frame " << i;
    EXPECT_EQ(kept.gif.frames[i].delay, compared.gif.frames[i].delay) << "frame " << i;
  }
}

}  // namespace
