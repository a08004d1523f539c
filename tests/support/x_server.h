// An X server of a test's or a benchmark's own (Xvfb), with openbox where a window manager is
// asked for (full screen needs one), ended with the object.
#pragma once

#include <sys/types.h>

#include <string>

class XServer {
 public:
  explicit XServer(const std::string& screen = "1024x768x24", bool windowManager = false);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Up() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }
  // Runs a shell command as an X client of this server: its status, or its output.
  int Run(const std::string& cmd) const;
  std::string Read(const std::string& cmd) const;
  // Runs xdotool with the arguments, its output going nowhere.
  int Xdo(const std::string& args) const;

 private:
  bool Start(const std::string& screen);
  void StopServer();

  pid_t xvfb_ = -1;
  pid_t wm_ = -1;
  std::string display_;
};

// Whether a command is on PATH.
bool Have(const char* tool);
// What a shell command prints.
std::string Capture(const std::string& cmd);
