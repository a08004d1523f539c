// The real program in a real X window: Xvfb for the server, xdotool for the user's hands,
// xwd for the screenshot. Recorded input from the same session is replayed headless and has
// to reach the very screen the window showed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "harness.h"
#include "host/png_image.h"
#include "host/sdl/x_close.h"

namespace {

using namespace std::chrono_literals;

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

pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir, const std::string& display) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    setenv("DISPLAY", display.c_str(), 1);
    freopen("/dev/null", "w", stdout);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits for the process to end; -1 when it is still running after the timeout.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

class XServer {
 public:
  // Xvfb picks a free display itself and tells its number (-displayfd), so that tests
  // running at the same time never share a server.
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string xvfb = Capture("command -v Xvfb");
    xvfb.erase(xvfb.find_last_not_of("\n") + 1);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      freopen("/dev/null", "w", stderr);
      std::string fd = std::to_string(fds[1]);
      execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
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
  }
  ~XServer() {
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
  std::string display_;
};

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The window's 640 x 480 pixels of an xwd screenshot as colour indices; 255 where the colour
// is none of the palette's.
std::vector<uint8_t> WindowPixels(const fs::path& xwd, int wx, int wy) {
  std::ifstream in(xwd, std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (b.size() < 100) return {};
  uint32_t headerSize = Be32(b, 0), width = Be32(b, 16), height = Be32(b, 20), byteOrder = Be32(b, 28),
           bitsPerPixel = Be32(b, 44), bytesPerLine = Be32(b, 48), ncolors = Be32(b, 76);
  // Xvfb at depth 24 packs three bytes a pixel (or four), with padded rows.
  const size_t bytesPerPixel = bitsPerPixel / 8;
  if ((bytesPerPixel != 3 && bytesPerPixel != 4) || bytesPerLine < width * bytesPerPixel || width < uint32_t(wx + 640) || height < uint32_t(wy + 480)) return {};
  size_t data = headerSize + size_t(ncolors) * 12;
  if (b.size() < data + size_t(bytesPerLine) * height) return {};
  std::vector<uint8_t> out(640 * 480, 255);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      size_t at = data + size_t(wy + y) * bytesPerLine + size_t(wx + x) * bytesPerPixel;
      uint32_t v = 0;
      for (size_t k = 0; k < bytesPerPixel; ++k) {
        size_t i = byteOrder == 0 ? bytesPerPixel - 1 - k : k;  // LSBFirst: lowest byte first
        v = v << 8 | b[at + i];
      }
      for (size_t i = 0; i < 16; ++i) {
        if ((v & 0xFFFFFF) == (uint32_t(kPalette[i].r) << 16 | uint32_t(kPalette[i].g) << 8 | kPalette[i].b)) {
          out[size_t(y) * 640 + size_t(x)] = uint8_t(i);
        }
      }
    }
  }
  return out;
}

int ValueOf(const std::string& shell, const std::string& key) {
  auto at = shell.find(key + "=");
  return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size() + 1);
}

size_t LineCount(const fs::path& p) {
  std::ifstream in(p);
  return size_t(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

std::string FirstLines(const fs::path& p, size_t n) {
  std::ifstream in(p);
  std::string line, out;
  for (size_t i = 0; i < n && std::getline(in, line); ++i) out += line + "\n";
  return out;
}

// Keeps 640 x 480 colour indices (255 where no palette colour was seen) as a PNG to look at.
fs::path KeepPng(const fs::path& path, std::vector<uint8_t> pixels) {
  for (auto& v : pixels) v &= 15;
  std::string error;
  WritePalettePng(path.string(), pixels.data(), 640, 480, error);
  return path;
}

// A fresh X server and the real program in it, in a directory of its own. Whatever fails,
// the program ends before its X server does.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("Xvfb") || !Have("xdotool") || !Have("xwd")) {
      if (std::getenv("CI")) FAIL() << "Xvfb, xdotool and xwd are needed in CI";
      GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    }
    x.emplace();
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

  std::optional<XServer> x;
  fs::path dir;
  pid_t program = -1;
};

TEST_F(Window, ClickDrawShotAndReplay) {
  Start({"--scale", "1", "--record", "rec.txt"});
  std::string geometry = x->Read("timeout 20 xdotool search --sync --name '^Malerik$' getwindowgeometry --shell");
  int wx = ValueOf(geometry, "X"), wy = ValueOf(geometry, "Y");
  ASSERT_GE(wx, 0) << geometry;
  ASSERT_EQ(ValueOf(geometry, "WIDTH"), 640);
  auto at = [&](int sx, int sy) { return std::to_string(wx + sx) + " " + std::to_string(wy + sy); };
  std::this_thread::sleep_for(500ms);

  // OK on the title screen, then a drag with the pen, the default tool.
  ASSERT_EQ(x->Run("xdotool mousemove " + at(300, 340) + " mousedown 1 sleep 0.1 mouseup 1 sleep 1.5"), 0);
  ASSERT_EQ(x->Run("xdotool mousemove " + at(100, 100) + " mousedown 1 sleep 0.2 mousemove " + at(150, 120) +
                  " sleep 0.2 mousemove " + at(200, 140) + " sleep 0.2 mouseup 1 sleep 0.3 mousemove " +
                  at(500, 300) + " sleep 1"),
            0);
  ASSERT_EQ(x->Run("xwd -root -silent -out " + (dir / "shot.xwd").string()), 0);
  size_t recorded = LineCount(dir / "rec.txt");

  std::vector<uint8_t> shot = WindowPixels(dir / "shot.xwd", wx, wy);
  ASSERT_EQ(shot.size(), 640u * 480u);
  auto px = [&](int sx, int sy) { return shot[size_t(sy) * 640 + size_t(sx)]; };
  auto nearPointer = [](int sx, int sy) { return std::abs(sx - 500) <= 16 && std::abs(sy - 300) <= 16; };

  RunResult working = RunScript(PastTitle() + "move 500 300\nwait 50\n");
  int differ = 0;
  for (int sy = 0; sy < 480; ++sy) {
    for (int sx = 0; sx < 640; ++sx) {
      if (nearPointer(sx, sy)) continue;
      bool drawn = sx >= 95 && sx <= 205 && sy >= 95 && sy <= 145;
      if (!drawn) differ += px(sx, sy) != working.At(sx, sy);
    }
  }
  if (::testing::Test::HasFailure() || differ != 0 || px(100, 100) != 4) {
    ADD_FAILURE() << "the window as seen: " << KeepPng(dir / "shot.png", shot) << ", input: " << (dir / "rec.txt");
  }
  EXPECT_EQ(differ, 0) << "the frame and menu line differ from the headless working screen";
  EXPECT_EQ(px(0, 200), working.At(0, 200));
  EXPECT_EQ(px(100, 100), 4);  // the pen's red where the drag began
  EXPECT_EQ(px(200, 140), 4);

  // The recording up to the screenshot replays headless to the same pixels.
  RunResult replay = RunScript(FirstLines(dir / "rec.txt", recorded) + "wait 1000\n");
  int replayDiffer = 0;
  std::string where;
  for (int sy = 0; sy < 480; ++sy) {
    for (int sx = 0; sx < 640; ++sx) {
      if (nearPointer(sx, sy) || px(sx, sy) == replay.At(sx, sy)) continue;
      if (++replayDiffer <= 8) {
        where += " (" + std::to_string(sx) + "," + std::to_string(sy) + "): " + std::to_string(px(sx, sy)) +
                 " vs " + std::to_string(replay.At(sx, sy));
      }
    }
  }
  if (replayDiffer != 0) {
    ADD_FAILURE() << replayDiffer << " pixels differ from the window:" << where
                  << "; the replay: " << KeepPng(dir / "replay.png", replay.screen);
  }

  // "(Slut)" ends the program with status 0.
  x->Run("xdotool mousemove " + at(20, 473) + " mousedown 1 sleep 0.1 mouseup 1");
  EXPECT_EQ(Exit(), 0);
}

// A resized window keeps the screen at a whole scale in the middle, black around it; asked
// to close as a window manager asks, the program ends with status 0.
TEST_F(Window, ResizeLetterboxesAndClosingEndsWithZero) {
  Start({"--scale", "1"});
  std::string id = x->Read("timeout 20 xdotool search --sync --name '^Malerik$' | head -1");
  ASSERT_FALSE(id.empty());
  unsigned long window = std::stoul(id);
  ASSERT_EQ(x->Run("xdotool windowsize " + std::to_string(window) + " 1000 600 sleep 1"), 0);
  std::string geometry = x->Read("xdotool getwindowgeometry --shell " + std::to_string(window));
  ASSERT_EQ(ValueOf(geometry, "WIDTH"), 1000) << geometry;
  int wx = ValueOf(geometry, "X"), wy = ValueOf(geometry, "Y");
  ASSERT_EQ(x->Run("xwd -root -silent -out " + (dir / "wide.xwd").string()), 0);

  // The title screen, unscaled, 180 pixels in from the sides and 60 from the top and bottom.
  std::vector<uint8_t> shot = WindowPixels(dir / "wide.xwd", wx + 180, wy + 60);
  ASSERT_EQ(shot.size(), 640u * 480u);
  RunResult title = RunScript("wait 5\n");
  int differ = 0;
  for (int sy = 0; sy < 480; ++sy)
    for (int sx = 0; sx < 640; ++sx) {
      bool pointer = std::abs(sx - 295) <= 16 && std::abs(sy - 362) <= 16;
      if (!pointer) differ += shot[size_t(sy) * 640 + size_t(sx)] != title.At(sx, sy);
    }
  if (differ != 0) {
    ADD_FAILURE() << differ << " pixels differ from the title screen; the window: "
                  << KeepPng(dir / "wide.png", shot);
  }
  std::vector<uint8_t> left = WindowPixels(dir / "wide.xwd", wx, wy);
  ASSERT_EQ(left.size(), 640u * 480u);
  for (int sy = 0; sy < 480; sy += 7)
    for (int sx = 0; sx < 180; sx += 7) EXPECT_EQ(left[size_t(sy) * 640 + size_t(sx)], 0) << sx << "," << sy;

  ASSERT_TRUE(AskWindowToClose(x->Display(), window));
  EXPECT_EQ(Exit(), 0);
}

}  // namespace
