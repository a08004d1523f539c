/*
 * Builds a full frame by copying the screen and blending the 16 x 16 pointer into the copy, so the
 * machine's own pixels stay untouched, and finds the bounds of what differs between two such
 * frames.
 */
#include "host/display/frame.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

void ComposeFrame(const Machine& m, std::vector<uint8_t>& frame) {
  frame.assign(m.graphics.Pixels(), m.graphics.Pixels() + size_t(Graphics::kWidth) * Graphics::kHeight);
  if (!m.mouse.Visible()) return;
  // The screen mask by AND, then the cursor mask by exclusive or, on colour indices.
  const auto& shape = m.mouse.Shape();
  int ox = m.mouse.X() - m.mouse.HotX(), oy = m.mouse.Y() - m.mouse.HotY();
  for (int r = 0; r < 16; ++r) {
    int y = oy + r;
    if (y < 0 || y >= Graphics::kHeight) continue;
    for (int c = 0; c < 16; ++c) {
      int x = ox + c;
      if (x < 0 || x >= Graphics::kWidth) continue;
      // Bit 15 is the leftmost pixel. AND 1 with XOR 0 keeps the colour, 0 with 0 gives black, 0
      // with 1 gives 15, and 1 with 1 inverts: 5 becomes 10.
      bool andBit = (shape[size_t(r)] >> (15 - c)) & 1;
      bool xorBit = (shape[size_t(16 + r)] >> (15 - c)) & 1;
      uint8_t& v = frame[size_t(y) * Graphics::kWidth + size_t(x)];
      v = uint8_t(((andBit ? v : 0) ^ (xorBit ? 15 : 0)) & 15);
    }
  }
}

FrameRect ChangedRect(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const int w = Graphics::kWidth, h = Graphics::kHeight;
  // Starts inside out, so that the first differing row sets the edges.
  FrameRect r{w, h, -1, -1};
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = a.data() + size_t(y) * w;
    const uint8_t* q = b.data() + size_t(y) * w;
    // Equal rows must be skipped, since the scans below stop only at a difference.
    if (std::memcmp(p, q, size_t(w)) == 0) continue;
    r.top = std::min(r.top, y);
    r.bottom = y;
    int l = 0, rt = w - 1;
    while (p[l] == q[l]) ++l;
    while (p[rt] == q[rt]) --rt;
    r.left = std::min(r.left, l);
    r.right = std::max(r.right, rt);
  }
  if (r.bottom < 0) return {};
  return r;
}
