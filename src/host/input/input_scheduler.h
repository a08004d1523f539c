// When the input a window receives reaches the program. The program reads x, y and the
// buttons in polls of their own and looks for a press in loops of several polls, so events
// cannot simply be handed on as they come: this decides, poll by poll, which are due. It
// knows nothing of any window system; the clock is injected so the rules can be tested.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/host.h"

struct InputEvent {
  enum class Kind { Move, Press, Release, Keys, Break, Quit, Undo, Redo };
  Kind kind = Kind::Move;
  // Move: the place. Press and release: where the pointer was, or placed == false.
  int x = 0;
  int y = 0;
  bool placed = false;
  int button = 0;              // 0 left, 1 right, 2 middle
  std::vector<uint8_t> codes;  // Keys: the codes of one key, entered together

  static InputEvent MoveTo(int x, int y) { return {Kind::Move, x, y, true, 0, {}}; }
  static InputEvent Button(bool down, int button, int x, int y) {
    return {down ? Kind::Press : Kind::Release, x, y, true, button, {}};
  }
  static InputEvent Key(std::vector<uint8_t> codes) { return {Kind::Keys, 0, 0, false, 0, std::move(codes)}; }
  static InputEvent Of(Kind kind) { return {kind, 0, 0, false, 0, {}}; }
  bool operator==(const InputEvent&) const = default;
};

class InputScheduler {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // Polls between a move and a button change at the new place: more than one pass of any
  // polling loop that reads x and y, so that both are read at the new place.
  static constexpr long long kSettlePolls = 8;
  // The shortest press and the shortest gap between presses of a button: at least two polls
  // see it, and it lasts as long as a hand's quick click, so that a loop that saw the press
  // can hand over to the loop it calls (the main loop to the main menu, a dozen polls on).
  // No more polls than that: a menu that ends at a press redraws the row for 0.2 s, and the
  // menu it returns to must then see the button up, as after a hand's click.
  static constexpr long long kClickPolls = 2;
  static constexpr std::chrono::milliseconds kClickTime{50};

  explicit InputScheduler(Now now = Clock::now) : now_(std::move(now)) {}

  // An event as the host received it; events reach the program in this order.
  void Push(InputEvent e) { queue_.push_back(std::move(e)); }

  // One poll of the program: the events due now, in order. The program sees them before
  // the poll reads anything. A move (or a button that brings one) never comes between a poll
  // that reads x and the poll right after it that reads y: the program would pair the new y
  // with the old x, and a freehand stroke would take a step at a right angle. A button never
  // changes between two reads of the buttons in a row: a line of values would close without
  // storing the value pressed.
  std::vector<InputEvent> Poll(Host::PollKind kind = Host::PollKind::Mouse);

  // How long until the first held event can fall due by the clock; nothing when none is
  // held, zero when it waits for polls only.
  std::optional<Clock::duration> WaitBound() const;

  bool Empty() const { return queue_.empty(); }
  long long Polls() const { return polls_; }

 private:
  // Whether the queue's first event may go at this poll.
  bool Due(const InputEvent& e) const;

  Now now_;
  std::deque<InputEvent> queue_;
  long long polls_ = 0;
  Host::PollKind lastKind_ = Host::PollKind::Mouse;
  bool havePlace_ = false;
  int x_ = 0;
  int y_ = 0;
  long long movePoll_ = -1000;
  struct ButtonState {
    bool down = false;
    long long poll = -1000;
    Clock::time_point at{};
  };
  ButtonState buttons_[3];
};
