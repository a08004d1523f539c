// The window host: SDL2 shows the screen, scaled by a whole number, and delivers the mouse
// and the keyboard. Only this directory touches SDL.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/input_scheduler.h"
#include "host/letterbox.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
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
  void BeforePoll() override;
  void ScreenChanged() override;
  void GlyphDrawn() override;
  void PointerPlaced(int x, int y) override;

  // Whether the recording could be written in full.
  bool RecordingOk() const { return recordOk_; }

 private:
  using Clock = std::chrono::steady_clock;

  // What a frame shows: the screen's colour indices and the driver's pointer over them.
  struct Frame {
    std::vector<uint8_t> pixels;
    bool pointerVisible = false;
    int pointerX = 0, pointerY = 0, hotX = 0, hotY = 0;
    std::array<uint16_t, 32> shape{};
    bool operator==(const Frame&) const = default;
  };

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

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool sdlStarted_ = false;
  Clock::duration frameInterval_ = std::chrono::microseconds(16667);

  // Frames: the screen changed since the last snapshot (dirty_); a snapshot waits to be
  // shown (pending_); the last frame shown, so that an unchanged one is not shown again.
  bool dirty_ = true;
  bool pending_ = false;
  bool forceShow_ = true;
  Frame next_;
  Frame shown_;
  Clock::time_point lastShow_{};

  InputScheduler input_;
  Clock::time_point lastInput_{};
  Clock::time_point lastPump_{};
  Clock::time_point paceUntil_{};

  std::ofstream record_;
  bool recordOk_ = true;
  long long lastRecordedPoll_ = 1;
};
