// The window host: SDL2 shows the screen, scaled by a whole number, and delivers the mouse
// and the keyboard. Only this directory touches SDL.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/input_scheduler.h"
#include "host/letterbox.h"
#include "host/safety_net.h"
#include "platform/host.h"

struct SDL_Window;
union SDL_Event;

struct WindowOptions {
  int scale = 0;  // 0: the largest that fits the display
  bool fullscreen = false;
  std::string recordPath;  // empty: no recording
};

class SdlHost : public Host {
 public:
  explicit SdlHost(WindowOptions options);
  ~SdlHost() override;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void BeforePoll(PollKind kind) override;
  void ScreenChanged() override;
  void GlyphDrawn() override;
  void PointerPlaced(int x, int y) override;

  // Whether the recording could be written in full.
  bool RecordingOk() const { return recordOk_; }

  // Undo, redo and pictures opened (a file named on the command line, one dropped).
  SafetyNet& Net() { return net_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Takes events from the window system; waits up to `wait` for the first.
  void Pump(Clock::duration wait);
  void Receive(const SDL_Event& e);
  void Deliver(const InputEvent& e);
  void Snapshot();
  void PresentIfDue(bool atPoll);
  void Present();
  void ToggleFullscreen();
  Letterbox Box() const;
  void Record(const std::string& line);
  void RecordAction(const HostAction& a);
  void Screenshot();
  void Title(const std::string& text);

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  bool sdlStarted_ = false;
  Clock::duration frameInterval_ = std::chrono::microseconds(16667);

  // Frames are the screen's colour indices with the driver's pointer drawn in. The screen
  // changed since the last snapshot (dirty_); a snapshot waits to be shown (pending_); the
  // last frame shown, so that only what differs from it is drawn again.
  bool dirty_ = true;
  bool pending_ = false;
  bool forceShow_ = true;
  std::vector<uint8_t> next_;
  std::vector<uint8_t> shown_;
  Clock::time_point lastShow_{};

  InputScheduler input_;
  SafetyNet net_;
  int opened_ = 0;  // pictures kept beside the recording
  Clock::time_point titleUntil_{};
  Clock::time_point lastInput_{};
  Clock::time_point lastPump_{};
  Clock::time_point paceUntil_{};

  std::ofstream record_;
  bool recordOk_ = true;
  long long lastRecordedPoll_ = 1;
};
