// The graphics library's fills: bars and the flood fill, in the fill pattern and colour.
#include <algorithm>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics.h"

// --- Fills ------------------------------------------------------------------------------

// The fill pattern's row for screen row y, as colour indices for every x of the screen.
void Graphics::PatternRow(int y, uint8_t* row) const {
  uint8_t cycle[8];
  for (int u = 0; u < 8; ++u) cycle[u] = ((fillPattern_[y & 7] >> (7 - u)) & 1) ? fillColor_ : 0;
  for (int x = 0; x < kWidth; x += 8) std::memcpy(row + x, cycle, 8);
}

// Copies a row segment in place, noting whether anything changed.
void Graphics::PaintSpan(int y, int l, int r, const uint8_t* patternRow) {
  uint8_t* dst = &pixels_[size_t(y) * kWidth + size_t(l)];
  const size_t n = size_t(r - l + 1);
  if (std::memcmp(dst, patternRow + l, n) != 0) {
    std::memcpy(dst, patternRow + l, n);
    Wrote(y);
  }
}

void Graphics::Bar(int x1, int y1, int x2, int y2) {
  int l = std::max(std::min(x1, x2), 0);
  int r = std::min(std::max(x1, x2), kWidth - 1);
  int t = std::max(std::min(y1, y2), 0);
  int b = std::min(std::max(y1, y2), kHeight - 1);
  if (l <= r) {
    uint8_t rows[8][kWidth];
    for (int k = 0; k < 8; ++k) PatternRow(k, rows[k]);
    for (int y = t; y <= b; ++y) PaintSpan(y, l, r, rows[y & 7]);
  }
  Changed();
}

namespace {

// A row of the flood fill's map of closed pixels (border pixels and pixels already in the
// region), one bit a pixel, the leftmost pixel in the lowest bit of the first word.
constexpr int kRowWords = Graphics::kWidth / 64;
using MapRow = uint64_t[kRowWords];

// The first pixel from `from` on whose bit is `value`; kWidth when there is none.
int FindBit(const MapRow& row, int from, bool value) {
  int w = from >> 6;
  uint64_t bits = (value ? row[w] : ~row[w]) & (~0ULL << (from & 63));
  while (!bits) {
    if (++w == kRowWords) return Graphics::kWidth;
    bits = value ? row[w] : ~row[w];
  }
  return w * 64 + __builtin_ctzll(bits);
}

// The last closed pixel left of `before`; -1 when there is none.
int FindClosedLeft(const MapRow& row, int before) {
  if (before <= 0) return -1;
  int x = before - 1;
  int w = x >> 6;
  uint64_t bits = row[w] & (~0ULL >> (63 - (x & 63)));
  while (!bits) {
    if (--w < 0) return -1;
    bits = row[w];
  }
  return w * 64 + 63 - __builtin_clzll(bits);
}

void CloseRange(MapRow& row, int l, int r) {
  for (int w = l >> 6; w <= r >> 6; ++w) {
    uint64_t mask = ~0ULL;
    if (w == l >> 6) mask &= ~0ULL << (l & 63);
    if (w == r >> 6) mask &= ~0ULL >> (63 - (r & 63));
    row[w] |= mask;
  }
}

// Bit i of the result is set where pixel i of the 64 equals c.
uint64_t EqualBits(const uint8_t* px, uint8_t c) {
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi8(char(c));
  uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16 * k));
    bits |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, want)))) << (16 * k);
  }
  return bits;
#else
  uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) bits |= uint64_t(px[i] == c) << i;
  return bits;
#endif
}

}  // namespace

// The region is found first, on the screen as it is, and painted afterwards, so the fill
// ends whatever the pattern paints (the border colour included, or nothing new at all).
// It is found span by span over the map of closed pixels, made a row at a time as the
// search reaches it. From each span the search goes on in its own direction, and back only
// where the span reaches past the one it came from.
void Graphics::FloodFill(int x, int y, uint16_t border) {
  const uint8_t b = uint8_t(border & 15);
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || GetPixel(x, y) == b) return;
  closed_.resize(size_t(kHeight) * kRowWords);
  auto* map = reinterpret_cast<MapRow*>(closed_.data());
  bool ready[kHeight] = {};
  auto row = [&](int ry) -> MapRow& {
    if (!ready[ry]) {
      ready[ry] = true;
      const uint8_t* px = &pixels_[size_t(ry) * kWidth];
      for (int w = 0; w < kRowWords; ++w) map[ry][w] = EqualBits(px + 64 * w, b);
    }
    return map[ry];
  };
  struct Pending {
    int y, l, r, dy;  // explore row y over [l, r], coming from row y - dy
  };
  std::vector<Pending> pending;
  auto followOn = [&](int fy, int l, int r, int dy) {
    if (l <= r && fy + dy >= 0 && fy + dy < kHeight) pending.push_back({fy + dy, l, r, dy});
  };
  // The span of row ry through the open pixel `start`, out to the closed pixels at its ends.
  auto takeSpan = [&](MapRow& r, int ry, int start, bool extendLeft, int& l, int& rr) {
    l = extendLeft ? FindClosedLeft(r, start) + 1 : start;
    rr = FindBit(r, start, true) - 1;
    CloseRange(r, l, rr);
    spans_.push_back({int16_t(ry), int16_t(l), int16_t(rr)});
  };
  spans_.clear();
  int l = 0, r = 0;
  takeSpan(row(y), y, x, true, l, r);
  followOn(y, l, r, 1);
  followOn(y, l, r, -1);
  while (!pending.empty()) {
    Pending p = pending.back();
    pending.pop_back();
    MapRow& cur = row(p.y);
    int at = p.l;
    while (at <= p.r) {
      int start = FindBit(cur, at, false);
      if (start > p.r) break;
      // Only the first span can reach left of the range: before any later one lies the
      // closed pixel that ended the span before it.
      takeSpan(cur, p.y, start, start == p.l, l, r);
      followOn(p.y, l, r, p.dy);
      followOn(p.y, l, p.l - 1, -p.dy);
      followOn(p.y, p.r + 1, r, -p.dy);
      at = r + 2;
    }
  }
  uint8_t rows[8][kWidth];
  for (int k = 0; k < 8; ++k) PatternRow(k, rows[k]);
  for (const auto& sp : spans_) PaintSpan(sp.y, sp.l, sp.r, rows[sp.y & 7]);
  Changed();
}
