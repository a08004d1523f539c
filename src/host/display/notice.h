// A short notice the window shows for a few seconds over what it shows of the program (what
// Print Screen, the clipboard, undo or the journal did), the same words as its title, which a
// full screen hides. Drawn by the window alone: never into the program's screen, and so
// never into a recording, a dump or a shot. It stands in the black band of a letterbox where
// that has room, else over the top of the picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "host/display/letterbox.h"

class Notice {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kShown = std::chrono::seconds(4);
  static constexpr int kPad = 3;  // screen pixels around the text

  // Text in UTF-8; what code page 865 has no letter for shows as '?'.
  void Show(const std::string& text, Clock::time_point now);
  bool Active(Clock::time_point now) const { return !text_.empty() && now < until_; }
  // True once, when a notice shown has run its time (the window draws again what it covered).
  bool Expired(Clock::time_point now);
  Clock::time_point Until() const { return until_; }

  // Where it stands in a surface of w x h device pixels with the screen placed as `box`.
  struct Place {
    int left = 0, top = 0, width = 0, height = 0, scale = 1;
  };
  Place Where(const Letterbox& box, int w, int h) const;
  // Its pixel at (x, y) of the place, as a palette index: white letters on dark grey.
  uint8_t Pixel(const Place& p, int x, int y) const;

 private:
  std::string text_;  // code page 865
  Clock::time_point until_{};
};
