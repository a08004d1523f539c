/*
 * Keeps a copy of the picture's rows and turns each difference between it and the screen into a
 * packed exclusive-or step. Settle compares, packs and puts the step on undo_; Undo and Redo both
 * run through Shift, which settles first, applies the newest step to copy and screen, and moves it
 * to the other stack. The deltas only fit the picture they were made from, so known_ and
 * knownChanges_ must follow the screen at every change. bytes_ counts the packed bytes of both
 * stacks.
 */
#include "host/safety/undo_history.h"

#include <cstring>
#if !MALERIK_NO_ZLIB
#include <zlib.h>
#endif

#include "platform/graphics.h"

namespace {

constexpr size_t kWidth = Graphics::kWidth;
constexpr size_t kRows = UndoHistory::kBottom - UndoHistory::kTop + 1;

const uint8_t* PictureRow(const Graphics& g, int y) { return g.Pixels() + size_t(y) * kWidth; }

#if !MALERIK_NO_ZLIB
bool Pack(const std::vector<uint8_t>& delta, std::vector<uint8_t>& packed) {
  // The worst-case size goes in and the real size comes back, so the buffer is first large enough
  // and then cut. Level 1 is zlib's fastest.
  uLongf size = compressBound(uLong(delta.size()));
  packed.resize(size);
  if (compress2(packed.data(), &size, delta.data(), uLong(delta.size()), 1) != Z_OK) return false;
  packed.resize(size);
  return true;
}

bool Unpack(const std::vector<uint8_t>& packed, std::vector<uint8_t>& delta) {
  uLongf size = uLongf(delta.size());
  return uncompress(delta.data(), &size, packed.data(), uLong(packed.size())) == Z_OK && size == delta.size();
}
#else
// Without zlib (the page): runs of one value as 0x80 + length and the value, other bytes as
// a length below 0x80 and the bytes. A change of the picture is mostly runs of 0.
bool Pack(const std::vector<uint8_t>& delta, std::vector<uint8_t>& packed) {
  packed.clear();
  size_t i = 0;
  while (i < delta.size()) {
    size_t run = 1;
    while (i + run < delta.size() && run < 127 && delta[i + run] == delta[i]) ++run;
    // A run costs two bytes, so two equal bytes gain nothing. 1000 zeros become eight runs, seven
    // of 127 and one of 111: 16 bytes.
    if (run >= 3) {
      packed.push_back(uint8_t(0x80 + run));
      packed.push_back(delta[i]);
      i += run;
      continue;
    }
    // At least one byte is taken, since three equal ones here would have been a run. 5 6 0 0 0
    // packs as 2 5 6, then 0x83 0.
    size_t start = i, n = 0;
    while (i < delta.size() && n < 127) {
      if (i + 2 < delta.size() && delta[i] == delta[i + 1] && delta[i] == delta[i + 2]) break;
      ++i;
      ++n;
    }
    packed.push_back(uint8_t(n));
    packed.insert(packed.end(), delta.begin() + long(start), delta.begin() + long(i));
  }
  return true;
}

bool Unpack(const std::vector<uint8_t>& packed, std::vector<uint8_t>& delta) {
  size_t at = 0, i = 0;
  while (i < packed.size()) {
    size_t n = packed[i] & 0x7F;
    bool run = packed[i++] & 0x80;
    // Both ends are checked before copying, so a bad length neither writes past delta nor reads
    // past packed.
    if (at + n > delta.size() || i + (run ? 1 : n) > packed.size()) return false;
    if (run) {
      std::memset(&delta[at], packed[i++], n);
    } else {
      std::memcpy(&delta[at], &packed[i], n);
      i += n;
    }
    at += n;
  }
  return at == delta.size();
}
#endif

}  // namespace

void UndoHistory::Reset(const Graphics& g) {
  known_.assign(PictureRow(g, kTop), PictureRow(g, kTop) + kRows * kWidth);
  knownChanges_ = g.ChangeCount();
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
}

bool UndoHistory::Settle(const Graphics& g) {
  // Without an earlier Reset the present picture becomes the base, and this call finds no change.
  if (known_.empty()) Reset(g);
  if (g.ChangeCount() == knownChanges_) return false;
  knownChanges_ = g.ChangeCount();
  int first = -1, last = -1;
  for (size_t r = 0; r < kRows; ++r) {
    // Rows between the first and last change go in too; unchanged ones are zeros and pack small.
    // Changes at r 10 and 12 give three rows from screen row 34.
    if (std::memcmp(PictureRow(g, kTop + int(r)), &known_[r * kWidth], kWidth) == 0) continue;
    if (first < 0) first = int(r);
    last = int(r);
  }
  if (first < 0) return false;
  const size_t n = size_t(last - first + 1) * kWidth;
  std::vector<uint8_t> delta(n);
  const uint8_t* now = PictureRow(g, kTop + first);
  uint8_t* before = &known_[size_t(first) * kWidth];
  for (size_t i = 0; i < n; ++i) {
    delta[i] = uint8_t(now[i] ^ before[i]);
    before[i] = now[i];
  }
  Step s{kTop + first, last - first + 1, {}};
  if (!Pack(delta, s.packed)) return true;  // no memory: no step
  s.packed.shrink_to_fit();
  // The redo steps were made against a picture that is now gone.
  for (const Step& r : redo_) bytes_ -= r.packed.size();
  redo_.clear();
  bytes_ += s.packed.size();
  undo_.push_back(std::move(s));
  Trim();
  return true;
}

void UndoHistory::Trim() {
  while (undo_.size() > kMinSteps && bytes_ > kBudgetBytes) {
    bytes_ -= undo_.front().packed.size();
    undo_.pop_front();
  }
}

void UndoHistory::Apply(const Step& s, Graphics& g) {
  const size_t n = size_t(s.rows) * kWidth;
  std::vector<uint8_t> delta(n);
  if (!Unpack(s.packed, delta)) return;
  uint8_t* known = &known_[size_t(s.top - kTop) * kWidth];
  // Works from known_, not the screen, so the two must agree beforehand. With 3 before and 5 after
  // the delta is 6: 5 ^ 6 = 3 and 3 ^ 6 = 5.
  for (size_t i = 0; i < n; ++i) known[i] = uint8_t(known[i] ^ delta[i]);
  for (int r = 0; r < s.rows; ++r) g.RestoreRow(s.top + r, known + size_t(r) * kWidth);
  // Otherwise the next Settle would compare rows for a change made here.
  knownChanges_ = g.ChangeCount();
}

// Undo and redo are one operation: the newest step of one stack is applied (its delta works
// both ways) and goes to the other.
bool UndoHistory::Shift(std::deque<Step>& from, std::deque<Step>& to, Graphics& g) {
  // A change not yet settled becomes the newest step, so Undo takes back that one first.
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
