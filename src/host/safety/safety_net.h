// What the hosts add around the program at its quiet polls: undo and redo of the picture, and
// pictures opened from outside. A quiet poll is one of a menu or the main loop: a mouse poll
// after a run of mouse polls with no button down. A drag holds a button; an entry, a
// message and the title screen read the keyboard; so none of those is ever interrupted, and
// the program never sees a picture change under a tool. Both hosts apply the same rule, so a
// recording replays exactly.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "host/safety/undo_history.h"
#include "platform/host.h"

class Machine;

struct HostAction {
  enum class Kind { Undo, Redo, Open } kind = Kind::Undo;
  std::vector<uint8_t> canvas;  // Open: 626 x 421 colour indices
  std::string source;           // Open: where the picture came from, for the recording
  // Open: whether the picture is in a file of the user's, so that it counts as saved (not
  // one pasted, nor one a journal kept).
  bool fromFile = true;

  // The line of an event script that asks for it (for Open, naming `path`).
  std::string ScriptLine(const std::string& path = "") const;
};

class SafetyNet {
 public:
  // Mouse polls in a row before one is quiet: more than a pass of any menu loop.
  static constexpr int kQuietRun = 8;

  void Request(HostAction action) { waiting_.push_back(std::move(action)); }
  // Whether an action waits for a quiet poll; the hosts hold later input back until then,
  // so that it applies to the picture as it was when it was asked for.
  bool Waiting() const { return !waiting_.empty(); }

  // At every poll, after its input: settles the picture's last change into a step and, at a
  // quiet poll, carries out what waits. Returns what was carried out, in order.
  std::vector<HostAction> AtPoll(Host::PollKind kind, Machine& m);

  // Whether the picture differs from the one last saved to a file, loaded or opened (or the
  // one at the start): for the warning at the end of a session, and the page's before it
  // closes. A change undone, or redone to the saved picture again, is no change.
  bool Unsaved(const Machine& m) const;

  // How many changes of the picture became steps, ever (the journal notes the first).
  long Changes() const { return changes_; }

  const UndoHistory& History() const { return history_; }
  // At the end of a run: the last change counts too.
  void Finish(Machine& m);

 private:
  int mouseRun_ = 0;
  // The picture as last saved, loaded or opened, rows UndoHistory::kTop..kBottom.
  void KeepAsSaved(const Machine& m);

  std::deque<HostAction> waiting_;
  UndoHistory history_;
  std::vector<uint8_t> saved_;
  long commits_ = 0;
  long wholeReads_ = 0;
  long changes_ = 0;
};

// Paints a Canvas of 626 x 421 colour indices on the screen, as a load does.
void PaintCanvas(Machine& m, const std::vector<uint8_t>& canvas);
// The Canvas on the screen now, as 626 x 421 colour indices.
std::vector<uint8_t> CanvasOf(const Machine& m);
