// The window, as the rest of the program starts it: no SDL here, so that what starts it need
// not load SDL (a headless run never does).
#pragma once

#include <memory>

#include "platform/host.h"

class SafetyNet;
class ScriptPlayer;
class SessionLog;

struct WindowOptions {
  int scale = 0;  // 0: the largest that fits the display
  bool fullscreen = false;
  SafetyNet* net = nullptr;              // undo, redo and pictures opened; needed
  SessionLog* log = nullptr;             // where the session's input is written, or nothing
  std::unique_ptr<ScriptPlayer> replay;  // a journal to replay first, at full speed, and go on from
};

class WindowHost : public Host {
 public:
  // Whether the window was closed or a signal came, rather than the program ending itself.
  virtual bool EndedByHost() const = 0;
};

// The window host; it opens its window when graphics start.
std::unique_ptr<WindowHost> MakeWindowHost(WindowOptions options);
