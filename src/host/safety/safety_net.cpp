#include "host/safety/safety_net.h"

#include <algorithm>
#include <cstring>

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
    std::vector<uint8_t> row(g.Pixels() + size_t(sy) * Graphics::kWidth,
                             g.Pixels() + size_t(sy + 1) * Graphics::kWidth);
    for (int x = 0; x < kPictureWidth; ++x) {
      size_t i = size_t(y) * kPictureWidth + size_t(x);
      row[size_t(kCanvasLeft + x)] = i < canvas.size() ? canvas[i] & 15 : 0;
    }
    g.RestoreRow(sy, row.data());
  }
}

std::vector<uint8_t> CanvasOf(const Machine& m) {
  std::vector<uint8_t> canvas(kPictureWords);
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint8_t* row = m.graphics.Pixels() + size_t(kCanvasTop + y) * Graphics::kWidth + kCanvasLeft;
    std::copy(row, row + kPictureWidth, canvas.begin() + std::ptrdiff_t(y) * kPictureWidth);
  }
  return canvas;
}

void SafetyNet::KeepAsSaved(const Machine& m) {
  commits_ = m.dos.Commits();
  wholeReads_ = m.dos.WholeReads();
  const uint8_t* from = m.graphics.Pixels() + size_t(UndoHistory::kTop) * Graphics::kWidth;
  saved_.assign(from, from + size_t(UndoHistory::kBottom - UndoHistory::kTop + 1) * Graphics::kWidth);
}

bool SafetyNet::Unsaved(const Machine& m) const {
  if (saved_.empty()) return false;
  const uint8_t* now = m.graphics.Pixels() + size_t(UndoHistory::kTop) * Graphics::kWidth;
  return std::memcmp(now, saved_.data(), saved_.size()) != 0;
}

std::vector<HostAction> SafetyNet::AtPoll(Host::PollKind kind, Machine& m) {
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
        history_.Undo(m.graphics);
        break;
      case HostAction::Kind::Redo:
        history_.Redo(m.graphics);
        break;
      case HostAction::Kind::Open:
        PaintCanvas(m, a.canvas);
        if (history_.Settle(m.graphics)) ++changes_;
        if (a.fromFile) KeepAsSaved(m);
        break;
    }
    done.push_back(std::move(a));
  }
  return done;
}

void SafetyNet::Finish(Machine& m) {
  if (!saved_.empty() && (m.dos.Commits() != commits_ || m.dos.WholeReads() != wholeReads_)) KeepAsSaved(m);
  if (history_.Settle(m.graphics)) ++changes_;
}
