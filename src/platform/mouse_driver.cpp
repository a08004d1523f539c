/*
 * Keeps the pointer's position, buttons, shape and limits between two sides. Hosts push moves and
 * button changes in, which may call the program's event handler at once; the program reads the
 * same state through polls. Position changes from either side pass through Clamp, so the pointer
 * stays within the limits.
 */
#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/bios.h"
#include "platform/host.h"

// A plain arrow with its tip at (0, 0): screen mask, then cursor mask.
const std::array<uint16_t, 32> MouseDriver::kDefaultShape = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF,
    0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
    0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

uint16_t MouseDriver::Reset(uint16_t* buttons) {
  modeByteAtReset_ = bios_ ? bios_->DataByte(0x49) : 0;
  // One ShowCursor makes the pointer visible again. The button state is left alone, so a button
  // held during a reset still reads as down.
  hideCount_ = 1;
  handler_ = nullptr;
  mask_ = 0;
  shape_ = kDefaultShape;
  hotX_ = hotY_ = 0;
  minX_ = 0;
  maxX_ = 639;
  minY_ = 0;
  maxY_ = 199;
  x_ = 320;
  y_ = 100;
  if (buttons) *buttons = 3;
  return 0xFFFF;
}

void MouseDriver::ShowCursor() {
  // Hides add up: after two, two shows are needed. Surplus shows are not saved, so the next hide
  // takes effect at once.
  if (hideCount_ > 0) --hideCount_;
  if (host_) host_->ScreenChanged();
}

void MouseDriver::HideCursor() {
  ++hideCount_;
  if (host_) host_->ScreenChanged();
}

void MouseDriver::GetPositionAndButtons(uint16_t& bx, uint16_t& cx, uint16_t& dx, Host::PollKind keeps) {
  if (host_) host_->BeforePoll(keeps);
  bx = buttons_;
  cx = uint16_t(x_);
  dx = uint16_t(y_);
}

void MouseDriver::SetPosition(uint16_t x, uint16_t y) {
  x_ = x;
  y_ = y;
  Clamp();
  if (host_) {
    host_->PointerPlaced(x_, y_);
    host_->ScreenChanged();
  }
}

void MouseDriver::SetHorizontalLimits(uint16_t min, uint16_t max) {
  // Limits given in reverse order are swapped, as std::clamp needs min <= max.
  minX_ = std::min(min, max);
  maxX_ = std::max(min, max);
  Clamp();
}

void MouseDriver::SetVerticalLimits(uint16_t min, uint16_t max) {
  minY_ = std::min(min, max);
  maxY_ = std::max(min, max);
  Clamp();
}

void MouseDriver::SetGraphicsCursor(uint16_t hotX, uint16_t hotY, const uint16_t* shape) {
  hotX_ = int16_t(hotX);
  hotY_ = int16_t(hotY);
  std::copy(shape, shape + 32, shape_.begin());
  if (host_) host_->ScreenChanged();
}

void MouseDriver::SetEventHandler(uint16_t mask, Handler handler) {
  mask_ = mask;
  handler_ = handler;
}

void MouseDriver::Clamp() {
  x_ = std::clamp(x_, minX_, maxX_);
  y_ = std::clamp(y_, minY_, maxY_);
}

void MouseDriver::Event(uint16_t bits) {
  if (handler_ && (mask_ & bits)) handler_(bits, buttons_, uint16_t(x_), uint16_t(y_));
}

void MouseDriver::HostMove(int x, int y) {
  int ox = x_, oy = y_;
  x_ = x;
  y_ = y;
  Clamp();
  // Compared after clamping, so pushing on against a limit raises no event.
  if (x_ != ox || y_ != oy) {
    if (host_) host_->ScreenChanged();
    Event(1);
  }
}

void MouseDriver::HostButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  uint16_t bit = uint16_t(1 << button);
  bool was = (buttons_ & bit) != 0;
  // A repeated report of the same state must not raise a second event.
  if (was == down) return;
  buttons_ = down ? uint16_t(buttons_ | bit) : uint16_t(buttons_ & ~bit);
  // Event bits: left press 2, release 4; right 8, 16; middle 32, 64.
  Event(uint16_t(1 << (1 + 2 * button + (down ? 0 : 1))));
}
