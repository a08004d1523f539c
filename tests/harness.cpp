/*
 * Plays event scripts against the program inside the test process, or starts the built program as
 * a child. RunScript and RunScriptFile each turn their script into a source of lines for RunLines,
 * which sets up the host, machine and drives, runs the program and copies its screen, console and
 * poll count into a RunResult. Script builders return text to be joined in order; QuickClick,
 * QuickPrint and Save also run trial scripts while building it. For a child, Launch gives the
 * process id that WaitExit then polls.
 */
#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "child.h"
#include "host/headless/headless_host.h"
#include "host/user_files/temporary_directory.h"
#include "platform/machine.h"
#include "shell/program.h"

// Everything a test process makes lies in one directory of its own, removed when the
// process ends, whether its tests passed or failed.
fs::path TempDir() {
  static const TemporaryDirectory root("malerik-test");
  if (root.Path().empty()) {
    ADD_FAILURE() << "cannot make a temporary directory: " << std::strerror(errno);
    std::abort();
  }
  // The counter gives each call its own number, so directories are named 0, 1, 2 and so on, even
  // with calls from several threads.
  static std::atomic<int> n{0};
  fs::path p = root.Path() / std::to_string(n++);
  fs::create_directories(p);
  return p;
}

pid_t Launch(const std::vector<std::string>& args, const fs::path& dir, const std::vector<std::string>& env) {
  pid_t pid = fork();
  // The parent leaves here, with -1 if the fork failed. The child never returns: it ends in execv
  // or _exit.
  if (pid != 0) return pid;
  OrphanDiesWithParent();
  // _exit skips static destructors, so a failing child does not remove the temporary directory it
  // shares with the parent.
  if (chdir(dir.c_str()) != 0) _exit(127);
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  // Set after the defaults, so a caller's HOME wins. The split is at the first '=': "A=b=c" sets A
  // to "b=c".
  for (const std::string& e : env) {
    const size_t eq = e.find('=');
    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  // The relative name falls in dir because chdir came first; O_APPEND keeps the text of earlier
  // launches there.
  int in = open("/dev/null", O_RDONLY), err = open("stderr.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
  int out = open("/dev/null", O_WRONLY);
  if (in < 0 || err < 0 || out < 0) _exit(127);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  std::vector<std::string> all = {std::string(MALERIK_BUILD_DIR) + "/malerik"};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers go into the strings of all, which must not change from here on. execv needs the
  // closing null.
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 while the child runs. Looking before the deadline check means that even a
    // zero timeout looks once. Signal 9 gives 137.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RunResult RunScript(const std::string& script, const RunOptions& options) {
  std::vector<ScriptLine> lines;
  auto err = ParseScript(script, lines);
  EXPECT_FALSE(err.has_value()) << (err ? err->message : "");
  return RunLines(ServeLines(std::move(lines)), options);
}

RunResult RunScriptFile(const fs::path& script, const RunOptions& options) {
  return RunLines(ReadScriptLines(std::make_unique<std::ifstream>(script, std::ios::binary)), options,
                  script.string());
}

RunResult RunLines(std::function<std::optional<ScriptLine>()> next, const RunOptions& options,
                   const std::string& name) {
  HeadlessHost host(std::move(next), name);
  host.echoConsole = false;
  host.displayAvailable = options.display;
  // Declared after the host it refers to, so it is destroyed first.
  Machine machine(host);
  if (options.watch) options.watch(host);
  fs::path work = options.workDir.empty() ? TempDir() : options.workDir;
  machine.dos.MapDrive('C', work);
  machine.dos.MapDrive('D', options.dataDir.empty() ? fs::path(MALERIK_BUILD_DIR) / "data" : options.dataDir);
  machine.dos.SetPrinterPath(options.printer.empty() ? work / "lpt1.txt" : options.printer);
  RunResult run;
  run.exitCode = RunMalerik();
  // The pixels are copied while the machine still exists, one byte each.
  const uint8_t* px = machine.graphics.Pixels();
  run.screen.assign(px, px + 640 * 480);
  run.console = host.console;
  run.polls = host.polls;
  return run;
}

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::string Picture() {
  return PastTitle() + Click(7, 37) + Click(632, 457) + Click(8, 37) + Item(at::main_line::kRektangel) +
         Item(at::rectangle::kUdfyldt) +
         "move 100 100\nwait 5\npress left\nwait 20\nmove 120 110\nwait 20\nrelease left\nwait 20\n" +
         Click(20, 473, 200);
}

// Counts colour 4 alone. Column x itself belongs to the right side, and a row without that colour
// fails too.
bool OnlyLeftOf(const RunResult& r, int x) {
  int left = 0, right = 0;
  for (int y = 471; y <= 478; ++y) {
    for (int i = 0; i < 640; ++i) (i < x ? left : right) += r.At(i, y) == 4;
  }
  return left > 0 && right == 0;
}

std::string QuickClick(const std::string& prefix, int x, int lineEnd, const RunOptions& o) {
  // Each offset replays the whole prefix in a new run, up to 12 in all; with a workDir set in o,
  // the trials share its files.
  for (int k = 0; k < 12; ++k) {
    std::string s = prefix + "move " + std::to_string(x) + " 473\nwait " + std::to_string(k) +
                    "\npress left\nwait 1\nrelease left\nwait 30\n";
    if (OnlyLeftOf(RunScript(s, o), lineEnd)) return s;
  }
  ADD_FAILURE() << "no quick click reached the line";
  return prefix;
}

// A press of one poll on "(Print)": held, it would print again on every pass. The one that
// prints exactly once is found by trying each offset against a scratch printer.
std::string QuickPrint(const std::string& prefix, uintmax_t printedBytes) {
  RunOptions scratch;
  scratch.workDir = TempDir();
  for (int k = 0; k < 12; ++k) {
    std::string s =
        prefix + "move 160 473\nwait " + std::to_string(k) + "\npress left\nwait 1\nrelease left\nwait 30\n";
    // Removed so that the size measures this trial alone. With no file, file_size sets ec and
    // returns a value that matches no real size, and the next offset is tried.
    fs::remove(scratch.workDir / "lpt1.txt");
    RunScript(s, scratch);
    std::error_code ec;
    if (fs::file_size(scratch.workDir / "lpt1.txt", ec) == printedBytes) return s;
  }
  ADD_FAILURE() << "no quick click printed once";
  return prefix;
}

// "(Extra)", "(Filer)" clicked quickly (held, it would also load), then "(Gem)" and a name.
std::string Save(const std::string& prefix, const std::string& name, const RunOptions& o) {
  return QuickClick(prefix + Item(at::main_line::kExtra), at::files::kFiler, 168, o) +
         Item(at::load_save::kGem) + "type " + name + "\nkey 13\nwait 20\n";
}
// "(Filer)" held goes on to "(Hent)" at once.
std::string Load(const std::string& name) {
  return Item(at::main_line::kExtra) + Item(at::files::kFiler) + "type " + name + "\nkey 13\nwait 20\n";
}

std::string Row(const RunResult& run) { return Grid(run, 0, 471, 639, 478); }

int Count(const RunResult& run, int x0, int y0, int x1, int y1, uint8_t c) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    // Both ends are inclusive: the Canvas is 626 x 421 = 263546 pixels, the same number as
    // QuickPrint's default printedBytes.
    for (int x = x0; x <= x1; ++x) n += run.At(x, y) == c;
  }
  return n;
}

int CanvasCount(const RunResult& run, uint8_t c) { return Count(run, 7, 37, 632, 457, c); }

std::string Grid(const RunResult& run, int x0, int y0, int x1, int y1) {
  std::string s;
  for (int y = y0; y <= y1; ++y) {
    // The mask keeps the index within the 16 characters; colour 12 gives 'c'.
    for (int x = x0; x <= x1; ++x) s.push_back(".123456789abcdef"[run.At(x, y) & 15]);
    s.push_back('\n');
  }
  return s;
}

std::string FirstDifference(const std::vector<uint8_t>& seen, const std::vector<uint8_t>& expected, int width,
                            const std::function<bool(int, int)>& skip) {
  // The loop below indexes both pictures with one counter, so the sizes must agree first.
  if (seen.size() != expected.size()) {
    return std::to_string(seen.size()) + " pixels where " + std::to_string(expected.size()) +
           " were expected";
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    // At width 640, index 1285 is x 5, y 2.
    int x = int(i % size_t(width)), y = int(i / size_t(width));
    // An empty skip is tested first, since calling it would throw.
    if (seen[i] == expected[i] || (skip && skip(x, y))) continue;
    return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) +
           "): " + std::to_string(seen[i]) + " where " + std::to_string(expected[i]) + " was expected";
  }
  return "";
}
