#include "host/undo/undo_history.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if MALERIK_NO_ZLIB
#include "host/pictures/stb_deflate.h"
#else
#include <zlib.h>
#endif

#include "platform/graphics.h"

namespace {

constexpr size_t kWidth = Graphics::kWidth;
constexpr size_t kRows = UndoHistory::kBottom - UndoHistory::kTop + 1;
// Packed steps this large or larger are deflated too; a dot, a line, an outline or a text is
// smaller.
constexpr size_t kDeflateFrom = 8 * kWidth;

// How a step's bytes are kept. As it is made, a step is its spans as they are (kRaw): that
// costs the least time. Only when the history has reached its budget are older steps packed:
// two pixels a byte and run-length coded (kPacked), and deflated when that leaves much.
enum Coding : uint8_t { kRaw = 0, kPacked = 1, kPackedDeflated = 2 };

// A span's record: the row, its first x and its length in pixels, 16 bits each.
constexpr size_t kHead = 6;

const uint8_t* PictureRow(const Graphics& g, int y) { return g.Pixels() + size_t(y) * kWidth; }

void Put16(uint8_t* p, size_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

size_t Get16(const uint8_t* p) { return size_t(p[0]) | size_t(p[1]) << 8; }

// Eight pixels as a word, the first in its low byte.
uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Whether 32 pixels from `at` are alike in both rows.
bool SameBlock(const uint8_t* a, const uint8_t* b, size_t at) {
  uint64_t diff = 0;
  for (size_t k = 0; k < 32; k += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + at + k, 8);
    std::memcpy(&y, b + at + k, 8);
    diff |= x ^ y;
  }
  return diff == 0;
}

// The changed spans of a row (now against before) as records of their exclusive-or; before
// becomes now. A span ends at a block of 32 unchanged pixels: the two sides of a rectangle
// are two small spans, not the whole width between them.
void AppendSpans(size_t row, const uint8_t* now, uint8_t* before, std::vector<uint8_t>& out) {
  static_assert(kWidth % 32 == 0);
  size_t at = 0;
  while (at < kWidth) {
    while (at < kWidth && SameBlock(now, before, at)) at += 32;
    if (at == kWidth) return;
    size_t end = at + 32;  // one past the last changed block
    while (end < kWidth && !SameBlock(now, before, end)) end += 32;
    // The first and last changed pixels, eight at a time (the blocks at both ends differ).
    size_t l = at, r = end;
    for (;; l += 8) {
      const uint64_t d = Word(now + l) ^ Word(before + l);
      if (d) {
        l += size_t(std::countr_zero(d)) / 8;
        break;
      }
    }
    for (;; r -= 8) {
      const uint64_t d = Word(now + r - 8) ^ Word(before + r - 8);
      if (d) {
        r -= size_t(std::countl_zero(d)) / 8;
        break;
      }
    }
    const size_t o = out.size();
    out.resize(o + kHead + (r - l));
    uint8_t* p = out.data() + o;
    Put16(p, row);
    Put16(p + 2, l);
    Put16(p + 4, r - l);
    // The exclusive-or kept, and the picture as it is now noted, in one pass, eight pixels
    // at a time.
    uint8_t* d = p + kHead;
    size_t x = l;
    for (; x + 8 <= r; x += 8, d += 8) {
      uint64_t a, b;
      std::memcpy(&a, now + x, 8);
      std::memcpy(&b, before + x, 8);
      b ^= a;
      std::memcpy(d, &b, 8);
      std::memcpy(before + x, &a, 8);
    }
    for (; x < r; ++x, ++d) {
      *d = uint8_t(now[x] ^ before[x]);
      before[x] = now[x];
    }
    at = end;
  }
}

// Runs of one value as 0x80 + length and the value, other bytes as a length below 0x80 and
// the bytes: a fill or "(Ny)" changes whole rows to one value.
void PackRuns(const uint8_t* d, size_t size, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < size) {
    size_t run = 1;
    while (i + run < size && run < 127 && d[i + run] == d[i]) ++run;
    if (run >= 3) {
      out.push_back(uint8_t(0x80 + run));
      out.push_back(d[i]);
      i += run;
      continue;
    }
    size_t start = i, n = 0;
    while (i < size && n < 127) {
      if (i + 2 < size && d[i] == d[i + 1] && d[i] == d[i + 2]) break;
      ++i;
      ++n;
    }
    out.push_back(uint8_t(n));
    out.insert(out.end(), d + start, d + i);
  }
}

bool UnpackRuns(const uint8_t* p, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < size) {
    size_t n = p[i] & 0x7F;
    bool run = p[i++] & 0x80;
    if (i + (run ? 1 : n) > size) return false;
    if (run) {
      out.insert(out.end(), n, p[i++]);
    } else {
      out.insert(out.end(), p + i, p + i + n);
      i += n;
    }
  }
  return true;
}

// Raw records with two pixels a byte (colour indices have four bits), and back.
void Halve(const std::vector<uint8_t>& raw, std::vector<uint8_t>& out) {
  out.clear();
  for (size_t i = 0; i + kHead <= raw.size();) {
    const size_t n = Get16(&raw[i + 4]);
    out.insert(out.end(), raw.begin() + long(i), raw.begin() + long(i + kHead));
    const uint8_t* d = &raw[i + kHead];
    for (size_t k = 0; k < n; k += 2) {
      out.push_back(uint8_t((d[k] & 15) | (k + 1 < n ? (d[k + 1] & 15) << 4 : 0)));
    }
    i += kHead + n;
  }
}

bool Double(const std::vector<uint8_t>& half, std::vector<uint8_t>& out) {
  out.clear();
  for (size_t i = 0; i < half.size();) {
    if (i + kHead > half.size()) return false;
    const size_t n = Get16(&half[i + 4]), bytes = (n + 1) / 2;
    if (i + kHead + bytes > half.size()) return false;
    out.insert(out.end(), half.begin() + long(i), half.begin() + long(i + kHead));
    const uint8_t* d = &half[i + kHead];
    for (size_t k = 0; k < n; ++k) out.push_back(uint8_t(k % 2 ? d[k / 2] >> 4 : d[k / 2] & 15));
    i += kHead + bytes;
  }
  return true;
}

}  // namespace

// One deflate stream for every step, reset between them: a fresh one would allocate and
// clear its window each time. Raw deflate: the steps need no checksum of their own.
struct UndoHistory::Deflater {
#if !MALERIK_NO_ZLIB
  z_stream z{};
  bool ready = false;
  ~Deflater() {
    if (ready) deflateEnd(&z);
  }
  bool Pack(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
    if (!ready) {
      if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
      ready = true;
    } else if (deflateReset(&z) != Z_OK) {
      return false;
    }
    out.resize(1 + deflateBound(&z, uLong(size)));
    out[0] = kPackedDeflated;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(size);
    z.next_out = out.data() + 1;
    z.avail_out = uInt(out.size() - 1);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;
    out.resize(out.size() - z.avail_out);
    return true;
  }
  static bool Unpack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream u{};
    if (inflateInit2(&u, -15) != Z_OK) return false;
    u.next_in = const_cast<Bytef*>(in.data() + 1);
    u.avail_in = uInt(in.size() - 1);
    out.resize(2 * kRows * (kWidth + 2 * kHead));
    u.next_out = out.data();
    u.avail_out = uInt(out.size());
    const bool ok = inflate(&u, Z_FINISH) == Z_STREAM_END;
    out.resize(out.size() - u.avail_out);
    inflateEnd(&u);
    return ok;
  }
#else
  // Where there is no zlib (the page), stb's deflate, one call a step.
  bool Pack(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
    std::vector<uint8_t> raw;
    if (!StbDeflateRaw(in, size, raw)) return false;
    out.assign(1, kPackedDeflated);
    out.insert(out.end(), raw.begin(), raw.end());
    return true;
  }
  static bool Unpack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    return StbInflateRaw(in.data() + 1, in.size() - 1, 2 * kRows * (kWidth + 2 * kHead), out);
  }
#endif
};

UndoHistory::UndoHistory() : deflater_(std::make_unique<Deflater>()) {}
UndoHistory::~UndoHistory() = default;

// A raw step packed, to make room; false when it is packed already or nothing is gained.
bool UndoHistory::Compact(Step& s) {
  if (s.packed.empty() || s.packed[0] != kRaw) return false;
  spans_.assign(s.packed.begin() + 1, s.packed.end());
  Halve(spans_, half_);
  std::vector<uint8_t> packed{kPacked};
  PackRuns(half_.data(), half_.size(), packed);
  std::vector<uint8_t> deflated;
  if (packed.size() >= kDeflateFrom && deflater_->Pack(packed.data() + 1, packed.size() - 1, deflated) &&
      deflated.size() < packed.size()) {
    packed = std::move(deflated);
  }
  if (packed.size() >= s.packed.size()) {
    s.packed[0] = kRaw;
    return false;
  }
  bytes_ -= s.packed.size() - packed.size();
  packed.shrink_to_fit();
  s.packed = std::move(packed);
  return true;
}

// A step's bytes as raw records in spans_.
bool UndoHistory::Unpack(const std::vector<uint8_t>& packed) {
  if (packed.empty()) return false;
  switch (packed[0]) {
    case kRaw:
      spans_.assign(packed.begin() + 1, packed.end());
      return true;
    case kPacked:
      return UnpackRuns(packed.data() + 1, packed.size() - 1, half_) && Double(half_, spans_);
    case kPackedDeflated:
      return Deflater::Unpack(packed, spans_) && UnpackRuns(spans_.data(), spans_.size(), half_) &&
             Double(half_, spans_);
    default:
      return false;
  }
}

void UndoHistory::Reset(const Graphics& g) {
  known_.assign(PictureRow(g, kTop), PictureRow(g, kTop) + kRows * kWidth);
  knownChanges_ = g.ChangeCount();
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
}

bool UndoHistory::Settle(const Graphics& g) {
  if (known_.empty()) Reset(g);
  if (g.ChangeCount() == knownChanges_) return false;
  const uint64_t since = knownChanges_;
  knownChanges_ = g.ChangeCount();
  // Only rows written since the last settle can differ (most changes are of the readout or
  // the menu row, outside the picture).
  spans_.assign(1, kRaw);
  g.ForRowsWrittenSince(since, kTop, kTop + int(kRows) - 1, [&](int y) {
    const size_t r = size_t(y - kTop);
    const uint8_t* now = PictureRow(g, y);
    uint8_t* before = &known_[r * kWidth];
    // (A rubber band drawn and taken away again writes a row and leaves it as it was.)
    if (std::memcmp(now, before, kWidth) != 0) AppendSpans(r, now, before, spans_);
  });
  if (spans_.size() == 1) return false;
  Step s{spans_};
  for (const Step& r : redo_) bytes_ -= r.packed.size();
  redo_.clear();
  bytes_ += s.packed.size();
  undo_.push_back(std::move(s));
  Trim();
  return true;
}

// Over the budget, the oldest steps go while more than kMinSteps are left; below that, the
// oldest steps are packed. Packing every step as it comes would cost most of a session's
// time for memory that is seldom needed.
void UndoHistory::Trim() {
  for (size_t next = 0; bytes_ > kBudgetBytes;) {
    if (undo_.size() > kMinSteps) {
      bytes_ -= undo_.front().packed.size();
      undo_.pop_front();
      next = 0;
      continue;
    }
    while (next < undo_.size() && !Compact(undo_[next])) ++next;
    if (next == undo_.size()) break;
  }
}

void UndoHistory::Apply(const Step& s, Graphics& g) {
  if (!Unpack(s.packed)) return;
  const uint8_t* p = spans_.data();
  const uint8_t* end = p + spans_.size();
  size_t pending = kRows;  // a row changed and not yet put back
  while (size_t(end - p) >= kHead) {
    const size_t r = Get16(p), first = Get16(p + 2), n = Get16(p + 4);
    p += kHead;
    if (r >= kRows || first + n > kWidth || size_t(end - p) < n) break;
    if (pending != r && pending < kRows) g.RestoreRow(kTop + int(pending), &known_[pending * kWidth]);
    pending = r;
    uint8_t* known = &known_[r * kWidth + first];
    for (size_t i = 0; i < n; ++i) known[i] ^= p[i];
    p += n;
  }
  if (pending < kRows) g.RestoreRow(kTop + int(pending), &known_[pending * kWidth]);
  knownChanges_ = g.ChangeCount();
}

// Undo and redo are one operation: the newest step of one stack is applied (its delta works
// both ways) and goes to the other.
bool UndoHistory::Shift(std::deque<Step>& from, std::deque<Step>& to, Graphics& g) {
  Settle(g);
  if (from.empty()) return false;
  Step s = std::move(from.back());
  from.pop_back();
  Apply(s, g);
  to.push_back(std::move(s));
  return true;
}

bool UndoHistory::Undo(Graphics& g) { return Shift(undo_, redo_, g); }
bool UndoHistory::Redo(Graphics& g) { return Shift(redo_, undo_, g); }
