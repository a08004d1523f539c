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
  EXPECT_EQ(made.gif.palette.size(), 48u);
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

}  // namespace
