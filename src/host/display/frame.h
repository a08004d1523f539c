// What a window or a page shows: the screen's colour indices with the driver's pointer drawn
// in, and which part of it differs from the frame shown before.
#pragma once

#include <cstdint>
#include <vector>

class Machine;

// The screen as the machine shows it now, pointer included, 640 x 480 colour indices.
void ComposeFrame(const Machine& m, std::vector<uint8_t>& frame);

struct FrameRect {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left when empty
  bool Empty() const { return right < left; }
};

// The smallest rectangle that holds every pixel where two frames of equal size differ.
FrameRect ChangedRect(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
