// The resident mouse driver: the interrupt 33h services the program calls, and the side
// where the hosts deliver movements and buttons.
#pragma once

#include <array>
#include <cstdint>

#include "platform/host.h"

class Bios;

class MouseDriver {
 public:
  using Handler = void (*)(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y);

  MouseDriver(Host* host, Bios* bios) : host_(host), bios_(bios) { Reset(); }

  // Int 33h function 0: reset driver and read status. Returns AX (FFFFh: installed); the
  // number of buttons goes to buttons.
  uint16_t Reset(uint16_t* buttons = nullptr);
  void ShowCursor();  // function 1
  void HideCursor();  // function 2
  // Function 3, a poll. `keeps` tells the host which register the caller goes on to use (the
  // real interrupt answers all three alike; the answer does not depend on it).
  void GetPositionAndButtons(uint16_t& bx, uint16_t& cx, uint16_t& dx,
                             Host::PollKind keeps = Host::PollKind::Mouse);
  void SetPosition(uint16_t x, uint16_t y);                                     // function 4
  void SetHorizontalLimits(uint16_t min, uint16_t max);                         // function 7
  void SetVerticalLimits(uint16_t min, uint16_t max);                           // function 8
  void SetGraphicsCursor(uint16_t hotX, uint16_t hotY, const uint16_t* shape);  // function 9
  void SetEventHandler(uint16_t mask, Handler handler);                         // function 0Ch

  // Host side: the device moved to (x, y) in screen pixels, or a button changed.
  void HostMove(int x, int y);
  void HostButton(int button, bool down);  // 0 left, 1 right, 2 middle

  // What the hosts need to draw the pointer.
  bool Visible() const { return hideCount_ == 0; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int HotX() const { return hotX_; }
  int HotY() const { return hotY_; }
  const std::array<uint16_t, 32>& Shape() const { return shape_; }
  uint16_t Buttons() const { return buttons_; }
  int MaxX() const { return maxX_; }
  int MaxY() const { return maxY_; }
  Handler CurrentHandler() const { return handler_; }
  // The BIOS video-mode byte as it read during the last reset.
  uint8_t ModeByteAtLastReset() const { return modeByteAtReset_; }

  // The driver's own pointer, which a reset puts back.
  static const std::array<uint16_t, 32> kDefaultShape;

 private:
  void Clamp();
  void Event(uint16_t bits);

  Host* host_;
  Bios* bios_;
  int x_ = 0, y_ = 0;
  uint16_t buttons_ = 0;
  int hideCount_ = 1;
  int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
  int hotX_ = 0, hotY_ = 0;
  std::array<uint16_t, 32> shape_{};
  Handler handler_ = nullptr;
  uint16_t mask_ = 0;
  uint8_t modeByteAtReset_ = 0;
};
