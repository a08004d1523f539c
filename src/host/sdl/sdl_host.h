// The window host: SDL2 shows the screen, scaled by a whole number, and delivers the mouse
// and the keyboard. Only this directory touches SDL.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/input_scheduler.h"
#include "host/letterbox.h"
#include "host/pacing.h"
#include "host/safety_net.h"
#include "platform/host.h"

struct SDL_Window;
union SDL_Event;

struct WindowOptions {
  int scale = 0;  // 0: the largest that fits the display
  bool fullscreen = false;
  std::string recordPath;  // empty: no recording
  std::string journalDir;  // empty: no journal; else the session is kept there
  std::string resumeFrom;  // a journal to replay first, at full speed, and go on from
};

class SdlHost : public Host {
 public:
  explicit SdlHost(WindowOptions options);
  ~SdlHost() override;

  void Attach(Machine& machine) override;
  bool OpenDisplay() override;
  void CloseDisplay() override;
  void BeforePoll(PollKind kind) override;
  void ScreenChanged() override;
  void GlyphDrawn() override;
  void PointerPlaced(int x, int y) override;

  // Whether the recording could be written in full.
  bool RecordingOk() const { return record_.ok; }
  // The journal of this session; empty when there is none.
  const std::string& JournalPath() const { return journal_.path; }
  // Notes how the session ended, for a later resume.
  void SessionEnded(bool byProgram);
  // Whether the window was closed or a signal came, rather than the program ending itself.
  bool EndedByHost() const { return endedByHost_; }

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
  void SetIcon();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  bool sdlStarted_ = false;

  // Frames are the screen's colour indices with the driver's pointer drawn in: the one taken
  // to be shown, and the last one shown, so that only what differs from it is drawn again.
  Pacing pacing_;
  bool forceShow_ = true;
  std::vector<uint8_t> next_;
  std::vector<uint8_t> shown_;

  InputScheduler input_;
  SafetyNet net_;
  Clock::time_point titleUntil_{};
  Clock::time_point lastPump_{};

  // Where the session's input is written: the recording of --record, flushed at every line,
  // and the journal, flushed at least once a second.
  struct Sink {
    std::ofstream out;
    std::string path;
    bool ok = true;
    int opened = 0;  // pictures kept beside it
    Clock::time_point flushed{};
    bool Open(const std::string& file, const std::string& header);
    void Line(const std::string& line, bool flushNow);
    void FlushIfDue();
    bool unflushed = false;
  };
  Sink record_;
  Sink journal_;
  bool journalWarned_ = false;
  bool endedByHost_ = false;
  long long lastRecordedPoll_ = 1;
  std::unique_ptr<class HeadlessHost> replay_;
};
