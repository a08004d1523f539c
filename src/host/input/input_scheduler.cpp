#include "host/input/input_scheduler.h"

namespace {

bool IsButton(const InputEvent& e) {
  return e.kind == InputEvent::Kind::Press || e.kind == InputEvent::Kind::Release;
}

}  // namespace

bool InputScheduler::Due(const InputEvent& e) const {
  if (!IsButton(e)) return true;
  if (polls_ - movePoll_ < kSettlePolls) return false;
  const ButtonState& b = buttons_[e.button];
  if (b.down == (e.kind == InputEvent::Kind::Press)) return true;  // changes nothing
  return polls_ - b.poll >= kClickPolls && now_() - b.at >= kClickTime;
}

std::vector<InputEvent> InputScheduler::Poll(Host::PollKind kind) {
  ++polls_;
  const bool betweenReads = lastKind_ == Host::PollKind::MouseX && kind == Host::PollKind::MouseY;
  // Two reads of the buttons in a row are one look of the program at them (a line of values
  // reads once to store a value and at once again to close): on the PC they came
  // microseconds apart, while the pointer's readout took nearly all of a pass, so a press
  // practically never fell between them.
  const bool betweenButtonReads =
      lastKind_ == Host::PollKind::MouseButtons && kind == Host::PollKind::MouseButtons;
  lastKind_ = kind;
  std::vector<InputEvent> due;
  while (!queue_.empty()) {
    InputEvent& e = queue_.front();
    if (betweenReads && (e.kind == InputEvent::Kind::Move || (IsButton(e) && e.placed))) break;
    if (IsButton(e) && e.placed && (!havePlace_ || e.x != x_ || e.y != y_)) {
      // A button away from the pointer: the move goes now, the button when it has settled.
      due.push_back(InputEvent::MoveTo(e.x, e.y));
      havePlace_ = true;
      x_ = e.x;
      y_ = e.y;
      movePoll_ = polls_;
      continue;
    }
    if (betweenButtonReads && IsButton(e)) break;
    if (!Due(e)) break;
    if (e.kind == InputEvent::Kind::Move) {
      havePlace_ = true;
      x_ = e.x;
      y_ = e.y;
      movePoll_ = polls_;
    } else if (IsButton(e)) {
      ButtonState& b = buttons_[e.button];
      bool down = e.kind == InputEvent::Kind::Press;
      if (b.down != down) b = {down, polls_, now_()};
    }
    due.push_back(std::move(e));
    queue_.pop_front();
  }
  return due;
}

std::optional<InputScheduler::Clock::duration> InputScheduler::WaitBound() const {
  if (queue_.empty()) return std::nullopt;
  const InputEvent& e = queue_.front();
  if (!IsButton(e)) return Clock::duration::zero();
  const ButtonState& b = buttons_[e.button];
  Clock::duration left = b.at + kClickTime - now_();
  return left > Clock::duration::zero() ? left : Clock::duration::zero();
}
