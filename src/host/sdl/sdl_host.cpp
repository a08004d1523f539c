#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "host/display/frames.h"
#include "host/display/icon.h"
#include "host/pictures/picture_files.h"
#include "host/pictures/png_image.h"
#include "host/sdl/key_map.h"
#include "host/sdl/x_clipboard.h"
#include "host/sdl/x_connection.h"
#include "host/user_files/new_file.h"
#include "host/user_files/user_dirs.h"
#include "platform/codepage.h"
#include "platform/dos_files.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The event queue is asked at most this often while the program polls on.
constexpr auto kPumpEvery = 1ms;
constexpr auto kWholePumpEvery = 50ms;

int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

int Millis(std::chrono::steady_clock::duration d) {
  return int(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

// Without a session bus named or one in the runtime folder, the bus library would look in
// every folder of PATH for dbus-launch to start one, a few milliseconds before the first
// frame, for nothing the window needs (a bus started so serves no input method or screen
// saver). SDL is told there is none; the print command and other children still see the
// environment as it was.
class NoBusAutolaunch {
 public:
  NoBusAutolaunch() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && *runtime && fs::is_socket(fs::path(runtime) / "bus", ec)) return;
    set_ = setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1) == 0;
  }
  ~NoBusAutolaunch() {
    if (set_) unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  NoBusAutolaunch(const NoBusAutolaunch&) = delete;
  NoBusAutolaunch& operator=(const NoBusAutolaunch&) = delete;

 private:
  bool set_ = false;
};

}  // namespace

SdlHost::SdlHost(WindowOptions options) : options_(options), session_(*options_.session) {
  if (!session_.Journal().IsOpen()) {
    baseTitle_ = "Malerik (uden journal: gem tegningen med (Gem))";
  }
}

SdlHost::~SdlHost() {
  clipboard_.reset();  // it writes to the wake pipe until it ends
  SdlHost::CloseDisplay();
  if (sdlStarted_) SDL_Quit();
  if (wake_[0] >= 0) {
    Host::WakeOnEnd(-1);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
}

bool SdlHost::OpenDisplay() {
  if (window_) return true;
  // No X and no Wayland: graphics fail to start, as the program reports, rather than a run
  // on an invisible off-screen driver. (SDL_VIDEODRIVER chooses one on purpose.)
  // The program's own two lines go to its text screen, as on the PC; this line, to standard
  // error, says which display it was.
  auto set = [](const char* name) -> const char* {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
  };
  const bool chosen = set("SDL_VIDEODRIVER") != nullptr;
  const char* x = set("DISPLAY");
  const char* wayland = set("WAYLAND_DISPLAY");
  if (!chosen && !x && !wayland) {
    std::fprintf(stderr, "malerik: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    return false;
  }
  const std::string named = wayland ? std::string("the Wayland display ") + wayland
                            : x     ? std::string("the X display ") + x
                                    : std::string("SDL's video driver ") + std::getenv("SDL_VIDEODRIVER");
  if (!sdlStarted_) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // With X alone, SDL need not try Wayland first (whose library then prints a line of its own
    // about XDG_RUNTIME_DIR, which misleads).
    if (!chosen && !wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    const NoBusAutolaunch noBus;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "malerik: cannot open %s: %s\n", named.c_str(), SDL_GetError());
      return false;
    }
    sdlStarted_ = true;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!chosen && (driver == "offscreen" || driver == "dummy")) {
    std::fprintf(stderr, "malerik: cannot open %s: SDL found only its %s driver\n", named.c_str(),
                 driver.c_str());
    return false;
  }
  SDL_Rect usable{0, 0, 1280, 960};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int fits =
      std::max(1, std::min((usable.w - 16) / Graphics::kWidth, (usable.h - 48) / Graphics::kHeight));
  int scale = options_.scale;
  if (scale <= 0) scale = fits;
  if (scale > fits && !options_.fullscreen) {
    std::fprintf(stderr, "malerik: --scale %d does not fit the display; using %d\n", scale, fits);
    scale = fits;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                 (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow(baseTitle_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             Graphics::kWidth * scale, Graphics::kHeight * scale, flags);
  if (!window_) return false;
  SetIcon();
  // The window's own surface, drawn by us: only what changed is scaled and sent, so a small
  // change costs little with any display, a software one included. The window system's own
  // buffer where it has one (X11 shared memory); SDL's texture in its place only where not,
  // since a software OpenGL spends several milliseconds a frame on threads of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window_)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
  if (!SDL_GetWindowSurface(window_)) {
    CloseDisplay();
    return false;
  }
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
    pacing_.frameInterval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / mode.refresh_rate));
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  FindEventSource();
  pacing_.dirty = true;
  forceShow_ = true;
  pacing_.InputCame();
  // The window is drawn once the window manager has shown it (what is drawn before is
  // lost); what the program draws first, the title, is shown as soon as it is drawn.
  for (auto until = Clock::now() + 500ms; Clock::now() < until;) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 10)) continue;
    const bool shown = e.type == SDL_WINDOWEVENT &&
                       (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN);
    Receive(e);
    if (shown) break;
  }
  pacing_.lastShow = {};
  return true;
}

void SdlHost::CloseDisplay() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  x_ = {};
}

// Where the window system's events come from, to wait on it with the wake pipe beside.
void SdlHost::FindEventSource() {
  x_ = XConnectionOf(window_);
  if (wake_[0] < 0 && ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) Host::WakeOnEnd(wake_[1]);
  if (wake_[0] < 0) x_ = {};
}

// What the window system sends: the host's own chords act at once, input for the program
// waits in the scheduler for its poll.
void SdlHost::Receive(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      input_.Push(InputEvent::Of(InputEvent::Kind::Quit));
      break;
    case SDL_MOUSEMOTION: {
      int sx, sy;
      Box().ToScreen(e.motion.x, e.motion.y, sx, sy);
      input_.Push(InputEvent::MoveTo(sx, sy));
      pacing_.InputCame();
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = ButtonIndex(e.button.button);
      if (b < 0) break;
      int sx, sy;
      Box().ToScreen(e.button.x, e.button.y, sx, sy);
      input_.Push(InputEvent::Button(e.type == SDL_MOUSEBUTTONDOWN, b, sx, sy));
      pacing_.InputCame();
      break;
    }
    case SDL_KEYDOWN: {
      KeyResult k = MapKeyDown(e.key.keysym.sym, e.key.keysym.mod);
      if (k.kind == KeyResult::ToggleFullscreen) {
        ToggleFullscreen();
      } else if (k.kind == KeyResult::Break) {
        input_.Push(InputEvent::Of(InputEvent::Kind::Break));
      } else if (k.kind == KeyResult::Codes) {
        input_.Push(InputEvent::Key(k.codes));
      } else if (k.kind == KeyResult::Undo || k.kind == KeyResult::Redo) {
        input_.Push(
            InputEvent::Of(k.kind == KeyResult::Undo ? InputEvent::Kind::Undo : InputEvent::Kind::Redo));
      } else if (k.kind == KeyResult::Screenshot) {
        Screenshot();
      } else if (k.kind == KeyResult::Copy) {
        CopyCanvas();
      } else if (k.kind == KeyResult::Paste) {
        Paste();
      }
      pacing_.InputCame();
      break;
    }
    case SDL_TEXTINPUT: {
      if (SDL_GetModState() & (KMOD_CTRL | KMOD_LALT)) break;  // handled as a key
      auto cp = Utf8ToCp865(e.text.text);
      if (!cp) break;  // no code page 865 code: the PC keyboard could not type it
      for (char c : *cp) {
        if (uint8_t(c) >= 32) input_.Push(InputEvent::Key({uint8_t(c)}));
      }
      pacing_.InputCame();
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
          // Shown or uncovered: drawn again at once, not a frame's time later (what was drawn
          // before the window manager showed it is lost).
          pacing_.lastShow = {};
          [[fallthrough]];
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          forceShow_ = true;
          pacing_.dirty = true;
          break;
        default:
          // The pointer coming in or going, focus, a move: the picture is as it was. (A
          // window manager that focuses on a press sends these just before the press:
          // drawing the whole window again then would hold the press's ink back.)
          break;
      }
      break;
    case SDL_DROPFILE: {
      // A picture dropped on the window opens as one named on the command line does.
      std::string path = e.drop.file ? e.drop.file : "";
      SDL_free(e.drop.file);
      Open(path);
      pacing_.InputCame();
      break;
    }
    default:
      break;
  }
}

void SdlHost::Deliver(const InputEvent& e) {
  if (!machine_) return;
  if (e.kind == InputEvent::Kind::Quit) {
    endedByHost_ = true;
    endPoll_ = input_.Polls();
    session_.Note("# the window was closed");
    throw ProgramEnd{0};
  }
  // The program's loops count polls: they keep coming quickly while it takes the input in.
  pacing_.InputDelivered();
  session_.Deliver(*machine_, e, input_.Polls());
}

// What the picture's history carried out, after the poll's input, goes into the session's
// files.
void SdlHost::AfterInput(PollKind kind) {
  if (!machine_) return;
  session_.AfterInput(*machine_, kind, input_.Polls());
  while (auto notice = session_.TakeNotice()) Title("Malerik: " + *notice);
  CheckJournal();
}

// Everything the window system has sent, asked for once (SDL_PollEvent would ask again for
// every event).
bool SdlHost::Drain() {
  // SDL_PumpEvents reads the X connection several times over; with nothing there, SDL's own
  // queue is all there is. A whole pump now and then still lets SDL do its timed work (the
  // focus it hands on late, the screen saver).
  const auto now = Clock::now();
  if (x_.fd < 0 || now - lastWholePump_ >= kWholePumpEvery || XEventsWaiting(x_)) {
    SDL_PumpEvents();
    lastWholePump_ = now;
  }
  SDL_Event e;
  bool any = false;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Receive(e);
    any = true;
  }
  return any;
}

void SdlHost::Pump(Clock::duration wait) {
  SDL_Event e;
  const bool any = Drain();
  if (!any && wait > Clock::duration::zero()) {
    if (x_.fd >= 0) {
      // The X connection and the pipe a signal writes to: SDL's own wait goes on through a
      // signal, and SIGTERM must end the program at once, however long the wait.
      pollfd fds[2] = {{x_.fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, std::max(1, Millis(wait))) > 0 && (fds[1].revents & POLLIN)) {
        char drain[16];
        [[maybe_unused]] ssize_t n = ::read(wake_[0], drain, sizeof drain);
      }
    } else if (SDL_WaitEventTimeout(&e, std::max(1, Millis(std::min<Clock::duration>(wait, 100ms))))) {
      Receive(e);
    }
    Drain();
  }
  if (clipboard_) CheckClipboard();
  lastPump_ = Clock::now();
}

void SdlHost::BeforePoll(PollKind kind) {
  if (EndRequested()) {
    endedByHost_ = true;
    endPoll_ = input_.Polls() + 1;
    session_.Note("# ended by a signal");
    throw ProgramEnd{0};
  }
  auto now = Clock::now();
  session_.FlushIfDue(now);
  // A notice that has run its time: what it covered is drawn again.
  if (notice_.Expired(now)) {
    forceShow_ = true;
    pacing_.dirty = true;
    pacing_.lastShow = {};
  }
  if (titleUntil_ != Clock::time_point{} && now > titleUntil_) {
    SDL_SetWindowTitle(window_, baseTitle_.c_str());
    titleUntil_ = {};
  }
  if (session_.Replaying()) {
    // Resuming: the old session's input at full speed, nothing live until it is all in.
    input_.Poll();
    if (machine_ && session_.Replay(*machine_, kind, input_.Polls())) {
      CheckJournal();
      return;
    }
    EndReplay();
  }
  if (now - lastPump_ >= kPumpEvery) Pump(Clock::duration::zero());
  for (const InputEvent& e : input_.Poll(kind)) Deliver(e);
  AfterInput(kind);
  // (The clock is read once a poll: the program polls millions of times a second.)
  PresentIfDue(true, now);

  const bool held = machine_ && (machine_->mouse.Buttons() & 7) != 0;
  Clock::duration wait = pacing_.PollWait(now, input_.WaitBound(), held);
  if (wait == Clock::duration::zero()) return;
  if (auto flush = session_.FlushDueIn(now)) wait = std::min(wait, *flush);
  if (titleUntil_ != Clock::time_point{}) {
    wait = std::min(wait, std::max(Clock::duration::zero(), titleUntil_ - now));
  }
  if (wait > Clock::duration::zero()) Pump(wait);
}

void SdlHost::EndReplay() {
  while (auto notice = session_.TakeNotice()) Title("Malerik: " + *notice);
  // What the window system sent meanwhile is not this session's input; the system's pointer
  // goes where the program's now is.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  if (machine_) PointerPlaced(machine_->mouse.X(), machine_->mouse.Y());
  pacing_.InputCame();
  pacing_.dirty = true;
}
