/*
 * Keeps two frames, the one taken and the one last shown, and limits copying and comparing to rows
 * that may have changed. Take refreshes those rows from the screen and blends the pointer in; Show
 * compares the marked rows, copies the differing ones across and returns their bounds. The first
 * Take allocates the buffers, so it comes before the first Show. Several takes may precede a Show,
 * since the row marks stay set until then.
 */
#include "host/display/frames.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

namespace {

constexpr int kW = Graphics::kWidth, kH = Graphics::kHeight;

}  // namespace

bool RowDiffers(const uint8_t* a, const uint8_t* b, int n, int& left, int& right) {
  if (std::memcmp(a, b, size_t(n)) == 0) return false;
  left = 0;
  right = n - 1;
  while (a[left] == b[left]) ++left;
  while (a[right] == b[right]) --right;
  return true;
}

void Frames::CopyRow(const Machine& m, int y) {
  if (fresh_[size_t(y)]) return;
  std::memcpy(&taken_[size_t(y) * kW], m.graphics.Pixels() + size_t(y) * kW, kW);
  fresh_[size_t(y)] = 1;
  maybe_[size_t(y)] = 1;
}

void Frames::Take(const Machine& m) {
  const Graphics& g = m.graphics;
  if (taken_.empty()) {
    taken_.assign(size_t(kW) * kH, 0);
    shown_ = taken_;
    maybe_.assign(kH, 1);
    fresh_.assign(kH, 0);
    all_ = true;
  }
  std::fill(fresh_.begin(), fresh_.end(), 0);
  for (int y = 0; y < kH; ++y) {
    // Rows under the previous pointer are copied again even if unwritten, because its pixels were
    // blended into taken_ and would leave a trail.
    if (all_ || g.RowWrittenAt(y) > seen_ || (y >= pointerTop_ && y <= pointerBottom_)) CopyRow(m, y);
  }
  seen_ = g.ChangeCount();
  // An empty range, so that a hidden pointer costs no rows at the next take.
  pointerTop_ = 0;
  pointerBottom_ = -1;
  if (!m.mouse.Visible()) return;
  // The screen mask by AND, then the cursor mask by exclusive or, on colour indices.
  const auto& shape = m.mouse.Shape();
  const int ox = m.mouse.X() - m.mouse.HotX(), oy = m.mouse.Y() - m.mouse.HotY();
  // With oy = -5 the pointer covers rows 0 to 10, starting at shape row 5; wholly above or below
  // the screen the range is empty.
  pointerTop_ = std::max(0, oy);
  pointerBottom_ = std::min(kH - 1, oy + 15);
  for (int y = pointerTop_; y <= pointerBottom_; ++y) {
    CopyRow(m, y);
    const int r = y - oy;
    for (int c = 0; c < 16; ++c) {
      const int x = ox + c;
      if (x < 0 || x >= kW) continue;
      const bool andBit = (shape[size_t(r)] >> (15 - c)) & 1;
      const bool xorBit = (shape[size_t(16 + r)] >> (15 - c)) & 1;
      uint8_t& v = taken_[size_t(y) * kW + size_t(x)];
      v = uint8_t(((andBit ? v : 0) ^ (xorBit ? 15 : 0)) & 15);
    }
  }
}

FrameRect Frames::Show() {
  FrameRect r{kW, kH, -1, -1};
  if (all_) {
    shown_ = taken_;
    std::fill(maybe_.begin(), maybe_.end(), 0);
    all_ = false;
    return {0, 0, kW - 1, kH - 1};
  }
  for (int y = 0; y < kH; ++y) {
    if (!maybe_[size_t(y)]) continue;
    maybe_[size_t(y)] = 0;
    const uint8_t* p = &taken_[size_t(y) * kW];
    uint8_t* q = &shown_[size_t(y) * kW];
    int l = 0, rt = 0;
    if (!RowDiffers(p, q, kW, l, rt)) continue;
    r.top = std::min(r.top, y);
    r.bottom = y;
    r.left = std::min(r.left, l);
    r.right = std::max(r.right, rt);
    std::memcpy(q, p, kW);
  }
  if (r.bottom < 0) return {};
  return r;
}
