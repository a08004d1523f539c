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

#include "child.h"
#include "harness.h"
#include "host/pictures/picture_files.h"
#include "host/pictures/png_image.h"
#include "host/sdl/x_close.h"
#include "x_server.h"

using namespace std::chrono_literals;

inline pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir, const std::string& display) {
  pid_t pid = fork();
  if (pid == 0) {
    OrphanDiesWithParent();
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
