// When a window or the page takes a frame, shows it and lets a poll wait: a host's loop
// played against a clock that moves only as each case says.
#include "host/display/pacing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = Pacing::Clock;

// What a host does: at a poll it takes a frame that is due, shows a taken one and waits as
// long as Pacing says (input or a signal could end a wait early; here none does).
struct Host {
  Pacing pacing;
  Clock::time_point start = Clock::time_point{} + 1h, now = start;
  bool held = false;
  std::string log;

  void Note(const std::string& what) {
    log += std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now - start).count()) + " " +
           what + "\n";
  }
  // One poll of the program, taking `cost` of its time.
  void Poll(Clock::duration cost = 10us) {
    if (pacing.FrameDue(now, true)) {
      pacing.Taken();
      Note("take");
    }
    if (pacing.pending) {
      pacing.Shown(now);
      Note("show");
    }
    Clock::duration wait = pacing.PollWait(now, std::nullopt, held);
    if (wait > Clock::duration::zero()) {
      Note("wait " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(wait).count()));
      now += wait;
    }
    now += cost;
  }
  void Polls(int n) {
    for (int i = 0; i < n; ++i) Poll();
  }
  // The program draws.
  void Change() {
    if (pacing.ChangeTakesFrame(now)) {
      pacing.Taken();
      Note("take at a change");
    }
  }
};

// The host as it is once the window shows: its first frame shown a moment ago, its burst of
// polls at an end.
Host Settled() {
  Host h;
  h.Change();
  h.Polls(Pacing::kBurstPolls);
  h.log.clear();
  h.start = h.now;
  return h;
}

TEST(Pacing, FramesAndWaits) {
  struct Case {
    const char* name;
    void (*play)(Host&);
    const char* want;
  };
  const Case cases[] = {
      {"nothing happens: a poll waits as long as there is nothing to do", [](Host& h) { h.Poll(); },
       "0 wait 60000000\n"},
      // The frame shown a moment ago: what the input asked for is shown once the program has
      // drawn it and its burst of polls is over, not a frame's time after the last.
      {"input drawn at once",
       [](Host& h) {
         h.pacing.InputDelivered();
         h.Polls(3);
         h.Change();
         h.Polls(Pacing::kBurstPolls - 2);
         h.Change();
         h.Polls(2);
       },
       "250 take at a change\n250 show\n250 wait 60000000\n"},
      // Without input (a change of the program's own) the frame waits for its time.
      {"a change of its own waits for the frame's time",
       [](Host& h) {
         h.Change();
         h.Poll();
         h.Polls(Pacing::kDuePolls + 1);
       },
       "0 wait 16427\n17067 take\n17067 show\n17067 wait 60000000\n"},
      // A frame due is taken at the next change: a rubber band drawn again, not removed.
      {"a frame due is taken at the next change",
       [](Host& h) {
         h.now += 20ms;
         h.start = h.now;
         h.Change();
       },
       "0 take at a change\n"},
      {"or a little late when nothing changes",
       [](Host& h) {
         h.pacing.dirty = true;
         h.now += 20ms;
         h.start = h.now;
         h.Polls(Pacing::kDuePolls + 1);
       },
       "430 take\n430 show\n430 wait 60000000\n"},
      // A button held: the program's time goes on in bursts a short wait apart.
      {"a button held keeps the polls coming",
       [](Host& h) {
         h.held = true;
         h.Polls(Pacing::kHeldBurstPolls + 2);
       },
       "0 wait 20000\n26410 wait 20000\n"},
  };
  for (const Case& c : cases) {
    Host h = Settled();
    c.play(h);
    // Only the first lines that matter: a case says what it wants up to where it stops.
    EXPECT_EQ(h.log.substr(0, std::string(c.want).size()), c.want) << c.name << "\nthe host did:\n" << h.log;
  }
}

// Text as fast as on the PC: replacing the menu row (640 glyphs of the blank line, then a
// line of 80) takes about 0.2 s, whatever the machine, and a short run waits not at all.
TEST(Pacing, TextTakesThePcsTime) {
  Pacing p;
  Clock::time_point now = Clock::time_point{} + 1h;
  const Clock::time_point start = now;
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(p.GlyphDrawn(now).has_value()) << "glyph " << i;
  now += 1s;  // a new run
  for (int i = 0; i < 720; ++i) {
    if (auto until = p.GlyphDrawn(now)) now = *until;
    now += 1us;
  }
  const double took = std::chrono::duration<double>(now - start - 1s).count();
  EXPECT_GT(took, 0.19);
  EXPECT_LT(took, 0.21);
}

}  // namespace
