// What the window tests share: an X server of their own (Xvfb), the real program in it, and
// the program's pixels read back from a screenshot of the server.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "harness.h"
#include "host/pictures/picture_files.h"
#include "host/pictures/png_image.h"
#include "host/sdl/x_close.h"

using namespace std::chrono_literals;

inline bool Have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Capture(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

inline pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir, const std::string& display) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    setenv("DISPLAY", display.c_str(), 1);
    // The journal and the pictures directory go to the test's own directory.
    if (!dir.empty()) {
      setenv("HOME", dir.c_str(), 1);
      setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
      unsetenv("XDG_CONFIG_HOME");
    }
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

class XServer {
 public:
  // Xvfb picks a free display itself and tells its number (-displayfd), so that tests
  // running at the same time never share a server.
  explicit XServer(const std::string& screen = "1024x768x24", bool windowManager = false) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string xvfb = Capture("command -v Xvfb");
    xvfb.erase(xvfb.find_last_not_of('\n') + 1);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      if (!freopen("/dev/null", "w", stderr)) _exit(127);
      std::string fd = std::to_string(fds[1]);
      execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
            "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    auto until = std::chrono::steady_clock::now() + 10s;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < until) {
      ssize_t n = read(fds[0], &c, 1);
      if (n == 1 && c == '\n') break;
      if (n == 1) number.push_back(c);
      if (n == 0) break;  // the server ended without a display
      if (n < 0) std::this_thread::sleep_for(20ms);
    }
    close(fds[0]);
    if (number.empty()) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return;
    }
    display_ = ":" + number;
    // Full screen under Xvfb needs a window manager; openbox is a small one.
    if (windowManager) {
      wm_ = Spawn({Capture("command -v openbox").substr(0, Capture("command -v openbox").find('\n'))}, "",
                  display_);
      std::this_thread::sleep_for(500ms);
    }
  }
  ~XServer() {
    if (wm_ > 0) {
      kill(wm_, SIGTERM);
      waitpid(wm_, nullptr, 0);
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Up() const { return pid_ > 0; }
  const std::string& Display() const { return display_; }
  // Runs an X client against this server.
  int Run(const std::string& cmd) const { return std::system(("DISPLAY=" + display_ + " " + cmd).c_str()); }
  std::string Read(const std::string& cmd) const { return Capture("DISPLAY=" + display_ + " " + cmd); }

 private:
  pid_t pid_ = -1;
  pid_t wm_ = -1;
  std::string display_;
};

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The program's 640 x 480 pixels in an xwd screenshot as colour indices, the screen's
// top-left pixel at (wx, wy), each pixel a square of scale x scale; 255 where the colour is
// none of the palette's or where a square is not one colour (a blurred or shifted picture).
inline std::vector<uint8_t> WindowPixels(const fs::path& xwd, int wx, int wy, int scale = 1) {
  std::ifstream in(xwd, std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (b.size() < 100) return {};
  uint32_t headerSize = Be32(b, 0), width = Be32(b, 16), height = Be32(b, 20), byteOrder = Be32(b, 28),
           bitsPerPixel = Be32(b, 44), bytesPerLine = Be32(b, 48), ncolors = Be32(b, 76);
  // Xvfb at depth 24 packs three bytes a pixel (or four), with padded rows.
  const size_t bytesPerPixel = bitsPerPixel / 8;
  if ((bytesPerPixel != 3 && bytesPerPixel != 4) || bytesPerLine < width * bytesPerPixel || wx < 0 ||
      wy < 0 || width < uint32_t(wx + 640 * scale) || height < uint32_t(wy + 480 * scale)) {
    return {};
  }
  size_t data = headerSize + size_t(ncolors) * 12;
  if (b.size() < data + size_t(bytesPerLine) * height) return {};
  auto index = [&](int x, int y) -> uint8_t {
    size_t at = data + size_t(y) * bytesPerLine + size_t(x) * bytesPerPixel;
    uint32_t v = 0;
    for (size_t k = 0; k < bytesPerPixel; ++k) {
      size_t i = byteOrder == 0 ? bytesPerPixel - 1 - k : k;  // LSBFirst: lowest byte first
      v = v << 8 | b[at + i];
    }
    for (size_t i = 0; i < 16; ++i) {
      if ((v & 0xFFFFFF) == (uint32_t(kPalette[i].r) << 16 | uint32_t(kPalette[i].g) << 8 | kPalette[i].b)) {
        return uint8_t(i);
      }
    }
    return 255;
  };
  std::vector<uint8_t> out(640 * 480, 255);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      int px = wx + x * scale, py = wy + y * scale;
      uint8_t first = index(px, py);
      if (scale == 1 || index(px + scale - 1, py + scale - 1) == first) {
        out[size_t(y) * 640 + size_t(x)] = first;
      }
    }
  }
  return out;
}

inline int ValueOf(const std::string& shell, const std::string& key) {
  auto at = shell.find(key + "=");
  return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size() + 1);
}

inline size_t LineCount(const fs::path& p) {
  std::ifstream in(p);
  return size_t(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

inline std::string FirstLines(const fs::path& p, size_t n) {
  std::ifstream in(p);
  std::string line, out;
  for (size_t i = 0; i < n && std::getline(in, line); ++i) out += line + "\n";
  return out;
}

// Keeps 640 x 480 colour indices (255 where no palette colour was seen) as a PNG to look at.
inline fs::path KeepPng(const fs::path& path, std::vector<uint8_t> pixels) {
  for (auto& v : pixels) v &= 15;
  std::string error;
  WritePalettePng(path.string(), pixels.data(), 640, 480, error);
  return path;
}

// A fresh X server and the real program in it, in a directory of its own. Whatever fails,
// the program ends before its X server does.
class Window : public ::testing::Test {
 protected:
  void SetUp() override { Serve("1024x768x24", false); }
  void Serve(const std::string& screen, bool windowManager) {
    if (!Have("Xvfb") || !Have("xdotool") || !Have("xwd") || (windowManager && !Have("openbox"))) {
      if (std::getenv("CI")) FAIL() << "Xvfb, xdotool, xwd and openbox are needed in CI";
      GTEST_SKIP() << "needs Xvfb, xdotool, xwd and openbox";
    }
    x.emplace(screen, windowManager);
    ASSERT_TRUE(x->Up()) << "Xvfb did not start";
    dir = TempDir();
  }
  void TearDown() override {
    if (program > 0) kill(program, SIGKILL), waitpid(program, nullptr, 0);
  }
  void Start(std::vector<std::string> options) {
    options.insert(options.begin(), std::string(MALERIK_BUILD_DIR) + "/malerik");
    program = Spawn(options, dir, x->Display());
  }
  // The program's exit status; -1 when it still runs after ten seconds.
  int Exit() {
    int code = WaitExit(program, 10s);
    if (code >= 0) program = -1;
    return code;
  }

  // The window's id once it is shown.
  std::string WindowId() {
    std::string id = x->Read("timeout 20 xdotool search --sync --name '^Malerik$' | head -1");
    return id.substr(0, id.find('\n'));
  }
  // Where screen pixel (sx, sy) of the program is on the X screen, with the window as it
  // is now: letterboxed at the largest whole scale that fits.
  void Measure(const std::string& id) {
    // xwininfo, as xdotool's geometry is off by the frame under a window manager.
    std::string info = x->Read("xwininfo -id " + id);
    auto field = [&](const std::string& name) {
      auto at = info.find(name + ":");
      return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size() + 1);
    };
    int wx = field("Absolute upper-left X"), wy = field("Absolute upper-left Y");
    int ww = field("Width"), wh = field("Height");
    scale = std::max(1, std::min(ww / 640, wh / 480));
    left = wx + (ww - 640 * scale) / 2;
    top = wy + (wh - 480 * scale) / 2;
  }
  std::string At(int sx, int sy) const {
    return std::to_string(left + sx * scale + scale / 2) + " " + std::to_string(top + sy * scale + scale / 2);
  }
  // The program's screen as the X server shows it now.
  std::vector<uint8_t> Seen(const std::string& name) {
    fs::path xwd = dir / (name + ".xwd");
    if (x->Run("xwd -root -silent -out " + xwd.string()) != 0) return {};
    return WindowPixels(xwd, left, top, scale);
  }

  std::optional<XServer> x;
  fs::path dir;
  pid_t program = -1;
  int scale = 1, left = 0, top = 0;
};
