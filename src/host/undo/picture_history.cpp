#include "host/undo/picture_history.h"

#include <cstring>

#include "host/pictures/canvas.h"
#include "platform/machine.h"

void PictureHistory::KeepAsSaved(const Machine& m) {
  commits_ = m.dos.Commits();
  wholeReads_ = m.dos.WholeReads();
  const uint8_t* from = m.graphics.Pixels() + size_t(UndoHistory::kTop) * Graphics::kWidth;
  saved_.assign(from, from + size_t(UndoHistory::kBottom - UndoHistory::kTop + 1) * Graphics::kWidth);
}

bool PictureHistory::Unsaved(const Machine& m) const {
  if (saved_.empty()) return false;
  const uint8_t* now = m.graphics.Pixels() + size_t(UndoHistory::kTop) * Graphics::kWidth;
  return std::memcmp(now, saved_.data(), saved_.size()) != 0;
}

std::vector<HostAction> PictureHistory::AtPoll(Host::PollKind kind, Machine& m) {
  // Counted from the last poll that read the keyboard or saw a button down: the tool a
  // release ends reads the button once more before it returns.
  m.dos.NewPrint();
  // A save or a load has just ended (nothing polls during one): the picture as it is now is
  // the one in the file.
  if (!saved_.empty() && (m.dos.Commits() != commits_ || m.dos.WholeReads() != wholeReads_)) KeepAsSaved(m);
  const bool down = (m.mouse.Buttons() & 7) != 0;
  mouseRun_ = Host::IsMouse(kind) && !down ? mouseRun_ + 1 : 0;
  std::vector<HostAction> done;
  const bool quiet = mouseRun_ >= kQuietRun;
  if (!quiet) return done;
  if (saved_.empty()) KeepAsSaved(m);  // the first quiet poll: the working screen at the start
  if (history_.Settle(m.graphics)) ++changes_;
  while (!waiting_.empty()) {
    HostAction a = std::move(waiting_.front());
    waiting_.pop_front();
    switch (a.kind) {
      case HostAction::Kind::Undo:
        if (!history_.Undo(m.graphics)) nothingToUndo_ = true;
        break;
      case HostAction::Kind::Redo:
        if (!history_.Redo(m.graphics)) nothingToRedo_ = true;
        break;
      case HostAction::Kind::Open:
        PaintCanvas(m.graphics, a.canvas);
        if (history_.Settle(m.graphics)) ++changes_;
        if (a.fromFile) KeepAsSaved(m);
        break;
      case HostAction::Kind::UndoTap:
        // Carried out, and so kept, as the undos it comes to: a recording replays them.
        while (history_.UndoSteps() > a.steps && history_.Undo(m.graphics)) done.push_back({});
        if (a.oneMore) {
          if (!history_.Undo(m.graphics)) nothingToUndo_ = true;
          done.push_back({});
        }
        continue;
    }
    done.push_back(std::move(a));
  }
  return done;
}

void PictureHistory::Finish(Machine& m) {
  if (!saved_.empty() && (m.dos.Commits() != commits_ || m.dos.WholeReads() != wholeReads_)) KeepAsSaved(m);
  if (history_.Settle(m.graphics)) ++changes_;
}
