// What a host asks of the picture from outside the program: undo, redo, and a picture opened
// onto the Canvas. They wait for a quiet poll of the program (see PictureHistory), so the
// script player and input delivery only hand them on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HostAction {
  // UndoTap: two fingers on the picture, which undo what the first drew (the steps beyond
  // `steps`, the undo steps there were when it touched) and, for a tap, one step more.
  enum class Kind { Undo, Redo, Open, UndoTap } kind = Kind::Undo;
  std::vector<uint8_t> canvas;  // Open: 626 x 421 colour indices
  std::string source;           // Open: where the picture came from, for the recording
  // Open: whether the picture is in a file of the user's, so that it counts as saved (not
  // one pasted, nor one a journal kept).
  bool fromFile = true;
  size_t steps = 0;     // UndoTap
  bool oneMore = true;  // UndoTap: a tap, not fingers that moved
};

// Where such requests go.
class HostActions {
 public:
  virtual ~HostActions() = default;
  virtual void Request(HostAction action) = 0;
};
