// The clipboard of a real X server, as other programs see it: xclip reads what the window
// copied and offers what it pastes.
#include <random>

#include "child.h"
#include "files/picture_format.h"
#include "host/sdl/window_support.h"

namespace {

class Clipboard : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!Have("xclip")) {
      if (std::getenv("CI")) FAIL() << "xclip is needed in CI";
      GTEST_SKIP() << "needs xclip";
    }
  }
  std::vector<uint8_t> CanvasSeen(const std::string& name) {
    x->Run("xdotool mousemove " + At(700, 470) + " sleep 0.4");  // the pointer off the Canvas
    std::vector<uint8_t> screen = Seen(name);
    std::vector<uint8_t> canvas;
    if (screen.size() != 640u * 480u) return canvas;
    for (int y = 37; y <= 457; ++y) {
      canvas.insert(canvas.end(), screen.begin() + y * 640 + 7, screen.begin() + y * 640 + 633);
    }
    return canvas;
  }
  std::string Title() { return x->Read("xdotool getwindowname " + id); }
  void Chord(const std::string& keys) { x->Run("xdotool key --window " + id + " " + keys + " sleep 0.6"); }

  std::string id;
};

std::vector<uint8_t> PngCanvas(const fs::path& png) {
  std::vector<uint8_t> canvas;
  std::string error;
  EXPECT_TRUE(ReadPngCanvas(png.string(), canvas, error)) << error;
  return canvas;
}

// Ctrl+Shift+C puts the Canvas on the clipboard as image/png with the targets the standard
// asks for; Ctrl+Shift+V takes a picture from it (a large one comes in pieces) as one undo
// step, and the recording, with the copy it kept, replays to the very screen.
TEST_F(Clipboard, CopyPasteUndoAndReplay) {
  Start({"--scale", "1", "--record", "rec.txt"});
  id = WindowId();
  ASSERT_FALSE(id.empty());
  std::this_thread::sleep_for(500ms);
  Measure(id);
  x->Run("xdotool mousemove " + At(300, 340) + " mousedown 1 sleep 0.1 mouseup 1 sleep 1");
  x->Run("xdotool mousemove " + At(100, 100) + " mousedown 1 sleep 0.1 mousemove " + At(200, 150) +
         " sleep 0.1 mousemove " + At(250, 300) + " sleep 0.1 mouseup 1 sleep 0.5");
  const std::vector<uint8_t> drawn = CanvasSeen("drawn");
  ASSERT_EQ(drawn.size(), kPictureWords);
  ASSERT_NE(std::count(drawn.begin(), drawn.end(), 4), 0) << "the drag drew nothing";

  Chord("ctrl+shift+v");
  EXPECT_NE(Title().find("udklipsholderen er tom"), std::string::npos) << Title();
  EXPECT_EQ(FirstDifference(CanvasSeen("nothing"), drawn, 626), "") << "a paste of nothing";

  Chord("ctrl+shift+c");
  EXPECT_NE(Title().find("kopieret"), std::string::npos) << Title();
  const std::string targets = x->Read("timeout 5 xclip -selection clipboard -t TARGETS -o");
  for (const char* t : {"TARGETS", "MULTIPLE", "TIMESTAMP", "image/png"}) {
    EXPECT_NE(targets.find(t), std::string::npos) << t << " in " << targets;
  }
  ASSERT_EQ(x->Run("timeout 5 xclip -selection clipboard -t image/png -o > " + (dir / "copied.png").string()),
            0);
  EXPECT_EQ(FirstDifference(PngCanvas(dir / "copied.png"), drawn, 626), "") << "the copied PNG";

  // A picture of a phone camera's size, 6000 x 4000 pixels, and larger than one request of
  // the X server: noise over its first 2000 x 1400, one colour beyond.
  std::mt19937 rng(26);
  std::vector<uint8_t> noise(size_t(6000) * 4000, 3);
  for (size_t y = 0; y < 1400; ++y) {
    for (size_t x = 0; x < 2000; ++x) noise[y * 6000 + x] = uint8_t(rng() & 15);
  }
  std::string error;
  ASSERT_TRUE(WritePalettePng((dir / "big.png").string(), noise.data(), 6000, 4000, error)) << error;
  ASSERT_GT(fs::file_size(dir / "big.png"), 1u << 20);
  ASSERT_EQ(x->Run("xclip -selection clipboard -t image/png -i " + (dir / "big.png").string()), 0);
  std::this_thread::sleep_for(300ms);
  Chord("ctrl+shift+v");
  std::this_thread::sleep_for(500ms);
  EXPECT_NE(Title().find("sat ind"), std::string::npos) << Title();
  const std::vector<uint8_t> pasted = CanvasSeen("pasted");
  EXPECT_EQ(FirstDifference(pasted, PngCanvas(dir / "big.png"), 626), "") << "the pasted picture";

  Chord("ctrl+z");
  const std::vector<uint8_t> undone = CanvasSeen("undone");
  EXPECT_EQ(FirstDifference(undone, drawn, 626), "") << "Ctrl+Z";

  // Nothing that is a picture: the title says so, the Canvas stays.
  x->Run("sh -c 'printf hej | xclip -selection clipboard -t text/plain'");
  std::this_thread::sleep_for(300ms);
  Chord("ctrl+shift+v");
  EXPECT_NE(Title().find("intet billede"), std::string::npos) << Title();
  EXPECT_EQ(FirstDifference(CanvasSeen("refused"), drawn, 626), "");

  Chord("ctrl+y");
  const std::vector<uint8_t> last = CanvasSeen("last");
  EXPECT_EQ(FirstDifference(last, pasted, 626), "") << "Ctrl+Y";
  std::this_thread::sleep_for(1200ms);
  kill(program, SIGTERM);
  EXPECT_EQ(Exit(), 0);
  const std::string rec = ReadText(dir / "rec.txt");
  ASSERT_NE(rec.find("open rec.txt.open-1.tgn"), std::string::npos) << rec;
  // To its very end: the session was ended by a signal, which ends the replay too.
  const RunResult replay = RunScriptFile(dir / "rec.txt");
  EXPECT_EQ(replay.exitCode, 0);
  std::vector<uint8_t> canvas;
  for (int y = 37; y <= 457; ++y) {
    canvas.insert(canvas.end(), replay.screen.begin() + y * 640 + 7, replay.screen.begin() + y * 640 + 633);
  }
  EXPECT_EQ(FirstDifference(canvas, last, 626), "") << "the recording replayed";
}

// Owners that never finish or go on sending after they were given up: a paste has one
// deadline, and the next paste from a good owner lands, every time.
TEST_F(Clipboard, APasteLandsWhateverAnEarlierOwnerDid) {
  if (std::system("/usr/bin/python3 -c 'import Xlib' 2>/dev/null") != 0) {
    if (std::getenv("CI")) FAIL() << "python3-xlib is needed in CI";
    GTEST_SKIP() << "needs python3-xlib";
  }
  Start({"--scale", "1"});
  id = WindowId();
  ASSERT_FALSE(id.empty());
  std::this_thread::sleep_for(500ms);
  Measure(id);
  x->Run("xdotool mousemove " + At(300, 340) + " mousedown 1 sleep 0.1 mouseup 1 sleep 1");
  std::vector<uint8_t> good(626 * 421);
  for (size_t i = 0; i < good.size(); ++i) good[i] = uint8_t((i / 626 + i % 626) / 30 % 16);
  std::string error;
  ASSERT_TRUE(WritePalettePng((dir / "good.png").string(), good.data(), 626, 421, error)) << error;
  const std::string owner =
      std::string("/usr/bin/python3 ") + MALERIK_SOURCE_DIR + "/tests/host/sdl/hostile_owner.py ";
  std::vector<pid_t> hostile;
  auto startOwner = [&](const char* mode) {
    pid_t p = fork();
    if (p == 0) {
      OrphanDiesWithParent();
      setenv("DISPLAY", x->Display().c_str(), 1);
      if (!freopen("/dev/null", "w", stdout)) _exit(127);
      execl("/usr/bin/python3", "python3",
            (std::string(MALERIK_SOURCE_DIR) + "/tests/host/sdl/hostile_owner.py").c_str(), mode, nullptr);
      _exit(127);
    }
    hostile.push_back(p);
    std::this_thread::sleep_for(800ms);
  };
  auto goodPaste = [&](const std::string& what) {
    ASSERT_EQ(x->Run("xclip -selection clipboard -t image/png -i " + (dir / "good.png").string()), 0);
    std::this_thread::sleep_for(300ms);
    Chord("ctrl+shift+v");
    std::this_thread::sleep_for(400ms);
    EXPECT_NE(Title().find("sat ind"), std::string::npos) << what << ": " << Title();
    EXPECT_EQ(FirstDifference(CanvasSeen(what), good, 626), "") << what;
    Chord("ctrl+z");
  };
  for (const char* mode : {"drip", "after"}) {
    SCOPED_TRACE(mode);
    startOwner(mode);
    Chord("ctrl+shift+v");  // asked of the misbehaving owner, and never finished
    std::this_thread::sleep_for(1s);
    for (int i = 0; i < 4; ++i) goodPaste(std::string(mode) + "-paste-" + std::to_string(i));
  }
  // One that drips alone: the paste ends at its deadline, and says so.
  startOwner("drip");
  Chord("ctrl+shift+v");
  std::this_thread::sleep_for(11s);
  EXPECT_NE(Title().find("svarede ikke"), std::string::npos) << Title();
  goodPaste("after-the-deadline");
  for (pid_t p : hostile) kill(p, SIGKILL), waitpid(p, nullptr, 0);
}

}  // namespace
