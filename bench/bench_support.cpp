/*
 * Prints benchmark figures beside their references, and starts, measures and ends the processes
 * that some of them come from. Start gives each child a process group of its own, and Stop signals
 * that whole group. CpuSeconds and ResidentKb read /proc, so they have to be called while the
 * process still runs: between Start and Stop for a child.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "child.h"
#include "host/user_files/temporary_directory.h"

using namespace std::chrono_literals;

bool quick = false;

void Line(const std::string& what, double value, const std::string& unit, const std::string& against,
          double ref, const std::string& target) {
  std::printf("%-44s %10.3f %-3s  %-30s %10.3f %-3s  ratio %6.2f   %s\n", what.c_str(), value, unit.c_str(),
              against.c_str(), ref, unit.c_str(), ref > 0 ? value / ref : 0.0, target.c_str());
  std::fflush(stdout);
}

void Line(const std::string& what, const Paired& p, double scale, const std::string& unit,
          const std::string& against, const std::string& target) {
  std::vector<double> ratios;
  // Ratios pair the rounds by index, and a round whose reference is 0 is left out. With 15 ratios
  // the quartiles are the sorted elements 3 and 11.
  for (size_t i = 0; i < std::min(p.value.size(), p.reference.size()); ++i) {
    if (p.reference[i] > 0) ratios.push_back(p.value[i] / p.reference[i]);
  }
  std::sort(ratios.begin(), ratios.end());
  const double value = Median(p.value) * scale, ref = Median(p.reference) * scale;
  const double low = ratios.empty() ? 0 : ratios[ratios.size() / 4];
  const double high = ratios.empty() ? 0 : ratios[(ratios.size() * 3) / 4];
  std::printf("%-44s %10.3f %-3s  %-30s %10.3f %-3s  ratio %6.2f (%.2f-%.2f, %zu rounds)   %s\n",
              what.c_str(), value, unit.c_str(), against.c_str(), ref, unit.c_str(),
              ref > 0 ? value / ref : 0.0, low, high, ratios.size(), target.c_str());
  std::fflush(stdout);
}

// Sorts its own copy, so the caller's rounds keep their order. An even count gives the upper of
// the two middle values: element 2 of 4.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

fs::path WorkDir() {
  // Static, so every call gives the same directory and its destructor runs at normal program exit.
  static const TemporaryDirectory work("malerik-bench");
  if (work.Path().empty()) std::exit(1);
  return work.Path();
}

pid_t Start(const std::vector<std::string>& argv, const fs::path& dir, const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  OrphanDiesWithParent();
  // Makes the child's pid its group id too, which the negative pid in Stop depends on.
  setpgid(0, 0);
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
  for (const std::string& e : env) {
    const size_t eq = e.find('=');
    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when execvp fails; the caller has a valid pid all the same.
  _exit(127);
}

void Stop(pid_t pid) {
  // A failed fork gives -1, and negating that would signal process 1; 0 would signal the caller's
  // own group.
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  // Waits up to about 2 s (100 x 20 ms) before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(20ms);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

double CpuSeconds(pid_t pid) {
  // The scheduler's own count in nanoseconds, of every thread (clock ticks are too coarse
  // for a share of one per cent).
  double total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns;
  }
  return total / 1e9;
}

long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // atol skips the blanks after the six characters of the label and stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}
