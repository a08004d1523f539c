// The window host: SDL2 shows the screen, scaled by a whole number, and delivers the mouse
// and the keyboard. Only this directory touches SDL.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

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

  void Pump(bool mayWait);
  void Handle(const SDL_Event& e);
  void Apply(const SDL_Event& e);
  void Present();
  void ToggleFullscreen();
  bool ToScreen(int wx, int wy, int& sx, int& sy) const;
  void Record(const std::string& line);

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool sdlStarted_ = false;
  bool dirty_ = true;
  Clock::time_point lastPresent_{};
  Clock::time_point lastPump_{};
  Clock::time_point lastActivity_{};
  double glyphDebtUs_ = 0;
  // Events held for a later poll: a press or release that came with a move (until the
  // program has read the new place), a release that comes before any poll has seen its
  // press (so that a quick click is never lost), what comes while text is paced, and
  // everything after those.
  unsigned pressedSincePoll_ = 0;
  long long lastMotionPoll_ = -1000;
  std::vector<SDL_Event> deferred_;

  std::ofstream record_;
  bool recordOk_ = true;
  long long polls_ = 0;
  long long lastRecordedPoll_ = 1;
};
