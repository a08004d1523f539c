// The window, as the rest of the program starts it: no SDL here, so that what starts it need
// not load SDL (a headless run never does).
#pragma once

#include <memory>

#include "platform/host.h"

class Session;

struct WindowOptions {
  int scale = 0;  // 0: the largest that fits the display
  bool fullscreen = false;
  Session* session = nullptr;  // the session the window runs; needed
};

class WindowHost : public Host {
 public:
  // Whether the window was closed or a signal came, rather than the program ending itself.
  virtual bool EndedByHost() const = 0;
  // The number of the last poll the program made (or, ended by the host, the poll it was
  // ended before).
  virtual long long LastPoll() const = 0;
};
