// The window host's drawing and its own services: the frames shown in the window, the
// title, the icon, screenshots and pictures dropped on the window.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "files/picture_format.h"
#include "host/display/icon.h"
#include "host/pictures/canvas.h"
#include "host/pictures/picture_files.h"
#include "host/pictures/png_image.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/x_clipboard.h"
#include "host/user_files/new_file.h"
#include "host/user_files/user_dirs.h"
#include "platform/dos_files.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

using namespace std::chrono_literals;

namespace {

int Millis(std::chrono::steady_clock::duration d) {
  return int(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

}  // namespace

void SdlHost::SetIcon() {
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormat(0, 2 * kIconSize, 2 * kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  for (int y = 0; y < 2 * kIconSize; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int x = 0; x < 2 * kIconSize; ++x) {
      int c = IconPixel(x / 2, y / 2);
      row[x] = c < 0 ? 0
                     : 0xFF000000u | uint32_t(kPalette[size_t(c)].r) << 16 |
                           uint32_t(kPalette[size_t(c)].g) << 8 | kPalette[size_t(c)].b;
    }
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void SdlHost::Title(const std::string& text) {
  if (!window_) return;
  SDL_SetWindowTitle(window_, text.c_str());
  const auto now = Clock::now();
  titleUntil_ = now + 4s;
  const std::string prefix = "Malerik: ";
  notice_.Show(text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text, now);
  pacing_.dirty = true;
  pacing_.lastShow = {};
}

void SdlHost::DrawNotice(SDL_Surface* surface, const uint32_t* colour) {
  const Notice::Place p = notice_.Where(Box(), surface->w, surface->h);
  for (int y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                            size_t(p.top + y) * size_t(surface->pitch)) +
                p.left;
    for (int x = 0; x < p.width; ++x) row[x] = colour[notice_.Pixel(p, x, y)];
  }
}

// A journal that cannot be written: said once, and the title keeps saying how to keep the
// drawing, since --resume cannot bring it back.
void SdlHost::CheckJournal() {
  if (!session_.JournalJustFailed()) return;
  std::fprintf(stderr,
               "malerik: the journal %s cannot be written (%s); malerik --resume cannot bring this session "
               "back: save the drawing with (Gem)\n",
               session_.Journal().Path().c_str(), std::strerror(errno));
  baseTitle_ = "Malerik (journalen kan ikke skrives: gem tegningen med (Gem))";
  Title("Malerik: journalen kan ikke skrives: gem tegningen med (Gem)");
}

void SdlHost::Open(const std::string& path) {
  std::vector<uint8_t> canvas;
  std::string error;
  if (ReadPictureFile(path, canvas, error)) {
    session_.Open(std::move(canvas), path);
  } else {
    std::fprintf(stderr, "malerik: %s\n", error.c_str());
    Title("Malerik: " + error);
  }
}

// Ctrl+Shift+C: the Canvas as a PNG on the clipboard; the title says so once it is there.
void SdlHost::CopyCanvas() {
  if (!machine_) return;
  std::vector<uint8_t> png;
  std::string error;
  if (!EncodePalettePng(CanvasOf(machine_->graphics).data(), kPictureWidth, kPictureHeight, png, error)) {
    Title("Malerik: " + error);
    return;
  }
  if (!clipboard_) clipboard_ = std::make_unique<XClipboard>(wake_[1]);
  clipboard_->Copy(std::move(png));
  CheckClipboard();
}

// Ctrl+Shift+V: the clipboard's picture is asked for; it opens when it comes.
void SdlHost::Paste() {
  if (!clipboard_) clipboard_ = std::make_unique<XClipboard>(wake_[1]);
  clipboard_->Paste();
  CheckClipboard();
}

void SdlHost::CheckClipboard() {
  while (std::optional<XClipboard::Answer> a = clipboard_->Take()) {
    if (a->kind == XClipboard::Answer::Copied) {
      Title("Malerik: lærredet er kopieret til udklipsholderen");
    } else if (a->kind == XClipboard::Answer::Failed) {
      Title("Malerik: " + a->message);
    } else {
      std::vector<uint8_t> canvas;
      std::string error;
      const PngRead read = PngCanvas(a->png, "the clipboard's picture", canvas, error);
      if (read != PngRead::Ok) {
        std::fprintf(stderr, "malerik: %s\n", error.c_str());
        Title(read == PngRead::TooLarge ? "Malerik: billedet på udklipsholderen er for stort"
                                        : "Malerik: billedet på udklipsholderen kan ikke læses");
        continue;
      }
      session_.Paste(std::move(canvas));
      pacing_.InputCame();
      Title("Malerik: billedet fra udklipsholderen er sat ind");
    }
  }
}

// The screen without the pointer as a PNG in the user's pictures directory; the title says
// where for a few seconds.
void SdlHost::Screenshot() {
  if (!machine_) return;
  std::string error;
  fs::path dir = PicturesDirectory();
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::time_t t = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
  std::vector<uint8_t> png;
  fs::path file;
  if (EncodePalettePng(machine_->graphics.Pixels(), Graphics::kWidth, Graphics::kHeight, png, error)) {
    file = WriteNewNumbered(
        dir,
        [&](int n) {
          std::string name = std::string("malerik-") + stamp;
          if (n > 1) name.append("-").append(std::to_string(n));
          return name + ".png";
        },
        png, NewFileMode(), error);
  }
  if (!file.empty()) {
    Title("Malerik: " + file.string());
  } else {
    std::fprintf(stderr, "malerik: %s\n", error.c_str());
    Title("Malerik: " + error);
  }
}

Letterbox SdlHost::Box() const {
  int pw = Graphics::kWidth, ph = Graphics::kHeight, ww = 0, wh = 0;
  if (window_) {
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
  }
  return Letterbox::For(pw, ph, ww, wh);
}

void SdlHost::Snapshot() {
  if (!machine_) return;
  frames_.Take(*machine_);
  pacing_.Taken();
}

void SdlHost::ScreenChanged() {
  if (pacing_.ChangeTakesFrame(Clock::now())) Snapshot();
}

void SdlHost::PresentIfDue(bool atPoll, Clock::time_point now) {
  if (pacing_.FrameDue(now, atPoll)) Snapshot();
  if (pacing_.pending) Present(now);
}

void SdlHost::GlyphDrawn() {
  if (!window_ || session_.Replaying()) return;
  auto until = pacing_.GlyphDrawn(Clock::now());
  if (!until) return;
  // The window stays responsive while the row is redrawn and shows it as it grows. What
  // arrives meanwhile reaches the program at its next poll, as every event does.
  for (auto now = Clock::now(); now < *until; now = Clock::now()) {
    PresentIfDue(false, now);
    auto wait = pacing_.PaceWait(now, *until);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, std::max(1, Millis(wait) - 1))) Receive(e);
    while (SDL_PollEvent(&e)) Receive(e);
  }
}

void SdlHost::PointerPlaced(int x, int y) {
  // Only the program moves the system's pointer: where it puts its own. (Not while a journal
  // replays: the moves it made are in the journal.)
  if (!window_ || session_.Replaying()) return;
  int wx, wy;
  Box().ToWindow(x, y, wx, wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

void SdlHost::ToggleFullscreen() {
  if (!window_) return;
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  forceShow_ = true;
  pacing_.dirty = true;
}

void SdlHost::Present(Clock::time_point now) {
  pacing_.Shown(now);
  SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
  if (!surface || surface->format->BytesPerPixel != 4) return;
  const int w = Graphics::kWidth;
  // The rows and columns that differ from the frame shown, or all of them.
  const bool whole = forceShow_;
  if (whole) frames_.Reset();
  forceShow_ = false;
  const FrameRect changed = frames_.Show();
  const bool notice = notice_.Active(now);
  if (changed.Empty() && !notice) return;  // the same frame again
  const int top = changed.top, bottom = changed.bottom, left = changed.left, right = changed.right;
  Letterbox box = Box();
  const int s = box.scale;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  uint32_t colour[16];
  for (size_t i = 0; i < 16; ++i) {
    colour[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  }
  // Clipped to the surface, in case the window is smaller than the screen.
  int maxX = std::min(right, (surface->w - box.left) / s - 1),
      maxY = std::min(bottom, (surface->h - box.top) / s - 1);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (int y = top; y <= maxY; ++y) {
    const uint8_t* src = frames_.Taken().data() + size_t(y) * w;
    auto* first = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                              size_t(box.top + y * s) * size_t(surface->pitch)) +
                  box.left;
    for (int x = left; x <= maxX; ++x) std::fill_n(first + x * s, s, colour[src[x] & 15]);
    for (int k = 1; k < s; ++k) {
      auto* row =
          reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(first) + size_t(k) * size_t(surface->pitch));
      std::memcpy(row + left * s, first + left * s, size_t(maxX - left + 1) * size_t(s) * 4);
    }
  }
  if (notice) DrawNotice(surface, colour);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  SDL_Rect rects[2];
  int n = 0;
  if (!changed.Empty()) {
    rects[n++] = {box.left + left * s, box.top + top * s, (right - left + 1) * s, (bottom - top + 1) * s};
  }
  if (notice) {
    const Notice::Place p = notice_.Where(box, surface->w, surface->h);
    rects[n++] = {p.left, p.top, p.width, p.height};
  }
  SDL_UpdateWindowSurfaceRects(window_, rects, n);
}
