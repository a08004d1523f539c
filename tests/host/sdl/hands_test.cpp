// The window in a person's hands: clicks that reach an item in small moves and press a
// moment after the last, held as long as a hand holds them, at no fixed phase of the
// program's passes; a button held still; a crash right after a stroke.
#include <random>

#include "host/sdl/window_support.h"

namespace {

class Hands : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Start({"--scale", "1"});
    id = WindowId();
    ASSERT_FALSE(id.empty());
    std::this_thread::sleep_for(500ms);
    Measure(id);
  }

  // xdotool's words for a hand that reaches (sx, sy) in a few small moves, presses 0 to 40 ms
  // after the last and holds the button 80 to 150 ms.
  std::string Reach(int sx, int sy) {
    std::string s;
    for (int k = 4; k >= 1; --k) {
      s += "mousemove " + At(std::clamp(sx - 3 * k, 0, 639), std::clamp(sy + 2 * k, 0, 479)) + " sleep 0.01 ";
    }
    return s + "mousemove " + At(sx, sy) + " sleep " + Seconds(0, 40) + " ";
  }
  std::string Click(int sx, int sy) {
    return Reach(sx, sy) + "mousedown 1 sleep " + Seconds(80, 150) + " mouseup 1 ";
  }
  std::string Seconds(int loMs, int hiMs) {
    char s[16];
    std::snprintf(s, sizeof s, "%.3f", std::uniform_int_distribution<int>(loMs, hiMs)(random) / 1000.0);
    return s;
  }
  // Runs xdotool, then lets the row be redrawn (a menu line takes 0.2 s on the PC).
  void Hand(const std::string& words) { ASSERT_EQ(x->Run("xdotool " + words + "sleep 0.45"), 0); }

  std::vector<uint8_t> SeenAway(const std::string& name) {
    x->Run("xdotool mousemove " + At(620, 300) + " sleep 0.3");
    return Seen(name);
  }

  std::string id;
  std::mt19937 random{std::random_device{}()};
};

// A line of values reads the button to store a value and at once again to close: twenty
// choices of the line thickness, made by hand at any phase, are each stored, as the lines
// drawn after them show.
TEST_F(Hands, EveryChoiceOnALineOfValuesIsStored) {
  const unsigned seed = std::random_device{}();
  random.seed(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  Hand(Click(300, 340));
  // The straight line, then "(SætLF)", "(Linie type)": a menu that draws through.
  Hand(Click(at::main_line::kStreg, kRowY));
  Hand(Click(at::line::kLigeStreg, kRowY));
  Hand(Click(at::kMenu, kRowY));
  Hand(Click(at::main_line::kSaetLF, kRowY));
  Hand(Click(at::style_settings::kLinieType, kRowY));
  constexpr int kChoices = 20;
  for (int i = 0; i < kChoices; ++i) {
    Hand(Click(at::line_settings::kTykkelse, kRowY));
    Hand(Click(i % 2 ? at::thickness::kNormal : at::thickness::kFed, kRowY));
    const int y = 50 + 20 * i;
    Hand(Reach(100, y) + "mousedown 1 sleep 0.1 mousemove " + At(300, y) + " sleep 0.1 mouseup 1 ");
  }
  std::vector<uint8_t> seen = SeenAway("lines");
  ASSERT_EQ(seen.size(), 640u * 480u);
  std::string wrong;
  for (int i = 0; i < kChoices; ++i) {
    const int y = 50 + 20 * i;
    const bool thick = seen[size_t(y - 1) * 640 + 200] == 4 && seen[size_t(y + 1) * 640 + 200] == 4;
    const bool drawn = seen[size_t(y) * 640 + 200] == 4;
    if (!drawn || thick != (i % 2 == 0)) {
      wrong +=
          " line " + std::to_string(i) + (drawn ? (thick ? " is thick" : " is thin") : " is missing") + ";";
    }
  }
  EXPECT_EQ(wrong, "") << "choices lost; the window: " << KeepPng(dir / "lines.png", seen);
}

// The star spray held still for two seconds fills its whole star, as in a headless run.
TEST_F(Hands, AStarHeldStillFillsItsStar) {
  Hand(Click(300, 340));
  Hand(Click(at::main_line::kPixel, kRowY));
  Hand(Click(at::pixel::kStjerne, kRowY));
  Hand(Click(at::kMenu, kRowY));
  Hand(Reach(300, 200) + "mousedown 1 sleep 2 mouseup 1 ");
  std::vector<uint8_t> seen = SeenAway("star");
  ASSERT_EQ(seen.size(), 640u * 480u);
  RunResult headless =
      RunScript(PastTitle() + Item(at::main_line::kPixel) + Item(at::pixel::kStjerne) + Item(at::kMenu) +
                "move 300 200\nwait 5\npress left\nwait 2000\nrelease left\n" + "move 620 300\nwait 20\n");
  RunResult window;
  window.screen = seen;
  EXPECT_EQ(Grid(window, 285, 185, 315, 215), Grid(headless, 285, 185, 315, 215))
      << "the window: " << KeepPng(dir / "star.png", seen);
}

// A stroke is in the journal as soon as it is finished: killed outright a moment after the
// release, the session replays to the stroke. (A move after a long pause is written at once;
// the stroke follows it well within the second the journal may otherwise keep its lines.)
TEST_F(Hands, AStrokeOutlivesACrashRightAfterIt) {
  Hand(Click(300, 340));
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(x->Run("xdotool mousemove " + At(400, 300) + " sleep 0.05 " + Reach(100, 100) +
                   "mousedown 1 sleep 0.05 mousemove " + At(200, 150) + " sleep 0.05 mousemove " +
                   At(250, 100) + " sleep 0.05 mouseup 1 sleep 0.02"),
            0);
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  program = -1;
  fs::path journal;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir / "state" / "malerik", ec)) journal = e.path();
  ASSERT_FALSE(journal.empty());
  RunResult replay = RunScript(ReadText(journal) + "wait 100\n");
  EXPECT_EQ(replay.At(100, 100), 4) << "the stroke's start";
  EXPECT_EQ(replay.At(250, 100), 4) << "its end";
}

}  // namespace
