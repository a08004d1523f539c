#include "harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "host/headless/headless_host.h"
#include "platform/machine.h"
#include "shell/program.h"

fs::path TempDir() {
  static std::atomic<int> n{0};
  fs::path p =
      fs::temp_directory_path() / ("malerik-test-" + std::to_string(getpid()) + "-" + std::to_string(n++));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

RunResult RunScript(const std::string& script, const RunOptions& options) {
  std::vector<ScriptLine> lines;
  auto err = ParseScript(script, lines);
  EXPECT_FALSE(err.has_value()) << (err ? err->message : "");
  return RunLines(ServeLines(std::move(lines)), options);
}

RunResult RunLines(std::function<std::optional<ScriptLine>()> next, const RunOptions& options) {
  HeadlessHost host(std::move(next), "test");
  host.echoConsole = false;
  host.displayAvailable = options.display;
  Machine machine(host);
  fs::path work = options.workDir.empty() ? TempDir() : options.workDir;
  machine.dos.MapDrive('C', work);
  machine.dos.MapDrive('D', options.dataDir.empty() ? fs::path(MALERIK_BUILD_DIR) / "data" : options.dataDir);
  machine.dos.SetPrinterPath(options.printer.empty() ? work / "lpt1.txt" : options.printer);
  RunResult run;
  run.exitCode = RunMalerik();
  const uint8_t* px = machine.graphics.Pixels();
  run.screen.assign(px, px + 640 * 480);
  run.console = host.console;
  run.polls = host.polls;
  return run;
}

std::string PastTitle() { return "key 13\nwait 5\n"; }

std::string Click(int x, int y, int hold) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 5\npress left\nwait " +
         std::to_string(hold) + "\nrelease left\nwait 20\n";
}

std::string Item(int x) { return Click(x, 473); }

std::string Row(const RunResult& run) { return Grid(run, 0, 471, 639, 478); }

int Count(const RunResult& run, int x0, int y0, int x1, int y1, uint8_t c) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) n += run.At(x, y) == c;
  }
  return n;
}

int CanvasCount(const RunResult& run, uint8_t c) { return Count(run, 7, 37, 632, 457, c); }

std::string Grid(const RunResult& run, int x0, int y0, int x1, int y1) {
  std::string s;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) s.push_back(".123456789abcdef"[run.At(x, y) & 15]);
    s.push_back('\n');
  }
  return s;
}
