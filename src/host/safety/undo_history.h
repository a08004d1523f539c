// Undo and redo of the picture, kept by the hosts around the program, which knows nothing of
// it. At each quiet poll (a menu or the main loop waiting, see SafetyNet) what changed in
// the picture since the last one is one step: a drag, a placed text, "(Ny)", a load. A step
// keeps only the rows that changed, as the exclusive-or of before and after, compressed, so
// that undo and redo are the same operation and a hundred full-Canvas steps take little.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class Graphics;

class UndoHistory {
 public:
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
    int top = 0;                  // first changed row
    int rows = 0;                 // how many
    std::vector<uint8_t> packed;  // zlib: the exclusive-or of the rows before and after
  };
  void Apply(const Step& s, Graphics& g);
  bool Shift(std::deque<Step>& from, std::deque<Step>& to, Graphics& g);
  void Trim();

  std::vector<uint8_t> known_;  // the picture at the last settle, rows kTop..kBottom
  uint64_t knownChanges_ = ~uint64_t(0);
  std::deque<Step> undo_;
  std::deque<Step> redo_;
  size_t bytes_ = 0;
};
