// What a window or the page shows: the screen's colour indices with the driver's pointer
// drawn in, and which part of it differs from the frame shown before. Only rows the program
// wrote since the last frame, and those under the pointer, are looked at again: a drag
// changes a few rows, and a frame is taken sixty times a second.
#pragma once

#include <cstdint>
#include <vector>

class Machine;

struct FrameRect {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left when empty
  bool Empty() const { return right < left; }
};

// Where two rows of n pixels differ: false when they do not, else their first and last
// differing pixels.
bool RowDiffers(const uint8_t* a, const uint8_t* b, int n, int& left, int& right);

class Frames {
 public:
  // The screen as the machine shows it now, 640 x 480 colour indices, pointer included.
  void Take(const Machine& m);
  const std::vector<uint8_t>& Taken() const { return taken_; }
  // What of the taken frame differs from the one shown before; from now on it is the one
  // shown. All of it after Reset.
  FrameRect Show();
  // The next frame is taken and shown whole (a new window, one uncovered).
  void Reset() { all_ = true; }

 private:
  void CopyRow(const Machine& m, int y);

  std::vector<uint8_t> taken_, shown_;
  std::vector<uint8_t> maybe_;  // rows of taken_ that may differ from shown_
  std::vector<uint8_t> fresh_;  // rows copied at this take
  uint64_t seen_ = 0;           // the screen's change count at the last take
  bool all_ = true;
  int pointerTop_ = 0, pointerBottom_ = -1;  // the rows the pointer was drawn in
};
