#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

#include "host/png_image.h"
#include "host/sdl/key_map.h"
#include "platform/codepage.h"
#include "platform/machine.h"

namespace {

constexpr auto kFrame = std::chrono::microseconds(16667);
// Polls between a move and a press or release that came with it: more than one pass of any
// polling loop of the program, and a few microseconds only.
constexpr long long kSettlePolls = 8;
constexpr auto kPumpEvery = std::chrono::microseconds(500);
// Quiet this long (no input, no pixel) and the polling loops sleep on the event queue.
constexpr auto kIdleAfter = std::chrono::milliseconds(50);
// Text output as fast as on the original PC: replacing the menu row (mlBlank, 640 glyphs,
// then a line of up to 80) takes about 0.2 s.
constexpr double kGlyphMicros = 280.0;

}  // namespace

SdlHost::SdlHost(WindowOptions options) : options_(std::move(options)) {
  if (!options_.recordPath.empty()) {
    record_.open(options_.recordPath, std::ios::binary | std::ios::trunc);
    recordOk_ = bool(record_);
    if (record_) record_ << "# recorded by malerik --record\n";
  }
}

SdlHost::~SdlHost() {
  CloseDisplay();
  if (sdlStarted_) SDL_Quit();
}

bool SdlHost::OpenDisplay() {
  if (window_) return true;
  if (!sdlStarted_) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    sdlStarted_ = true;
  }
  int scale = options_.scale;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, 1280, 960};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = std::max(1, std::min((usable.w - 16) / Graphics::kWidth, (usable.h - 48) / Graphics::kHeight));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("Malerik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             Graphics::kWidth * scale, Graphics::kHeight * scale, flags);
  if (!window_) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    CloseDisplay();
    return false;
  }
  SDL_RenderSetLogicalSize(renderer_, Graphics::kWidth, Graphics::kHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               Graphics::kWidth, Graphics::kHeight);
  if (!texture_) {
    CloseDisplay();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  dirty_ = true;
  lastActivity_ = Clock::now();
  Present();
  return true;
}

void SdlHost::CloseDisplay() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlHost::Record(const std::string& line) {
  if (!record_.is_open()) return;
  long long gap = polls_ - lastRecordedPoll_;
  if (gap > 0) record_ << "wait " << gap << "\n";
  lastRecordedPoll_ = polls_;
  record_ << line << "\n";
  record_.flush();
  if (!record_) recordOk_ = false;
}

bool SdlHost::ToScreen(int wx, int wy, int& sx, int& sy) const {
  if (!renderer_) return false;
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
  sx = std::clamp(int(lx), 0, Graphics::kWidth - 1);
  sy = std::clamp(int(ly), 0, Graphics::kHeight - 1);
  return true;
}

void SdlHost::Handle(const SDL_Event& e) {
  if (!deferred_.empty()) {
    deferred_.push_back(e);
    return;
  }
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    // The program reads x, y and the buttons in polls of their own; a press that came with
    // a move, in the same batch of events, would meet the place before the move.
    if (polls_ - lastMotionPoll_ < kSettlePolls) {
      deferred_.push_back(e);
      return;
    }
    unsigned bit = 1u << (e.button.button & 31);
    if (e.type == SDL_MOUSEBUTTONDOWN) {
      pressedSincePoll_ |= bit;
    } else if (pressedSincePoll_ & bit) {
      deferred_.push_back(e);
      return;
    }
  }
  Apply(e);
}

void SdlHost::Apply(const SDL_Event& e) {
  if (!machine_) return;
  Machine& m = *machine_;
  switch (e.type) {
    case SDL_QUIT:
      Record("# the window was closed");
      throw ProgramEnd{0};
    case SDL_MOUSEMOTION: {
      int sx, sy;
      if (!ToScreen(e.motion.x, e.motion.y, sx, sy)) break;
      m.mouse.HostMove(sx, sy);
      lastMotionPoll_ = polls_;
      if (m.mouse.X() != sx || m.mouse.Y() != sy) {
        // The driver's window holds the pointer; the system's pointer stays with it.
        PointerPlaced(m.mouse.X(), m.mouse.Y());
      }
      Record("move " + std::to_string(m.mouse.X()) + " " + std::to_string(m.mouse.Y()));
      lastActivity_ = Clock::now();
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = e.button.button == SDL_BUTTON_LEFT    ? 0
              : e.button.button == SDL_BUTTON_RIGHT ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      if (b < 0) break;
      int sx, sy;
      if (ToScreen(e.button.x, e.button.y, sx, sy)) {
        // A press away from the pointer: the move first, the press a few polls later. (Where
        // the driver's window holds the pointer, the move changes nothing and the press goes.)
        int ox = m.mouse.X(), oy = m.mouse.Y();
        m.mouse.HostMove(sx, sy);
        if (m.mouse.X() != ox || m.mouse.Y() != oy) {
          lastMotionPoll_ = polls_;
          Record("move " + std::to_string(m.mouse.X()) + " " + std::to_string(m.mouse.Y()));
          deferred_.push_back(e);
          break;
        }
      }
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      m.mouse.HostButton(b, down);
      static const char* const names[3] = {"left", "right", "middle"};
      Record(std::string(down ? "press " : "release ") + names[b]);
      lastActivity_ = Clock::now();
      break;
    }
    case SDL_KEYDOWN: {
      KeyResult k = MapKeyDown(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
      if (k.kind == KeyResult::ToggleFullscreen) {
        ToggleFullscreen();
      } else if (k.kind == KeyResult::Break) {
        m.keyboard.Break();
        Record("break");
      } else if (k.kind == KeyResult::Codes) {
        std::string line = "key";
        for (uint8_t c : k.codes) {
          m.keyboard.Type(c);
          line += " " + std::to_string(c);
        }
        Record(line);
      }
      lastActivity_ = Clock::now();
      break;
    }
    case SDL_TEXTINPUT: {
      if (SDL_GetModState() & (KMOD_CTRL | KMOD_LALT)) break;  // handled as a key
      auto cp = Utf8ToCp865(e.text.text);
      if (!cp) break;  // no code page 865 code: the PC keyboard could not type it
      std::string line = "key";
      for (char c : *cp) {
        if (uint8_t(c) < 32) continue;
        m.keyboard.Type(uint8_t(c));
        line += " " + std::to_string(uint8_t(c));
      }
      if (line != "key") Record(line);
      lastActivity_ = Clock::now();
      break;
    }
    case SDL_WINDOWEVENT:
      dirty_ = true;
      break;
    default:
      break;
  }
}

void SdlHost::Pump(bool mayWait) {
  SDL_Event e;
  if (mayWait) {
    // Nothing has happened for a while: sleep until input comes or a frame is due.
    if (SDL_WaitEventTimeout(&e, 100)) Handle(e);
  }
  while (SDL_PollEvent(&e)) Handle(e);
  lastPump_ = Clock::now();
}

void SdlHost::BeforePoll() {
  ++polls_;
  pressedSincePoll_ = 0;
  if (!deferred_.empty()) {
    std::vector<SDL_Event> due;
    due.swap(deferred_);
    for (const SDL_Event& e : due) Handle(e);
  }
  auto now = Clock::now();
  bool idle = !dirty_ && now - lastActivity_ > kIdleAfter;
  if (idle || now - lastPump_ >= kPumpEvery) Pump(idle);
  if (dirty_ && Clock::now() - lastPresent_ >= kFrame) Present();
}

void SdlHost::ScreenChanged() {
  dirty_ = true;
  lastActivity_ = Clock::now();
  // A frame that falls due while a figure is being drawn and removed is shown at the next
  // change: half of those show a rubber band in place.
  if (Clock::now() - lastPresent_ >= kFrame) Present();
}

void SdlHost::GlyphDrawn() {
  if (!window_) return;
  glyphDebtUs_ += kGlyphMicros;
  if (glyphDebtUs_ < 4000) return;
  auto until = Clock::now() + std::chrono::microseconds(int64_t(glyphDebtUs_));
  glyphDebtUs_ = 0;
  if (dirty_) Present();
  // The window stays responsive while the row is redrawn. What arrives meanwhile reaches the
  // program at its next poll, as every event does, so that a recording replays exactly.
  while (Clock::now() < until) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) deferred_.push_back(e);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

void SdlHost::PointerPlaced(int x, int y) {
  if (!window_ || !renderer_) return;
  SDL_Rect vp;
  SDL_RenderGetViewport(renderer_, &vp);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_WarpMouseInWindow(window_, int((vp.x + x + 0.5f) * sx), int((vp.y + y + 0.5f) * sy));
}

void SdlHost::ToggleFullscreen() {
  if (!window_) return;
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  dirty_ = true;
}

void SdlHost::Present() {
  lastPresent_ = Clock::now();
  if (!texture_ || !machine_) return;
  dirty_ = false;
  const Machine& m = *machine_;
  void* raw = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &raw, &pitch) != 0) return;
  const uint8_t* px = m.graphics.Pixels();
  uint32_t argb[16];
  for (int i = 0; i < 16; ++i) {
    argb[i] = 0xFF000000u | uint32_t(kPalette[size_t(i)].r) << 16 | uint32_t(kPalette[size_t(i)].g) << 8 |
              kPalette[size_t(i)].b;
  }
  for (int y = 0; y < Graphics::kHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw) + y * pitch);
    const uint8_t* src = px + size_t(y) * Graphics::kWidth;
    for (int x = 0; x < Graphics::kWidth; ++x) row[x] = argb[src[x] & 15];
  }
  // The driver's pointer: screen mask by AND, cursor mask by exclusive or, on colour indices.
  if (m.mouse.Visible()) {
    const auto& shape = m.mouse.Shape();
    int ox = m.mouse.X() - m.mouse.HotX();
    int oy = m.mouse.Y() - m.mouse.HotY();
    for (int r = 0; r < 16; ++r) {
      int y = oy + r;
      if (y < 0 || y >= Graphics::kHeight) continue;
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw) + y * pitch);
      for (int c = 0; c < 16; ++c) {
        int x = ox + c;
        if (x < 0 || x >= Graphics::kWidth) continue;
        bool andBit = (shape[size_t(r)] >> (15 - c)) & 1;
        bool xorBit = (shape[size_t(16 + r)] >> (15 - c)) & 1;
        uint8_t v = px[size_t(y) * Graphics::kWidth + size_t(x)] & 15;
        v = uint8_t((andBit ? v : 0) ^ (xorBit ? 15 : 0));
        row[x] = argb[v];
      }
    }
  }
  SDL_UnlockTexture(texture_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}
