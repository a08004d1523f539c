// When a window or the page takes a frame of the screen, how long a poll may wait for input,
// and how text output is paced: one set of rules for every host that shows the screen. The
// hosts draw and wait; the time is handed in.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

class Pacing {
 public:
  using Clock = std::chrono::steady_clock;

  // A poll waits for input (this long at most; input ends the wait at once, a signal too;
  // the hosts bound it by what they have to do at a time of their own). After input
  // reaches the program, this many polls go by without waiting: the program's loops count
  // polls to see a press and act on it (a dozen or so), and then wait for the next input
  // like everyone else, so that a drag costs a wake-up an event, not one a millisecond.
  static constexpr Clock::duration kIdleWait = std::chrono::seconds(60);
  static constexpr int kBurstPolls = 24;
  // While a button is held the program's time goes on as on the PC, whether the hand moves or
  // not: what a tool does held still (the star spray fills its star) takes polls. They come
  // in bursts a short wait apart, some thirty thousand a second, so that a held button costs
  // little: the wait is longer than a mouse's time between two moves, so that a drag wakes
  // the program for its moves alone. Only with nothing held does a poll wait for input alone.
  static constexpr Clock::duration kHeldWait = std::chrono::milliseconds(20);
  static constexpr int kHeldBurstPolls = 640;
  // A frame that falls due is taken at the next change of the screen, in the middle of the
  // program's drawing and removing a figure, so that a rubber band is seen; a screen that
  // stays as it is (the program waits for input) is taken after this many polls, or at the
  // latest this much later.
  static constexpr int kDuePolls = 64;
  static constexpr Clock::duration kLate = std::chrono::milliseconds(4);
  // Text output as fast as on the original PC: replacing the menu row (mlBlank, 640 glyphs,
  // then a line of up to 80) takes about 0.2 s. Text drawn soon after the last is one run,
  // paced as a whole, so that a wait that ended late is made up by the next.
  static constexpr Clock::duration kGlyphTime = std::chrono::microseconds(280);
  static constexpr Clock::duration kPaceChunk = std::chrono::milliseconds(4);
  static constexpr Clock::duration kNewRun = std::chrono::milliseconds(20);

  Clock::duration frameInterval = std::chrono::microseconds(16667);
  // The screen changed since the last frame was taken (dirty); a frame taken waits to be
  // shown (pending).
  bool dirty = true;
  bool pending = false;
  Clock::time_point lastShow{};

  // Input reached the host: polls come quickly for a while.
  void InputCame() { burst_ = std::max(burst_, kBurstPolls); }
  // Input reached the program: as InputCame, and what the program draws for it is shown as
  // soon as it has done so, without waiting for the next frame's time.
  void InputDelivered() {
    InputCame();
    inkDue_ = true;
  }

  // The screen changed: true when its frame is to be taken now, the first change after a
  // frame fell due. (The host shows it at its next poll, never inside a drawing call.)
  bool ChangeTakesFrame(Clock::time_point now) {
    dirty = true;
    return !pending && (dueNow_ || now - lastShow >= frameInterval);
  }
  // At a poll, or between paced glyphs: whether the changed screen's frame is to be taken.
  bool FrameDue(Clock::time_point now, bool atPoll) {
    if (pending || !dirty || (!dueNow_ && now - lastShow < frameInterval)) return false;
    if (!atPoll) return true;
    return ++duePolls_ >= kDuePolls || (!dueNow_ && now - lastShow >= frameInterval + kLate);
  }
  void Taken() {
    pending = true;
    dirty = false;
    duePolls_ = 0;
    dueNow_ = false;
  }
  void Shown(Clock::time_point now) {
    pending = false;
    lastShow = now;
  }

  // How long a poll may wait for input: long when nothing happens, not at all in a burst
  // after input, never past a held event's time (heldBound) nor past a frame that is due,
  // and only briefly while the program holds a button down (held). A changed screen: from
  // the moment its frame is due the program runs on unhindered, so that the frame is taken
  // at its next change (a rubber band drawn again) or after kDuePolls. After input it is due
  // as soon as the burst is over: the program has drawn what the input asked for.
  Clock::duration PollWait(Clock::time_point now, std::optional<Clock::duration> heldBound,
                           bool held = false) {
    if (burst_ > 0) {
      --burst_;
      return Clock::duration::zero();
    }
    if (inkDue_) {
      inkDue_ = false;
      if (dirty && !pending) {
        dueNow_ = true;
        return Clock::duration::zero();
      }
    }
    if (dueNow_) return Clock::duration::zero();
    Clock::duration wait = kIdleWait;
    if (heldBound) wait = std::min(wait, *heldBound);
    if (dirty) wait = std::min(wait, std::max(Clock::duration::zero(), lastShow + frameInterval - now));
    if (held) {
      wait = std::min(wait, kHeldWait);
      burst_ = kHeldBurstPolls;
    }
    return wait;
  }

  // A glyph was drawn: until when text output waits now, or nothing while the run is still
  // shorter than a chunk.
  std::optional<Clock::time_point> GlyphDrawn(Clock::time_point now) {
    if (now - paceUntil_ > kNewRun) paceUntil_ = now;
    paceUntil_ += kGlyphTime;
    if (paceUntil_ - now < kPaceChunk) return std::nullopt;
    return paceUntil_;
  }
  // While text output waits until `until`: how long before the host looks again, so that a
  // frame that falls due meanwhile is shown.
  Clock::duration PaceWait(Clock::time_point now, Clock::time_point until) const {
    Clock::duration wait = until - now;
    if (dirty) {
      wait = std::min(
          wait, std::max(Clock::duration(std::chrono::milliseconds(1)), lastShow + frameInterval - now));
    }
    return wait;
  }

 private:
  Clock::time_point paceUntil_{};
  int burst_ = kBurstPolls;
  int duePolls_ = 0;
  bool inkDue_ = false;  // input reached the program since its screen was last taken
  bool dueNow_ = false;  // the frame is due now, whatever the time since the last
};
