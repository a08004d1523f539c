// The picture's history, kept by the hosts around the program: undo and redo, pictures opened
// from outside, and whether the picture differs from the one last saved. All of it happens
// at the program's quiet polls. A quiet poll is one of a menu or the main loop: a mouse poll
// after a run of mouse polls with no button down. A drag holds a button; an entry, a
// message and the title screen read the keyboard; so none of those is ever interrupted, and
// the program never sees a picture change under a tool. Every host applies the same rule, so
// a recording replays exactly.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "host/undo/host_action.h"
#include "host/undo/undo_history.h"
#include "platform/host.h"

class Machine;

class PictureHistory : public HostActions {
 public:
  // Mouse polls in a row before one is quiet: more than a pass of any menu loop.
  static constexpr int kQuietRun = 8;

  void Request(HostAction action) override { waiting_.push_back(std::move(action)); }

  // At every poll, after its input: settles the picture's last change into a step and, at a
  // quiet poll, carries out what waits. Returns what was carried out, in order.
  std::vector<HostAction> AtPoll(Host::PollKind kind, Machine& m);

  // Whether the picture differs from the one last saved to a file, loaded or opened (or the
  // one at the start): for the warning at the end of a session, and the page's before it
  // closes. A change undone, or redone to the saved picture again, is no change.
  bool Unsaved(const Machine& m) const;

  // How many changes of the picture became steps, ever (the journal notes the first).
  long Changes() const { return changes_; }

  const UndoHistory& Steps() const { return history_; }
  // Undo or redo asked for with nothing to take back or bring again, since the last call.
  bool TakeNothingToUndo() { return std::exchange(nothingToUndo_, false); }
  bool TakeNothingToRedo() { return std::exchange(nothingToRedo_, false); }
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
  bool nothingToUndo_ = false, nothingToRedo_ = false;
};
