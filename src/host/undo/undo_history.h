// Undo and redo of the picture, kept by the hosts around the program, which knows nothing of
// it. At each quiet poll (a menu or the main loop waiting, see PictureHistory) what changed in
// the picture since the last one is one step: a drag, a placed text, "(Ny)", a load. A step
// keeps, of each row that changed, the spans of changed pixels, as the exclusive-or of before
// and after, so that undo and redo are the same operation and a dot costs a few bytes; large
// steps are deflated when the history reaches its budget, so a hundred full-Canvas steps
// take little.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class Graphics;

class UndoHistory {
 public:
  UndoHistory();
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // The picture: every row between the status strip at the top and the menu row at the
  // bottom, frames included; the strip and the row show the program's state.
  static constexpr int kTop = 24;
  static constexpr int kBottom = 469;
  // Steps are dropped from the oldest once they take more than this, but never below
  // kMinSteps.
  static constexpr size_t kBudgetBytes = 8u << 20;
  static constexpr size_t kMinSteps = 100;

  // Notes the picture as it is now as the state nothing can be undone past.
  void Reset(const Graphics& g);
  // The change since the last settle, if any, becomes a step; steps that could be redone
  // are dropped. True when there was a change.
  bool Settle(const Graphics& g);
  // Each false when there is nothing to undo or redo. The picture on the screen changes.
  bool Undo(Graphics& g);
  bool Redo(Graphics& g);

  size_t UndoSteps() const { return undo_.size(); }
  size_t RedoSteps() const { return redo_.size(); }
  // Memory the steps take.
  size_t Bytes() const { return bytes_; }

 private:
  struct Step {
    // A coding byte, then for every changed span, row by row: the row, the span's first x and
    // length in pixels (16 bits each, little-endian) and its exclusive-or of before and
    // after; packed smaller when memory asks (see the coding in the .cpp).
    std::vector<uint8_t> packed;
  };
  struct Deflater;
  bool Compact(Step& s);
  bool Unpack(const std::vector<uint8_t>& packed);
  void Apply(const Step& s, Graphics& g);
  bool Shift(std::deque<Step>& from, std::deque<Step>& to, Graphics& g);
  void Trim();

  std::unique_ptr<Deflater> deflater_;
  std::vector<uint8_t> spans_;  // working memory, kept between steps
  std::vector<uint8_t> half_;
  std::vector<uint8_t> known_;  // the picture at the last settle, rows kTop..kBottom
  uint64_t knownChanges_ = 0;
  std::deque<Step> undo_;
  std::deque<Step> redo_;
  size_t bytes_ = 0;
};
