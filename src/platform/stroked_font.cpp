// Our stroked font file, written by tools/fontgen at build time:
//   "MFNT", version byte 1, 16 bytes of name (NUL padded), int8 cap top, int8 baseline,
//   uint16 scale in percent, 256 glyph offsets of 3 bytes each (offset + 1 into the body,
//   0 for no glyph), uint32 body size, the body.
// A glyph in the body: int8 left, int8 right, uint16 point count, then per point int8 x,
// int8 y and one byte that is 1 where a new stroke starts. All numbers little-endian.
#include "platform/stroked_font.h"

#include <cstring>

namespace {

constexpr size_t kHeader = 4 + 1 + 16 + 1 + 1 + 2;
constexpr size_t kOffsets = 256 * 3;

}  // namespace

std::optional<StrokedFont> ParseStrokedFont(const std::vector<uint8_t>& b) {
  if (b.size() < kHeader + kOffsets + 4 || std::memcmp(b.data(), "MFNT", 4) != 0 || b[4] != 1) {
    return std::nullopt;
  }
  StrokedFont f;
  const char* name = reinterpret_cast<const char*>(&b[5]);
  f.name.assign(name, strnlen(name, 16));
  // Signed bytes.
  f.capTop = b[21] < 128 ? b[21] : b[21] - 256;
  f.baseline = b[22] < 128 ? b[22] : b[22] - 256;
  f.scalePercent = b[23] | (b[24] << 8);
  if (f.baseline <= f.capTop || f.scalePercent < 10 || f.scalePercent > 1000) return std::nullopt;
  size_t bodyAt = kHeader + kOffsets + 4;
  size_t p = kHeader + kOffsets;
  size_t bodySize = size_t(b[p]) | size_t(b[p + 1]) << 8 | size_t(b[p + 2]) << 16 | size_t(b[p + 3]) << 24;
  if (bodySize != b.size() - bodyAt) return std::nullopt;
  for (int c = 0; c < 256; ++c) {
    size_t o = kHeader + size_t(c) * 3;
    size_t off = size_t(b[o]) | size_t(b[o + 1]) << 8 | size_t(b[o + 2]) << 16;
    if (off == 0) continue;
    size_t g = bodyAt + off - 1;
    if (off - 1 + 4 > bodySize) return std::nullopt;
    StrokeGlyph& glyph = f.glyphs[c];
    glyph.present = true;
    glyph.left = int8_t(b[g]);
    glyph.right = int8_t(b[g + 1]);
    size_t n = b[g + 2] | (b[g + 3] << 8);
    if (off - 1 + 4 + n * 3 > bodySize) return std::nullopt;
    glyph.points.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* q = &b[g + 4 + i * 3];
      if (q[2] > 1) return std::nullopt;
      glyph.points.push_back({int8_t(q[0]), int8_t(q[1]), q[2] == 1});
    }
  }
  return f;
}
