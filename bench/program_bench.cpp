// Whole-program figures from the real binary on headless scripts, each beside the reference
// it is measured against in the same run (window_bench has the window's).
//
//   program_bench [--quick] [--only safety] [path/to/malerik]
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

#include "bench_support.h"
#include "files/picture_format.h"
#include "host/headless/headless_host.h"
#include "host/scripts/script.h"
#include "host/undo/picture_history.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "screen/menu_line.h"
#include "script_text.h"
#include "shell/program.h"
#include "shell/random_session.h"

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
  // The peak memory is told by GNU time, a small process: a child of this one would count
  // this benchmark's pages as its own until it starts the program.
  const fs::path peak = work / "peak.txt";
  std::vector<std::string> all = {"/usr/bin/time", "-f", "%M", "-o", peak.string()};
  all.insert(all.end(), argv.begin(), argv.end());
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
    for (auto& a : all) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // (Its last line: a line before it says when the status was not 0.)
  std::ifstream told(peak);
  for (std::string line; std::getline(told, line);) r.maxRssKb = std::atol(line.c_str());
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

const std::string kPastTitle = PastTitle();

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A press of one poll on x of the menu row, at the offset that the line shown sees, so that
// the line it opens does not see it held; ok() tells that it worked.
template <class Ok>
std::string QuickClick(const std::string& prefix, int x, Ok ok) {
  for (int k = 0; k < 12; ++k) {
    std::string s = prefix + "move " + std::to_string(x) + " " + std::to_string(kRowY) + "\nwait " +
                    std::to_string(k) + "\npress left\nwait 1\nrelease left\nwait 30\n";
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
    if (!player_.BeforePoll(*machine_, ignored_)) throw ProgramEnd{3};
  }

 private:
  // Undo and pictures asked for go nowhere.
  struct Ignored : HostActions {
    void Request(HostAction) override {}
  };
  ScriptPlayer player_;
  Ignored ignored_;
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
    session->Watch(host.Picture());
    RunMalerik();
  }
  unsetenv("MALERIK_RANDOM_SCRIPT");
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PictureHistoryFigures() {
  const std::string random = RandomSessionScript(quick ? 20000 : 1000000);
  Line("random session, with the picture history",
       Interleaved([&] { return RunScriptIn(random, true); }, [&] { return RunScriptIn(random, false); }, 5),
       1000, "ms", "without it", "share <= 20%: ratio <= 1.25");
  // The worst case: a dot, then a few quiet polls, over and over; against the same moves and
  // waits without the dots.
  std::string dots = kPastTitle, still = kPastTitle;
  for (int i = 0; i < (quick ? 2000 : 50000); ++i) {
    const std::string move = "move " + std::to_string(7 + (i * 37) % 626) + " " +
                             std::to_string(37 + (i * 53) % 421) + "\nwait 5\n";
    dots += move + "press left\nwait 3\nrelease left\nwait 12\n";
    still += move + "wait 15\n";
  }
  Line("a dot and quiet polls, over and over",
       Interleaved([&] { return RunScriptIn(dots, true); }, [&] { return RunScriptIn(still, true); }, 5),
       1000, "ms", "the same without the dots", "target <= 2x");

  // The time-lapse of the random session: two replays and the GIF, beside one headless run.
  const std::string converter = (fs::path(program).parent_path() / "malerik-convert").string();
  Run lapse{}, replay{};
  Line("time-lapse of the random session",
       Interleaved(
           [&] {
             lapse = Exec({converter, "random.txt", "random.gif"}, "");
             return lapse.seconds;
           },
           [&] {
             replay = Exec({program, "--headless", "--script", "random.txt"}, "");
             return replay.seconds;
           },
           5),
       1000, "ms", "a headless run of it", "two replays: about 2x");
  Line("time-lapse, peak memory", double(lapse.maxRssKb) / 1024, "MB", "a headless run of it",
       double(replay.maxRssKb) / 1024, "target: the run and a few frames");
  std::error_code ec;
  const double gif = double(fs::file_size(work / "random.gif", ec)) / 1024;
  if (Have("gifsicle") && std::system(("gifsicle -O2 '" + (work / "random.gif").string() + "' -o '" +
                                       (work / "random-O2.gif").string() + "'")
                                          .c_str()) == 0) {
    Line("time-lapse, the GIF", gif, "kB", "gifsicle -O2 of its frames",
         double(fs::file_size(work / "random-O2.gif", ec)) / 1024, "target <= 1.3x");
  } else {
    Line("time-lapse, the GIF", gif, "kB", "its picture file", double(kPictureBytes) / 1024,
         "(gifsicle not installed)");
  }
}

// A recorded freehand session replayed: the whole run, and the part of it that reads the
// script's lines.
void ReplayFigures(const std::string& freehand, const std::string& drag) {
  const fs::path file = work / "freehand.txt";
  std::ofstream(file) << freehand << drag;
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Line("replay of a recorded freehand drag",
       Interleaved(
           [&] {
             return Exec({program, "--headless", "--script", file.string()}, "").seconds;
           },
           [&] {
             std::vector<ScriptLine> lines;
             auto t0 = Clock::now();
             ParseScript(text, lines);
             return std::chrono::duration<double>(Clock::now() - t0).count();
           }),
       1000, "ms", "reading its lines alone", "");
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
  work = WorkDir();
  std::printf("%-44s %14s  %-30s %14s  %s\n", "figure", "value", "reference", "value", "");
  if (only == "safety") {
    PictureHistoryFigures();
    return 0;
  }

  // Start-up: an empty script ends at the title screen's first poll.
  Line("start-up to the title's first poll",
       Interleaved([] { return Headless("").seconds; }, [] { return Exec({"/bin/true"}, "").seconds; }, 41),
       1000, "ms", "starting /bin/true", "target <= 2x");

  // Save, load and print of a full Canvas: the run with the operation less the run that stops
  // just before it.
  std::string picture =
      kPastTitle + Item(at::main_line::kRektangel) + Item(at::rectangle::kUdfyldt) +
      "move 7 37\nwait 5\npress left\nwait 20\nmove 632 457\nwait 20\nrelease left\nwait 20\n" +
      Click(at::kMenu, kRowY, 200);
  std::string loadSave =
      QuickClick(picture + Item(at::main_line::kExtra), at::files::kFiler, [] { return RowEndsBefore(168); });
  std::string savePrompt = loadSave + Item(at::load_save::kGem) + "type bild\n";
  Line("save of a full Canvas",
       Interleaved([&] { return LongestGap(savePrompt, "key 13\nwait 50\n"); }, SaveReference), 1000, "ms",
       "write, fsync, rename", "target within 10x");
  std::string loadPrompt = kPastTitle + Item(at::main_line::kExtra) + Item(at::files::kFiler) + "type bild\n";
  Line("load of a full Canvas",
       Interleaved([&] { return LongestGap(loadPrompt, "key 13\nwait 50\n"); }, LoadReference), 1000, "ms",
       "one read", "target within 4x");
  std::string print = QuickClick(picture + Item(at::main_line::kExtra), at::files::kPrint, [] {
    std::error_code ec;
    return fs::file_size(work / "lpt1.txt", ec) == 263546u;
  });
  Line("print of a full Canvas",
       Interleaved(
           [&] {
             fs::remove(work / "lpt1.txt");
             size_t press = print.rfind("press left");
             return LongestGap(print.substr(0, press), print.substr(press));
           },
           PrintReference),
       1000, "ms", "one write", "target within 10x");

  // Memory: the peak of a run that draws, saves and loads.
  Run whole = Headless(savePrompt + "key 13\nwait 50\n" + Item(at::kMenu) + Item(at::files::kFiler) +
                       "type bild\nkey 13\nwait 50\n");
  Line("peak memory of a headless run", double(whole.maxRssKb) / 1024, "MB", "target", 16, "target < 16 MB");

  // 100,000 polls of a freehand drag, and the same with the pointer at rest, timed from the
  // press to the last poll.
  std::string freehand = kPastTitle + Item(at::main_line::kStreg) + Item(at::line::kFrihaand) +
                         Item(at::kMenu) + "move 100 100\nwait 5\n";
  std::string drag = "press left\n", rest = "press left\nwait 100000\n";
  for (int i = 0; i < 100000; ++i) {
    int t = i % 1000;
    drag += "move " + std::to_string(100 + (t < 500 ? t : 1000 - t)) + " " +
            std::to_string(100 + (i / 1000) * 3) + "\nwait 1\n";
  }
  Paired polls = Interleaved([&] { return TimeAfter(freehand, drag).span; },
                             [&] { return TimeAfter(freehand, rest).span; }, 5);
  for (auto* v : {&polls.value, &polls.reference}) {
    for (double& d : *v) d = 1 / d;  // 100,000 polls in d seconds: thousands a second is 100 / d
  }
  Line("freehand drag, polls per second (thousands)", polls, 100, "k/s", "pointer at rest", "");
  ReplayFigures(freehand, drag);

  PictureHistoryFigures();
  return 0;
}
