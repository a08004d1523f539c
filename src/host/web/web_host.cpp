#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "host/frame.h"
#include "platform/machine.h"
#include "platform/palette.h"

namespace {

using namespace std::chrono_literals;

// As in the window: no input for this long and a poll sleeps until input comes (or a
// while passes); with input coming, a poll gives the browser a millisecond.
constexpr auto kIdleAfter = 50ms;
constexpr auto kIdleWait = 100ms;
constexpr auto kBusyWait = 1ms;
// The page is drawn and its events handled only while the program yields: a loop that
// never waits still yields this often.
constexpr auto kYieldEvery = 8ms;
constexpr auto kFrameInterval = 16ms;
constexpr auto kLate = 4ms;
// Text output paced as on the original PC (see the window host).
constexpr auto kGlyphTime = 280us;
constexpr auto kPaceChunk = 4ms;
constexpr auto kNewRun = 20ms;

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

EM_JS(void, web_place, (int scale, int left, int top, double ratio),
      { Module.malerikPage.place(scale, left, top, ratio); });

EM_JS(void, web_measure, (), { Module.malerikPage.measure(); });

EM_JS(void, web_store, (), { Module.malerikPage.store(); });

WebHost::WebHost() {
  instance_ = this;
  rgba_.assign(size_t(Graphics::kWidth) * Graphics::kHeight * 4, 255);
}

WebHost::~WebHost() {
  if (instance_ == this) instance_ = nullptr;
}

bool WebHost::OpenDisplay() {
  open_ = true;
  web_measure();
  dirty_ = true;
  forceShow_ = true;
  lastInput_ = Clock::now();
  Snapshot();
  Present();
  return true;
}

void WebHost::Push(InputEvent e) {
  input_.Push(std::move(e));
  lastInput_ = Clock::now();
  web_wake();
}

void WebHost::Layout(double width, double height, double pixelRatio) {
  pixelRatio_ = pixelRatio > 0 ? pixelRatio : 1;
  box_ = Letterbox::For(int(std::lround(width * pixelRatio_)), int(std::lround(height * pixelRatio_)),
                        int(std::lround(width)), int(std::lround(height)));
  web_place(box_.scale, box_.left, box_.top, pixelRatio_);
}

void WebHost::PointerAt(double x, double y) {
  int sx, sy;
  box_.ToScreen(x, y, sx, sy);
  pointerX_ = sx;
  pointerY_ = sy;
  Push(InputEvent::MoveTo(sx, sy));
}

void WebHost::PointerBy(double dx, double dy) {
  // A CSS pixel of movement is a screen pixel over the scale's device pixels.
  double perPixel = pixelRatio_ / box_.scale;
  pointerX_ = std::clamp(pointerX_ + dx * perPixel, 0.0, double(Graphics::kWidth - 1));
  pointerY_ = std::clamp(pointerY_ + dy * perPixel, 0.0, double(Graphics::kHeight - 1));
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
  Machine& m = *machine_;
  switch (e.kind) {
    case InputEvent::Kind::Quit:
      throw ProgramEnd{0};
    case InputEvent::Kind::Move:
      m.mouse.HostMove(e.x, e.y);
      break;
    case InputEvent::Kind::Press:
    case InputEvent::Kind::Release:
      m.mouse.HostButton(e.button, e.kind == InputEvent::Kind::Press);
      lastInput_ = Clock::now();
      break;
    case InputEvent::Kind::Keys:
      m.keyboard.TypeKey(e.codes);
      break;
    case InputEvent::Kind::Break:
      m.keyboard.Break();
      break;
    case InputEvent::Kind::Undo:
    case InputEvent::Kind::Redo:
      net_.Request(
          {e.kind == InputEvent::Kind::Undo ? HostAction::Kind::Undo : HostAction::Kind::Redo, {}, {}});
      break;
  }
}

void WebHost::Yield(Clock::duration wait) {
  web_yield(wait > Clock::duration::zero() ? std::max(1, Millis(wait)) : 0);
  lastYield_ = Clock::now();
}

void WebHost::BeforePoll(PollKind kind) {
  if (EndRequested()) throw ProgramEnd{0};
  if (!machine_) return;
  for (const InputEvent& e : input_.Poll()) Deliver(e);
  net_.AtPoll(kind, *machine_);
  if (TakeFilesChanged()) web_store();
  PresentIfDue(true);

  auto now = Clock::now();
  Clock::duration wait =
      now - lastInput_ > kIdleAfter ? Clock::duration(kIdleWait) : Clock::duration(kBusyWait);
  if (auto bound = input_.WaitBound()) wait = std::min(wait, *bound);
  if (dirty_) wait = std::min(wait, std::max(Clock::duration::zero(), lastShow_ + kFrameInterval - now));
  if (wait > Clock::duration::zero() || now - lastYield_ >= kYieldEvery) Yield(wait);
}

void WebHost::Snapshot() {
  if (!machine_) return;
  ComposeFrame(*machine_, next_);
  pending_ = true;
  dirty_ = false;
}

void WebHost::ScreenChanged() {
  dirty_ = true;
  if (!pending_ && Clock::now() - lastShow_ >= kFrameInterval) Snapshot();
}

void WebHost::PresentIfDue(bool atPoll) {
  auto now = Clock::now();
  if (!pending_ && dirty_ && now - lastShow_ >= kFrameInterval + (atPoll ? kLate : 0us)) Snapshot();
  if (pending_) Present();
}

void WebHost::Present() {
  pending_ = false;
  lastShow_ = Clock::now();
  if (!open_ || next_.empty()) return;
  FrameRect r{0, 0, Graphics::kWidth - 1, Graphics::kHeight - 1};
  if (!forceShow_ && shown_.size() == next_.size()) {
    r = ChangedRect(next_, shown_);
    if (r.Empty()) return;
  }
  forceShow_ = false;
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) {
      size_t i = size_t(y) * Graphics::kWidth + size_t(x);
      const Rgb& c = kPalette[next_[i] & 15];
      rgba_[i * 4] = c.r;
      rgba_[i * 4 + 1] = c.g;
      rgba_[i * 4 + 2] = c.b;
    }
  }
  std::swap(shown_, next_);
  web_present(rgba_.data(), r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

void WebHost::GlyphDrawn() {
  if (!open_) return;
  auto now = Clock::now();
  if (now - paceUntil_ > kNewRun) paceUntil_ = now;
  paceUntil_ += kGlyphTime;
  if (paceUntil_ - now < kPaceChunk) return;
  // The page shows the row as it grows; input waits for the next poll.
  while ((now = Clock::now()) < paceUntil_) {
    PresentIfDue(false);
    auto wait = paceUntil_ - now;
    if (dirty_) wait = std::min(wait, std::max(Clock::duration(1ms), lastShow_ + kFrameInterval - now));
    Yield(wait);
  }
}

void WebHost::PointerPlaced(int x, int y) {
  // The system's pointer cannot be moved by a page; while the page holds it, moves go on
  // from where the program put its own.
  pointerX_ = x;
  pointerY_ = y;
}
