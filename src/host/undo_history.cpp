/*
 * Keeps undo and redo as compressed exclusive-or deltas of rows against known_, a copy of the
 * picture. Settle compares the screen with known_, makes the difference one step and brings known_
 * up to date. Undo and Redo settle first, then move a step from one stack to the other and put its
 * rows back on the screen. The total in bytes_ covers the packed steps of both stacks.
 */
#include "host/undo_history.h"

#include <zlib.h>

#include <cstring>

#include "platform/graphics.h"

namespace {

constexpr size_t kWidth = Graphics::kWidth;
constexpr size_t kRows = UndoHistory::kBottom - UndoHistory::kTop + 1;

const uint8_t* PictureRow(const Graphics& g, int y) { return g.Pixels() + size_t(y) * kWidth; }

}  // namespace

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
  knownChanges_ = g.ChangeCount();
  int first = -1, last = -1;
  for (size_t r = 0; r < kRows; ++r) {
    if (std::memcmp(PictureRow(g, kTop + int(r)), &known_[r * kWidth], kWidth) == 0) continue;
    if (first < 0) first = int(r);
    last = int(r);
  }
  if (first < 0) return false;
  // One band from the first to the last changed row, unchanged rows between them included: changes
  // in rows 10 and 12 give a delta of three rows.
  const size_t n = size_t(last - first + 1) * kWidth;
  std::vector<uint8_t> delta(n);
  const uint8_t* now = PictureRow(g, kTop + first);
  uint8_t* before = &known_[size_t(first) * kWidth];
  for (size_t i = 0; i < n; ++i) {
    delta[i] = uint8_t(now[i] ^ before[i]);
    before[i] = now[i];
  }
  Step s{kTop + first, last - first + 1, {}};
  uLongf size = compressBound(uLong(n));
  s.packed.resize(size);
  if (compress2(s.packed.data(), &size, delta.data(), uLong(n), 1) != Z_OK) {
    return true;  // no memory: no step
  }
  s.packed.resize(size);
  s.packed.shrink_to_fit();
  // A new change ends what could be redone, so those bytes leave the total before the stack is
  // emptied.
  for (const Step& r : redo_) bytes_ -= r.packed.size();
  redo_.clear();
  bytes_ += s.packed.size();
  undo_.push_back(std::move(s));
  Trim();
  return true;
}

void UndoHistory::Trim() {
  // Both conditions must hold, so with kMinSteps or fewer the total may stay over the budget.
  while (undo_.size() > kMinSteps && bytes_ > kBudgetBytes) {
    bytes_ -= undo_.front().packed.size();
    undo_.pop_front();
  }
}

void UndoHistory::Apply(const Step& s, Graphics& g) {
  const size_t n = size_t(s.rows) * kWidth;
  std::vector<uint8_t> delta(n);
  uLongf size = uLongf(n);
  if (uncompress(delta.data(), &size, s.packed.data(), uLong(s.packed.size())) != Z_OK || size != n) return;
  uint8_t* known = &known_[size_t(s.top - kTop) * kWidth];
  for (size_t i = 0; i < n; ++i) known[i] = uint8_t(known[i] ^ delta[i]);
  for (int r = 0; r < s.rows; ++r) g.RestoreRow(s.top + r, known + size_t(r) * kWidth);
  knownChanges_ = g.ChangeCount();
}

// Undo and redo are one operation: the newest step of one stack is applied (its delta works
// both ways) and goes to the other.
bool UndoHistory::Shift(std::deque<Step>& from, std::deque<Step>& to, Graphics& g) {
  // A change not yet settled becomes a step first: an undo then takes back that one, and a redo
  // finds its stack emptied.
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
