// What the whole-program benchmarks share: the lines they print, a best and a median of
// several rounds, processes started and measured (and, from the tests' support, an X server
// of their own).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "x_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// --quick: every figure once and briefly, so that the benchmarks are seen to run.
extern bool quick;

// One figure beside its reference, with their ratio and the target.
void Line(const std::string& what, double value, const std::string& unit, const std::string& against,
          double ref, const std::string& target);

// The best of several runs: the least disturbed by the rest of the machine.
template <class F>
double Best(F f, int n = 15) {
  double best = 1e9;
  for (int i = 0; i < (quick ? 1 : n); ++i) best = std::min(best, f());
  return best;
}

// The median of several runs, for figures whose best would flatter.
double Median(std::vector<double> values);

// A fresh directory of the benchmarks' own, removed when the program ends.
fs::path WorkDir();

// Starts argv in dir with the environment's KEY=VALUE pairs added; its output goes nowhere.
pid_t Start(const std::vector<std::string>& argv, const fs::path& dir,
            const std::vector<std::string>& env = {});
// Ends a process started so (SIGTERM, then SIGKILL), with its process group.
void Stop(pid_t pid);

// Processor time of a process so far, in seconds: all its threads'.
double CpuSeconds(pid_t pid);
// Its resident memory now, in kB.
long ResidentKb(pid_t pid);
