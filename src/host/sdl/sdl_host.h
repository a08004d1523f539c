// The window host: SDL2 shows the screen, scaled by a whole number, and delivers the mouse
// and the keyboard. Only this directory touches SDL.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/display/frames.h"
#include "host/display/letterbox.h"
#include "host/display/notice.h"
#include "host/display/pacing.h"
#include "host/input/input_scheduler.h"
#include "host/sdl/window_host.h"
#include "host/sdl/x_connection.h"
#include "host/session/session.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;
class XClipboard;

class SdlHost : public WindowHost {
 public:
  explicit SdlHost(WindowOptions options);
  ~SdlHost() override;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void BeforePoll(PollKind kind) override;
  void ScreenChanged() override;
  void GlyphDrawn() override;
  void PointerPlaced(int x, int y) override;
  bool EndedByHost() const override { return endedByHost_; }
  long long LastPoll() const override { return endPoll_ ? endPoll_ : input_.Polls(); }

 private:
  using Clock = std::chrono::steady_clock;

  // Takes events from the window system; waits up to `wait` for the first.
  void Pump(Clock::duration wait);
  bool Drain();
  void Receive(const SDL_Event& e);
  void Deliver(const InputEvent& e);
  void AfterInput(PollKind kind);
  void EndReplay();
  void Snapshot();
  void PresentIfDue(bool atPoll, Clock::time_point now);
  void Present(Clock::time_point now);
  void DrawNotice(SDL_Surface* surface, const uint32_t* colour);
  void ToggleFullscreen();
  Letterbox Box() const;
  void Screenshot();
  void Open(const std::string& path);
  void CopyCanvas();
  void Paste();
  void CheckClipboard();
  void Title(const std::string& text);
  void CheckJournal();
  void SetIcon();
  void FindEventSource();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  bool sdlStarted_ = false;

  // Frames are the screen's colour indices with the driver's pointer drawn in: the one taken
  // to be shown, and the last one shown, so that only what differs is drawn again.
  Pacing pacing_;
  bool forceShow_ = true;
  Frames frames_;

  InputScheduler input_;
  Clock::time_point titleUntil_{};
  Notice notice_;  // the title's words over the picture, for a full screen hides the title
  Clock::time_point lastPump_{};
  std::string baseTitle_ = "Malerik";
  Session& session_;
  bool endedByHost_ = false;
  long long endPoll_ = 0;
  XConnection x_;  // the X connection, when the window is an X one
  Clock::time_point lastWholePump_{};
  int wake_[2] = {-1, -1};                 // written by a signal that ends the run, or the clipboard
  std::unique_ptr<XClipboard> clipboard_;  // made at the first copy or paste
};
