#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include "host/display/frames.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/palette.h"

namespace {

using namespace std::chrono_literals;

// The page is drawn and its events handled only while the program yields: a loop that
// never waits still yields this often.
constexpr auto kYieldEvery = 8ms;

int Millis(std::chrono::steady_clock::duration d) {
  return int(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

}  // namespace

// The browser's turn: a timer, or a message when no time is to pass (timers of 0 are
// stretched to 4 ms by browsers); input wakes it early.
EM_ASYNC_JS(void, web_yield, (int ms), {
  await new Promise(function(resolve) {
    Module.malerikWake = resolve;
    if (ms > 0) {
      setTimeout(resolve, ms);
    } else {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() { resolve(); };
      channel.port2.postMessage(0);
    }
  });
  Module.malerikWake = null;
});

EM_JS(void, web_wake, (), {
  if (Module.malerikWake) Module.malerikWake();
});

EM_JS(void, web_present, (const uint8_t* rgba, int x, int y, int w, int h),
      { Module.malerikPage.present(rgba, x, y, w, h); });

EM_JS(void, web_place, (double left, double top, double width, double height),
      { Module.malerikPage.place(left, top, width, height); });

EM_JS(void, web_measure, (), { Module.malerikPage.measure(); });

EM_JS(void, web_store, (), { Module.malerikPage.store(); });

EM_JS(void, web_notice, (const char* text), { Module.malerikPage.notice(text); });

// Why the page's last store of C: in the browser failed: 0 it did not, 1 the browser's room
// for the site is full, 2 anything else.
EM_JS(int, web_store_failure, (), { return Module.malerikPage.storeFailure(); });

namespace {

// A save is done when the browser has it: the folder's flush waits for the page's store
// (the runtime's flush of a file system the page keeps), and its failure fails the save, as a
// full disk does.
int PageFolderSync(const std::filesystem::path& dir) {
  if (int err = SyncFolderToDisk(dir)) return err;
  switch (web_store_failure()) {
    case 0:
      return 0;
    case 1:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace

EM_JS(void, web_history, (int canUndo, int canRedo), { Module.malerikPage.history(canUndo, canRedo); });

WebHost::WebHost(Session& session) : session_(session) {
  instance_ = this;
  SetFolderSync(PageFolderSync);
  pacing_.frameInterval = std::chrono::milliseconds(16);  // a page cannot ask the display
  rgba_.assign(size_t(Graphics::kWidth) * Graphics::kHeight * 4, 255);
}

WebHost::~WebHost() {
  SetFolderSync(nullptr);
  if (instance_ == this) instance_ = nullptr;
}

bool WebHost::OpenDisplay() {
  open_ = true;
  web_measure();
  pacing_.dirty = true;
  forceShow_ = true;
  pacing_.InputCame();
  pacing_.lastShow = {};  // the first thing drawn is shown at once
  return true;
}

void WebHost::Push(InputEvent e) {
  input_.Push(std::move(e));
  pacing_.InputCame();
  web_wake();
}

void WebHost::Paste(std::vector<uint8_t> canvas) {
  session_.Paste(std::move(canvas));
  pacing_.InputCame();
  web_wake();
}

void WebHost::UndoTap(size_t steps, bool oneMore) {
  session_.UndoTap(steps, oneMore);
  pacing_.InputCame();
  web_wake();
}

void WebHost::Layout(double width, double height, double pixelRatio) {
  fit_ = PageFit::For(width, height, pixelRatio);
  web_place(fit_.left, fit_.top, fit_.width, fit_.height);
}

void WebHost::PointerAt(double x, double y) {
  int sx, sy;
  fit_.ToScreen(x, y, sx, sy);
  pointerX_ = sx;
  pointerY_ = sy;
  Push(InputEvent::MoveTo(sx, sy));
}

void WebHost::PointerBy(double dx, double dy) {
  const double perPixel = fit_.ScreenPerCss();
  pointerX_ = std::clamp(pointerX_ + dx * perPixel, 0.0, double(Graphics::kWidth - 1));
  pointerY_ = std::clamp(pointerY_ + dy * perPixel, 0.0, double(Graphics::kHeight - 1));
  Push(InputEvent::MoveTo(int(pointerX_), int(pointerY_)));
}

void WebHost::PointerStep(int dx, int dy) {
  pointerX_ = std::clamp(std::floor(pointerX_) + dx, 0.0, double(Graphics::kWidth - 1));
  pointerY_ = std::clamp(std::floor(pointerY_) + dy, 0.0, double(Graphics::kHeight - 1));
  Push(InputEvent::MoveTo(int(pointerX_), int(pointerY_)));
}

void WebHost::Button(bool down, int button) {
  Push(InputEvent::Button(down, button, int(pointerX_), int(pointerY_)));
}

bool WebHost::TakeFilesChanged() {
  bool changed = printed_;
  printed_ = false;
  return changed;
}

void WebHost::Deliver(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::Quit) throw ProgramEnd{0};
  pacing_.InputDelivered();
  session_.Deliver(*machine_, e, input_.Polls());
}

void WebHost::Yield(Clock::duration wait) {
  web_yield(wait > Clock::duration::zero() ? std::max(1, Millis(wait)) : 0);
  lastYield_ = Clock::now();
}

void WebHost::BeforePoll(PollKind kind) {
  if (EndRequested()) throw ProgramEnd{0};
  if (!machine_) return;
  if (session_.Replaying()) {
    // Resuming: the old session's input at full speed, nothing live until it is all in.
    input_.Poll();
    if (session_.Replay(*machine_, kind, input_.Polls())) {
      if (Clock::now() - lastYield_ >= kYieldEvery) Yield(Clock::duration::zero());
      return;
    }
    pacing_.InputCame();
    pacing_.dirty = true;
  }
  for (const InputEvent& e : input_.Poll(kind)) Deliver(e);
  session_.AfterInput(*machine_, kind, input_.Polls());
  while (auto notice = session_.TakeNotice()) {
    const std::string text = "Malerik: " + *notice;
    web_notice(text.c_str());
  }
  if (TakeFilesChanged()) web_store();
  // The page's undo and redo buttons, greyed when there is nothing to take back or bring again.
  const UndoHistory& steps = session_.Picture().Steps();
  const int history = (steps.UndoSteps() > 0 ? 1 : 0) | (steps.RedoSteps() > 0 ? 2 : 0);
  if (history != history_) {
    history_ = history;
    web_history(history & 1, history >> 1);
  }
  PresentIfDue(true);

  auto now = Clock::now();
  const bool held = (machine_->mouse.Buttons() & 7) != 0;
  Clock::duration wait = pacing_.PollWait(now, input_.WaitBound(), held);
  // (The page's journal is written to the browser's storage by the page, every few seconds;
  // here it goes from the program's memory to the page's at least once a second.)
  if (auto flush = session_.FlushDueIn(now)) wait = std::min(wait, *flush);
  session_.FlushIfDue(now);
  if (wait > Clock::duration::zero() || now - lastYield_ >= kYieldEvery) Yield(wait);
}

void WebHost::Snapshot() {
  if (!machine_) return;
  frames_.Take(*machine_);
  pacing_.Taken();
}

void WebHost::ScreenChanged() {
  if (pacing_.ChangeTakesFrame(Clock::now())) Snapshot();
}

void WebHost::PresentIfDue(bool atPoll) {
  if (pacing_.FrameDue(Clock::now(), atPoll)) Snapshot();
  if (pacing_.pending) Present();
}

void WebHost::Present() {
  pacing_.Shown(Clock::now());
  if (!open_ || frames_.Taken().empty()) return;
  if (forceShow_) frames_.Reset();
  forceShow_ = false;
  const FrameRect r = frames_.Show();
  if (r.Empty()) return;
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) {
      size_t i = size_t(y) * Graphics::kWidth + size_t(x);
      const Rgb& c = kPalette[frames_.Taken()[i] & 15];
      rgba_[i * 4] = c.r;
      rgba_[i * 4 + 1] = c.g;
      rgba_[i * 4 + 2] = c.b;
    }
  }
  web_present(rgba_.data(), r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

void WebHost::GlyphDrawn() {
  if (!open_) return;
  auto until = pacing_.GlyphDrawn(Clock::now());
  if (!until) return;
  // The page shows the row as it grows; input waits for the next poll.
  for (auto now = Clock::now(); now < *until; now = Clock::now()) {
    PresentIfDue(false);
    auto wait = pacing_.PaceWait(now, *until);
    Yield(wait);
  }
}

void WebHost::PointerPlaced(int x, int y) {
  // The system's pointer cannot be moved by a page; while the page holds it, moves go on
  // from where the program put its own.
  pointerX_ = x;
  pointerY_ = y;
}
