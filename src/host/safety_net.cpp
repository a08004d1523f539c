/*
 * Carries out the host's undo, redo and open requests once the program has polled the mouse long
 * enough with no button down, and tracks whether the picture holds unsaved changes. AtPoll settles
 * the history before it empties waiting_, so the program's own changes are a step apart from the
 * host's, and returns the actions it took from the queue.
 */
#include "host/safety_net.h"

#include "files/picture_format.h"
#include "platform/machine.h"
#include "screen/geometry.h"

std::string HostAction::ScriptLine(const std::string& path) const {
  switch (kind) {
    case Kind::Undo:
      return "undo";
    case Kind::Redo:
      return "redo";
    case Kind::Open:
      return "open " + path;
  }
  return "";
}

void PaintCanvas(Machine& m, const std::vector<uint8_t>& canvas) {
  Graphics& g = m.graphics;
  for (int y = 0; y < kPictureHeight; ++y) {
    const int sy = kCanvasTop + y;
    // RestoreRow takes a whole screen row, so the pixels beside the canvas are copied to stay as
    // they are.
    std::vector<uint8_t> row(g.Pixels() + size_t(sy) * Graphics::kWidth,
                             g.Pixels() + size_t(sy + 1) * Graphics::kWidth);
    for (int x = 0; x < kPictureWidth; ++x) {
      size_t i = size_t(y) * kPictureWidth + size_t(x);
      // A canvas that is too short is filled up with colour 0.
      row[size_t(kCanvasLeft + x)] = i < canvas.size() ? canvas[i] & 15 : 0;
    }
    g.RestoreRow(sy, row.data());
  }
}

std::vector<HostAction> SafetyNet::AtPoll(Host::PollKind kind, Machine& m) {
  // Counted from the last poll that read the keyboard or saw a button down: the tool a
  // release ends reads the button once more before it returns.
  m.dos.NewPrint();
  const bool down = (m.mouse.Buttons() & 7) != 0;
  mouseRun_ = kind == Host::PollKind::Mouse && !down ? mouseRun_ + 1 : 0;
  std::vector<HostAction> done;
  const bool quiet = mouseRun_ >= kQuietRun;
  if (!quiet) return done;
  if (history_.Settle(m.graphics)) unsaved_ = true;
  // Checked after Settle, so a change and its commit seen at the same poll count as saved.
  if (m.dos.Commits() != commits_) {
    commits_ = m.dos.Commits();
    unsaved_ = false;
  }
  while (!waiting_.empty()) {
    HostAction a = std::move(waiting_.front());
    waiting_.pop_front();
    switch (a.kind) {
      case HostAction::Kind::Undo:
        if (history_.Undo(m.graphics)) unsaved_ = true;
        break;
      case HostAction::Kind::Redo:
        if (history_.Redo(m.graphics)) unsaved_ = true;
        break;
      case HostAction::Kind::Open:
        PaintCanvas(m, a.canvas);
        // Makes the opened picture a step of its own, which Undo can take back.
        history_.Settle(m.graphics);
        unsaved_ = false;
        break;
    }
    done.push_back(std::move(a));
  }
  return done;
}

void SafetyNet::Finish(Machine& m) {
  if (history_.Settle(m.graphics)) unsaved_ = true;
  if (m.dos.Commits() != commits_) unsaved_ = false;
}
