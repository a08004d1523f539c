// Whole-program figures from the real binary on headless scripts (and, where Xvfb is there,
// in a window), each beside the reference it is measured against in the same run.
//
//   program_bench [path/to/malerik]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "shell/random_session.h"
#include "host/safety/safety_net.h"
#include "host/sdl/sdl_host.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "screen/menu_line.h"
#include "shell/program.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

std::string program = std::string(MALERIK_BUILD_DIR) + "/malerik";
fs::path work;

struct Run {
  double seconds = 0;
  long maxRssKb = 0;
  int status = -1;
};

// Runs argv in the work directory with the script on standard input.
Run Exec(const std::vector<std::string>& argv, const std::string& script) {
  fs::path in = work / "script.txt";
  std::ofstream(in) << script;
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(work.c_str()) != 0) _exit(127);
    int fd = open(in.c_str(), O_RDONLY);
    dup2(fd, 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.maxRssKb = usage.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

Run Headless(const std::string& script) { return Exec({program, "--headless", "--script", "-"}, script); }

// The program in this process on a headless host that notes the longest time between two
// polls: an operation that polls nowhere between the press (or key) that starts it and the
// menu line back, as saving, loading and printing do, is that gap.
class GapHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void BeforePoll(PollKind kind) override {
    auto now = Clock::now();
    if (polls >= from) {
      longest = std::max(longest, std::chrono::duration<double>(now - last).count());
      if (polls == from) firstAt = now;
      lastAt = now;
    }
    HeadlessHost::BeforePoll(kind);
    last = Clock::now();
  }
  double longest = 0;
  long long from = 1;
  Clock::time_point last, firstAt, lastAt;
};

// The longest gap between polls once the script's lines up to `start` have applied, and the
// time from then to the last poll.
struct Gaps {
  double longest = 0;
  double span = 0;
};
Gaps TimeAfter(const std::string& start, const std::string& rest);

double LongestGap(const std::string& start, const std::string& rest) {
  return TimeAfter(start, rest).longest;
}

Gaps TimeAfter(const std::string& start, const std::string& rest) {
  std::vector<ScriptLine> lines;
  if (ParseScript(start + rest, lines)) std::exit(1);
  std::vector<ScriptLine> head;
  ParseScript(start, head);
  long long waits = 0;
  for (const ScriptLine& l : head) waits += l.kind == ScriptLine::Wait ? l.count : 0;
  GapHost host(std::move(lines), "bench");
  host.from = waits + 1;
  host.echoConsole = false;
  Machine machine(host);
  machine.dos.MapDrive('C', work);
  machine.dos.MapDrive('D', fs::path(MALERIK_BUILD_DIR) / "data");
  machine.dos.SetPrinterPath(work / "lpt1.txt");
  RunMalerik();
  return {host.longest, std::chrono::duration<double>(host.lastAt - host.firstAt).count()};
}

// --quick: every figure once and briefly, so that the benchmarks are seen to run.
bool quick = false;

// The best of several runs: the least disturbed by the rest of the machine.
template <class F>
double Best(F f, int n = 15) {
  double best = 1e9;
  for (int i = 0; i < (quick ? 1 : n); ++i) best = std::min(best, f());
  return best;
}

std::string Click(int x, int y, int hold = 20) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 5\npress left\nwait " +
         std::to_string(hold) + "\nrelease left\nwait 20\n";
}
std::string Item(int x) { return Click(x, 473); }
const std::string kPastTitle = "key 13\nwait 5\n";

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A press of one poll on x of the menu row, at the offset that the line shown sees, so that
// the line it opens does not see it held; ok() tells that it worked.
template <class Ok>
std::string QuickClick(const std::string& prefix, int x, Ok ok) {
  for (int k = 0; k < 12; ++k) {
    std::string s = prefix + "move " + std::to_string(x) + " 473\nwait " + std::to_string(k) +
                    "\npress left\nwait 1\nrelease left\nwait 30\n";
    fs::remove(work / "lpt1.txt");
    Headless(s + "dump row.bin\n");
    if (ok()) return s;
  }
  std::cerr << "no quick click found at x " << x << "\n";
  std::exit(1);
}

bool RowEndsBefore(int x) {
  auto b = ReadAll(work / "row.bin");
  if (b.size() != 640 * 480) return false;
  bool left = false;
  for (int y = 471; y <= 478; ++y)
    for (int i = 0; i < 640; ++i) {
      if (b[size_t(y) * 640 + size_t(i)] != 4) continue;
      if (i >= x) return false;
      left = true;
    }
  return left;
}

void Line(const std::string& what, double value, const std::string& unit, const std::string& against,
          double ref, const std::string& target) {
  std::printf("%-44s %10.3f %-3s  %-30s %10.3f %-3s  ratio %6.2f   %s\n", what.c_str(), value, unit.c_str(),
              against.c_str(), ref, unit.c_str(), ref > 0 ? value / ref : 0.0, target.c_str());
}

// --- References: the same file work done on the same bytes in single calls ---------------

double SaveReference() {
  std::vector<uint8_t> bytes(527092, 1);
  auto start = Clock::now();
  fs::path tmp = work / "ref.tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::exit(1);
  fsync(fd);
  close(fd);
  fs::rename(tmp, work / "ref.tgn");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double LoadReference() {
  auto start = Clock::now();
  int fd = open((work / "ref.tgn").c_str(), O_RDONLY);
  std::vector<uint8_t> bytes(527092);
  if (read(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::exit(1);
  close(fd);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double PrintReference() {
  std::vector<uint8_t> bytes(263546, '0');
  auto start = Clock::now();
  int fd = open((work / "ref.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::exit(1);
  close(fd);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// --- The safety net (undo) in headless runs ------------------------------------------------

// The script alone, nothing around the program: the time the safety net is measured against.
class BareHost : public Host {
 public:
  BareHost(std::vector<ScriptLine> lines) : player_(ServeLines(std::move(lines)), "bench") {}
  bool OpenDisplay() override { return true; }
  void ConsoleLine(const std::string&) override {}
  void BeforePoll(PollKind) override {
    if (!player_.BeforePoll(*machine_, unused_)) throw ProgramEnd{3};
  }

 private:
  ScriptPlayer player_;
  SafetyNet unused_;
};

// Seconds to run the script in this process, with the safety net or without it.
double RunScriptIn(const std::string& script, bool net) {
  std::vector<ScriptLine> lines;
  if (ParseScript(script, lines)) std::exit(1);
  std::unique_ptr<Host> host;
  if (net) {
    auto h = std::make_unique<HeadlessHost>(std::move(lines), "bench");
    h->echoConsole = false;
    host = std::move(h);
  } else {
    host = std::make_unique<BareHost>(std::move(lines));
  }
  Machine machine(*host);
  machine.dos.MapDrive('C', work);
  machine.dos.MapDrive('D', fs::path(MALERIK_BUILD_DIR) / "data");
  machine.dos.SetPrinterPath("/dev/null");
  auto t0 = Clock::now();
  RunMalerik();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The random session of the tests, made once in this process, as a script.
std::string RandomSessionScript(long events) {
  const fs::path file = work / "random.txt";
  setenv("MALERIK_RANDOM_SCRIPT", file.c_str(), 1);
  {
    auto session = std::make_shared<RandomSession>(20261222u, events, work / "c");
    fs::create_directories(work / "c");
    HeadlessHost host([session] { return session->Next(); }, "bench");
    host.echoConsole = false;
    Machine machine(host);
    machine.dos.MapDrive('C', work / "c");
    machine.dos.MapDrive('D', fs::path(MALERIK_BUILD_DIR) / "data");
    machine.dos.SetPrinterPath("/dev/null");
    session->Watch(host.Net());
    RunMalerik();
  }
  unsetenv("MALERIK_RANDOM_SCRIPT");
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SafetyNetFigures() {
  const std::string random = RandomSessionScript(quick ? 20000 : 1000000);
  const double with = Best([&] { return RunScriptIn(random, true); }, 3);
  const double without = Best([&] { return RunScriptIn(random, false); }, 3);
  Line("random session, with the safety net", with * 1000, "ms", "without it", without * 1000, "");
  Line("random session, the safety net's share", 100 * (with - without) / with, "%", "the whole run", 100,
       "target <= 20%");
  // The worst case: a dot, then a few quiet polls, over and over; against the same moves and
  // waits without the dots.
  std::string dots = kPastTitle, still = kPastTitle;
  for (int i = 0; i < (quick ? 2000 : 50000); ++i) {
    const std::string move =
        "move " + std::to_string(7 + (i * 37) % 626) + " " + std::to_string(37 + (i * 53) % 421) + "\nwait 5\n";
    dots += move + "press left\nwait 3\nrelease left\nwait 12\n";
    still += move + "wait 15\n";
  }
  const double dotted = Best([&] { return RunScriptIn(dots, true); }, 3);
  const double bare = Best([&] { return RunScriptIn(still, true); }, 3);
  Line("a dot and quiet polls, over and over", dotted * 1000, "ms", "the same without the dots", bare * 1000,
       "target <= 2x");
}

// --- The window, under Xvfb -----------------------------------------------------------------

bool Have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> f;
  std::string cur;
  for (char c : s.substr(close + 2)) {
    if (c == ' ') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // Fields 14 and 15 of the line: the 12th and 13th after the name.
  return f.size() > 12 ? std::atol(f[11].c_str()) + std::atol(f[12].c_str()) : 0;
}

// Processor time of a process so far, in seconds: its own and its threads'.
double CpuSeconds(pid_t pid) { return double(CpuTicks(pid)) / double(sysconf(_SC_CLK_TCK)); }

// Replacing the menu row in a real window: wall and processor time (all threads, the
// renderer's included), in this process.
void RowReplacement(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  SafetyNet net;
  WindowOptions options;
  options.scale = 2;
  options.net = &net;
  SdlHost host(std::move(options));
  Machine machine(host);
  machine.dos.MapDrive('D', fs::path(MALERIK_BUILD_DIR) / "data");
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "d:\\grafik");
  if (GraphResult() != 0) {
    std::printf("row replacement skipped: no window\n");
    return;
  }
  constexpr int kRows = 10;
  double cpu0 = CpuSeconds(getpid());
  auto t0 = Clock::now();
  for (int i = 0; i < kRows; ++i) {
    ShowMenuLine(mlBlank);
    ShowMenuLine(i % 2 ? mlMain : mlLine);
  }
  double wall = std::chrono::duration<double>(Clock::now() - t0).count() / kRows;
  double cpu = (CpuSeconds(getpid()) - cpu0) / kRows;
  Line("menu row replaced, window at scale 2 (wall)", wall * 1000, "ms", "the PC's", 200, "about 0.2 s");
  Line("menu row replaced (processor, all threads)", cpu * 1000, "ms", "wall time", wall * 1000, "little");
  CloseGraph();
}

void WindowFigures() {
  if (!Have("Xvfb") || !Have("xdotool") || !Have("xwd")) {
    std::printf("window figures skipped: Xvfb, xdotool or xwd missing\n");
    return;
  }
  std::string display = ":" + std::to_string(170 + getpid() % 50);
  pid_t x = fork();
  if (x == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(1s);
  RowReplacement(display);
  // The default on a 1920 x 1080 screen: scale 2, a 1280 x 960 window in the middle.
  pid_t p = fork();
  if (p == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    if (chdir(work.c_str()) != 0) _exit(127);
    execl(program.c_str(), program.c_str(), "--scale", "2", nullptr);
    _exit(127);
  }
  auto xdo = [&](const std::string& args) {
    return std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
  };
  std::this_thread::sleep_for(1500ms);
  const int left = (1920 - 1280) / 2, top = (1080 - 960) / 2;
  auto at = [&](int sx, int sy) {
    return std::to_string(left + 2 * sx + 1) + " " + std::to_string(top + 2 * sy + 1);
  };
  auto share = [&](auto during) {
    double c0 = CpuSeconds(p);
    auto t0 = Clock::now();
    during();
    return 100 * (CpuSeconds(p) - c0) / std::chrono::duration<double>(Clock::now() - t0).count();
  };
  xdo("mousemove " + at(300, 340) + " mousedown 1 sleep 0.1 mouseup 1 sleep 1.5");
  xdo("mousemove " + at(400, 300));
  std::this_thread::sleep_for(500ms);
  double idle = share([] { std::this_thread::sleep_for(quick ? 1s : 5s); });
  Line("window idle on the main line, 5 s (CPU)", idle, "%", "one core", 100, "target < 2%");

  // A freehand drag: the pointer goes to and fro for 3 s.
  xdo("mousemove " + at(160, 473) + " click 1 sleep 0.6 mousemove " + at(200, 473) + " click 1 sleep 0.6 " +
      "mousemove " + at(20, 473) + " click 1 sleep 0.6 mousemove " + at(100, 100) + " mousedown 1");
  double drag = share([&] {
    std::string moves;
    for (int i = 0; i < 150; ++i)
      moves += "mousemove " + at(100 + (i % 50) * 8, 100 + (i / 50) * 20) + " sleep 0.02 ";
    xdo(moves);
  });
  xdo("mouseup 1 sleep 0.3");
  Line("freehand drag at scale 2, 3 s (CPU)", drag, "%", "one core", 100, "target < 25%");

  // A rubber band held still: its processor share, and how many screenshots, taken at random
  // moments, show it.
  xdo("mousemove " + at(160, 473) + " click 1 sleep 0.6 mousemove " + at(100, 473) + " click 1 sleep 0.6 " +
      "mousemove " + at(20, 473) + " click 1 sleep 0.6");
  xdo("mousemove " + at(100, 240) + " mousedown 1 sleep 0.2 mousemove " + at(540, 240) + " sleep 0.3");
  double band = share([] { std::this_thread::sleep_for(quick ? 1s : 3s); });
  Line("rubber band held still, 3 s (CPU)", band, "%", "one core", 100, "target < 25%");
  int shown = 0, shots = quick ? 5 : 40;
  for (int i = 0; i < shots; ++i) {
    std::string shot = (work / "band.xwd").string();
    if (std::system(("DISPLAY=" + display + " xwd -root -silent -out " + shot).c_str()) != 0) continue;
    auto b = ReadAll(shot);
    if (b.size() > 100) {
      auto be = [&](size_t o) {
        return uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 | b[o + 3];
      };
      size_t data = be(0) + size_t(be(76)) * 12, bpl = be(48), bpp = be(44) / 8;
      // The band is white along y = 240 between the ends; look at its middle.
      size_t o = data + size_t(top + 2 * 240) * bpl + size_t(left + 2 * 320) * bpp;
      if (o + 3 <= b.size() && b[o] == 0xFF && b[o + 1] == 0xFF && b[o + 2] == 0xFF) ++shown;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(37 + 11 * (i % 5)));
  }
  xdo("mouseup 1");
  Line("rubber band seen in screenshots", 100.0 * shown / shots, "%", "all screenshots", 100,
       "target >= 33%");
  kill(p, SIGTERM);
  waitpid(p, nullptr, 0);
  kill(x, SIGTERM);
  waitpid(x, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;  // --only safety: the safety net's figures alone
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--quick") {
      quick = true;
    } else if (std::string(argv[i]) == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      program = fs::absolute(argv[i]).string();
    }
  }
  work = fs::temp_directory_path() / ("malerik-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::printf("%-44s %14s  %-30s %14s  %s\n", "figure", "value", "reference", "value", "");
  if (only == "safety") {
    SafetyNetFigures();
    fs::remove_all(work);
    return 0;
  }

  // Start-up: an empty script ends at the title screen's first poll.
  double start = Best([] { return Headless("").seconds; });
  double nothing = Best([] { return Exec({"/bin/true"}, "").seconds; });
  Line("start-up to the title's first poll", start * 1000, "ms", "starting /bin/true", nothing * 1000, "");

  // Save, load and print of a full Canvas: the run with the operation less the run that stops
  // just before it.
  std::string picture =
      kPastTitle + Item(230) + Item(170) +
      "move 7 37\nwait 5\npress left\nwait 20\nmove 632 457\nwait 20\nrelease left\nwait 20\n" +
      Click(20, 473, 200);
  std::string loadSave = QuickClick(picture + Item(560), 90, [] { return RowEndsBefore(168); });
  std::string savePrompt = loadSave + Item(145) + "type bild\n";
  double save = Best([&] { return LongestGap(savePrompt, "key 13\nwait 50\n"); });
  Line("save of a full Canvas", save * 1000, "ms", "write, fsync, rename", Best(SaveReference) * 1000,
       "target within 10x");
  std::string loadPrompt = kPastTitle + Item(560) + Item(90) + "type bild\n";
  double load = Best([&] { return LongestGap(loadPrompt, "key 13\nwait 50\n"); });
  Line("load of a full Canvas", load * 1000, "ms", "one read", Best(LoadReference) * 1000,
       "target within 10x");
  std::string print = QuickClick(picture + Item(560), 160, [] {
    std::error_code ec;
    return fs::file_size(work / "lpt1.txt", ec) == 263546u;
  });
  double printed = Best([&] {
    fs::remove(work / "lpt1.txt");
    size_t press = print.rfind("press left");
    return LongestGap(print.substr(0, press), print.substr(press));
  });
  Line("print of a full Canvas", printed * 1000, "ms", "one write", Best(PrintReference) * 1000,
       "target within 10x");

  // Memory: the peak of a run that draws, saves and loads.
  Run whole =
      Headless(savePrompt + "key 13\nwait 50\n" + Item(20) + Item(90) + "type bild\nkey 13\nwait 50\n");
  Line("peak memory of a headless run", double(whole.maxRssKb) / 1024, "MB", "target", 16, "target < 16 MB");

  // 100,000 polls of a freehand drag, and the same with the pointer at rest, timed from the
  // press to the last poll.
  std::string freehand = kPastTitle + Item(160) + Item(200) + Item(20) + "move 100 100\nwait 5\n";
  std::string drag = "press left\n", rest = "press left\nwait 100000\n";
  for (int i = 0; i < 100000; ++i) {
    int t = i % 1000;
    drag += "move " + std::to_string(100 + (t < 500 ? t : 1000 - t)) + " " +
            std::to_string(100 + (i / 1000) * 3) + "\nwait 1\n";
  }
  double dragged = Best([&] { return TimeAfter(freehand, drag).span; }, 3);
  double rested = Best([&] { return TimeAfter(freehand, rest).span; }, 3);
  Line("freehand drag, polls per second (thousands)", 100.0 / dragged, "k/s", "pointer at rest",
       100.0 / rested, "");

  SafetyNetFigures();
  WindowFigures();
  fs::remove_all(work);
  return 0;
}
