// The real program under the window's rules for input and time, on a clock of the test's
// own: the scheduler decides at which poll input reaches it, Pacing how long a poll waits,
// when a frame is taken and how long text takes. As in the window, what the window system
// sends is taken in while text waits, while a poll waits, and at a poll a millisecond after
// it was last looked for. A poll takes a few microseconds, or longer now and then on a busy
// machine, so that the poll that looks may be any poll of a pass. Input arrives at any
// moment, as a person's does; what it did is checked as the program left it.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "harness.h"
#include "host/display/frames.h"
#include "host/display/pacing.h"
#include "host/input/input_scheduler.h"
#include "host/session/deliver.h"
#include "host/undo/picture_history.h"
#include "platform/machine.h"
#include "shell/program.h"
#include "state/drawing_state.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class PacedWindow : public Host {
 public:
  Clock::time_point start = Clock::time_point{} + 1h, now = start;
  // Input as it arrives, in the test's time from the start.
  std::multimap<Clock::duration, InputEvent> arrivals;
  Clock::duration end = 60s;
  // Each frame shown: when, and the screen it showed.
  std::vector<std::pair<Clock::duration, std::vector<uint8_t>>> shown;

  bool OpenDisplay() override {
    pacing_.InputCame();
    return true;
  }
  void GlyphDrawn() override {
    if (auto until = pacing_.GlyphDrawn(now)) {
      now = std::max(now, *until);
      Arrive();
    }
  }
  void ScreenChanged() override {
    if (pacing_.ChangeTakesFrame(now)) Take();
  }
  void BeforePoll(PollKind kind) override {
    if (now - start >= end) throw ProgramEnd{3};
    if (now - lastLook_ >= 1ms) Arrive();
    for (const InputEvent& e : input_.Poll(kind)) {
      pacing_.InputDelivered();
      DeliverInput(*machine_, picture_, e);
    }
    picture_.AtPoll(kind, *machine_);
    if (pacing_.FrameDue(now, true)) Take();
    if (pacing_.pending) {
      pacing_.Shown(now);
      shown.emplace_back(now - start, frames_.Taken());
    }
    const bool held = (machine_->mouse.Buttons() & 7) != 0;
    Clock::duration wait = pacing_.PollWait(now, input_.WaitBound(), held);
    if (wait > Clock::duration::zero()) {
      // Input ends a wait early.
      Clock::time_point until = now + wait;
      if (!arrivals.empty()) until = std::min(until, start + arrivals.begin()->first);
      now = std::max(now, until);
      Arrive();
    }
    // What a poll itself takes: mostly little, now and then a moment of the machine's own.
    now += busy_ && std::uniform_int_distribution<int>(0, 9)(random_) == 0 ? 300us : 2us;
  }

  // A machine busy with other things now and then, as it pleases `seed`.
  void Busy(unsigned seed) {
    busy_ = true;
    random_.seed(seed);
  }

  // A hand's click on (x, y): the move, then the press a moment later, held `hold`.
  void Click(Clock::duration at, int x, int y, Clock::duration hold = 100ms) {
    arrivals.emplace(at, InputEvent::MoveTo(x, y));
    arrivals.emplace(at + 20ms, InputEvent::Button(true, 0, x, y));
    arrivals.emplace(at + 20ms + hold, InputEvent::Button(false, 0, x, y));
  }

 private:
  void Arrive() {
    lastLook_ = now;
    while (!arrivals.empty() && start + arrivals.begin()->first <= now) {
      input_.Push(arrivals.begin()->second);
      pacing_.InputCame();
      arrivals.erase(arrivals.begin());
    }
  }
  void Take() {
    frames_.Take(*machine_);
    pacing_.Taken();
  }

  Clock::time_point lastLook_{};
  bool busy_ = false;
  std::mt19937 random_;
  InputScheduler input_{[this] { return now; }};
  Pacing pacing_;
  PictureHistory picture_;
  Frames frames_;
};

struct Ran {
  int code;
  std::vector<uint8_t> screen;
  DrawingStateRecord state;
};

Ran RunPaced(PacedWindow& host) {
  Machine machine(host);
  const fs::path work = TempDir();
  machine.dos.MapDrive('C', work);
  machine.dos.MapDrive('D', fs::path(MALERIK_BUILD_DIR) / "data");
  machine.dos.SetPrinterPath(work / "lpt1.txt");
  Ran r;
  r.code = RunMalerik();
  r.screen.assign(machine.graphics.Pixels(), machine.graphics.Pixels() + 640 * 480);
  r.state = DrawingState;
  return r;
}

// Leaves the title and opens the line of thicknesses under "(SætLF)", "(Linie type)".
Clock::duration ToThicknesses(PacedWindow& w) {
  w.arrivals.emplace(100ms, InputEvent::Key({13}));
  w.Click(1s, at::main_line::kSaetLF, kRowY);
  w.Click(2s, at::style_settings::kLinieType, kRowY);
  w.Click(3s, at::line_settings::kTykkelse, kRowY);
  return 4s;
}

// A press on a value is stored wherever in the line's pass it comes: the line reads the
// button to store and at once again to close, and a press never comes between the two.
// Where a press meets the program depends on what came before it (each move the hand makes
// wakes the program at another poll) and on when: both are varied.
TEST(PacedProgram, APressOnALineOfValuesIsStoredAtEveryPhase) {
  std::string lost;
  for (int moves = 0; moves < 8; ++moves) {
    for (int k = 0; k < 10; ++k) {
      PacedWindow w;
      w.Busy(unsigned(10 * moves + k));
      const Clock::duration open = ToThicknesses(w);
      // The hand reaches (Fed) in a few small moves, then presses.
      for (int m = 0; m < moves; ++m) {
        w.arrivals.emplace(open + 30ms * m, InputEvent::MoveTo(at::thickness::kFed - moves + m, kRowY));
      }
      w.Click(open + 30ms * moves + std::chrono::microseconds(170 * k), at::thickness::kFed, kRowY);
      w.end = open + 2s;
      const Ran r = RunPaced(w);
      if (r.state.LineThickness != 3) {
        lost.append(" ").append(std::to_string(moves)).append(" moves and ");
        lost.append(std::to_string(170 * k)).append(" us;");
      }
    }
  }
  EXPECT_EQ(lost, "") << "presses on (Fed) that closed the line without storing it";
}

// Held still, the star spray goes on spraying: after two seconds its whole star is there, as
// in a headless run that holds it for as many polls as the PC would make.
TEST(PacedProgram, AStarHeldStillFillsItsStar) {
  PacedWindow w;
  w.arrivals.emplace(100ms, InputEvent::Key({13}));
  w.Click(1s, at::main_line::kPixel, kRowY);
  w.Click(2s, at::pixel::kStjerne, kRowY);
  w.Click(3s, at::kMenu, kRowY);
  w.Click(4s, 300, 200, 2s);
  w.end = 7s;
  const Ran r = RunPaced(w);
  RunResult headless =
      RunScript(PastTitle() + Item(at::main_line::kPixel) + Item(at::pixel::kStjerne) + Item(at::kMenu) +
                "move 300 200\nwait 5\npress left\nwait 2000\nrelease left\n" + "wait 20\n");
  RunResult window;
  window.screen = r.screen;
  EXPECT_EQ(Grid(window, 285, 185, 315, 215), Grid(headless, 285, 185, 315, 215));
}

// What a press asks for is on the screen within a few milliseconds (the PC itself took two
// readouts of the pointer, some 3.5 ms, to get from a press to the tool), however
// recently the last frame was shown.
TEST(PacedProgram, InkIsShownAtOnce) {
  PacedWindow w;
  w.arrivals.emplace(100ms, InputEvent::Key({13}));
  // The pointer moved just before each press, so that a frame was shown a moment ago.
  struct Dot {
    Clock::duration at;
    int x, y;
  };
  const Dot dots[] = {{1s, 100, 100}, {1500ms, 200, 120}, {2s + 3ms, 300, 140}, {2500ms + 11ms, 400, 160}};
  for (const Dot& d : dots) {
    w.arrivals.emplace(d.at - 5ms, InputEvent::MoveTo(d.x - 1, d.y));
    w.Click(d.at, d.x, d.y, 80ms);
  }
  w.end = 3500ms;
  const Ran r = RunPaced(w);
  for (const Dot& d : dots) {
    const Clock::duration press = d.at + 20ms;
    Clock::duration inked = Clock::duration::max();
    for (const auto& [when, screen] : w.shown) {
      if (when >= press && screen[size_t(d.y) * 640 + size_t(d.x)] == 4) {
        inked = when;
        break;
      }
    }
    ASSERT_NE(inked, Clock::duration::max()) << "the dot at " << d.x << " never shown";
    EXPECT_LE(inked - press, 5ms) << "the dot at " << d.x << " shown "
                                  << std::chrono::duration<double, std::milli>(inked - press).count()
                                  << " ms after its press";
  }
  EXPECT_EQ(r.screen[100 * 640 + 100], 4);
}

}  // namespace
