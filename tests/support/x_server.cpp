/*
 * Starts Xvfb and, if asked, openbox as child processes, and runs shell commands against that
 * display. The constructor tries up to three times; display_ stays set only when a server has
 * answered, and that is what Up() reports. Run, Read and Xdo all put display_ in front of their
 * command, so check Up() first.
 */
#include "x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "child.h"

using namespace std::chrono_literals;

namespace {

// Waits for the child so that no zombie is left, then sets the pid to -1 so that a second call
// does nothing.
void End(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

bool Have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Capture(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

XServer::XServer(const std::string& screen, bool windowManager) {
  // Xvfb picks a free display itself and tells its number (-displayfd); another server may
  // take the same number at the same moment, so the display is asked before it counts.
  for (int attempt = 0; attempt < 3 && !Start(screen); ++attempt) {
  }
  if (!Up() || !windowManager) return;
  wm_ = fork();
  if (wm_ == 0) {
    OrphanDiesWithParent();
    setenv("DISPLAY", display_.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("openbox", "openbox", nullptr);
    _exit(127);
  }
  // Openbox sends no sign that it is ready, so it gets a fixed half second.
  std::this_thread::sleep_for(500ms);
}

bool XServer::Start(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  xvfb_ = fork();
  if (xvfb_ == 0) {
    OrphanDiesWithParent();
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           nullptr);
    _exit(127);
  }
  // The parent's copy of the write end must go, or read would not return 0 when the server dies
  // and the loop would run out its 10 seconds.
  close(fds[1]);
  std::string number;
  char c;
  auto until = std::chrono::steady_clock::now() + 10s;
  // A blocking read would keep the loop from looking at its deadline while the server is silent.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  while (std::chrono::steady_clock::now() < until) {
    ssize_t n = read(fds[0], &c, 1);
    if (n == 1 && c == '\n') break;
    if (n == 1) number.push_back(c);
    if (n == 0) break;  // the server ended without a display
    if (n < 0) std::this_thread::sleep_for(20ms);
  }
  close(fds[0]);
  if (!number.empty()) {
    // Run takes the display from this field, so it is set before the check and cleared again if
    // the check fails.
    display_ = ":" + number;
    if (Run("xdpyinfo >/dev/null 2>&1") == 0) return true;
  }
  display_.clear();
  End(xvfb_);
  return false;
}

XServer::~XServer() {
  End(wm_);
  End(xvfb_);
}

// Returns the raw status of system(), so compare it with 0 and not with a particular exit code.
int XServer::Run(const std::string& cmd) const {
  return std::system(("DISPLAY=" + display_ + " " + cmd).c_str());
}

std::string XServer::Read(const std::string& cmd) const { return Capture("DISPLAY=" + display_ + " " + cmd); }

int XServer::Xdo(const std::string& args) const { return Run("xdotool " + args + " >/dev/null 2>&1"); }
