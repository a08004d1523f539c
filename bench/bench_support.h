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

// A figure and its reference measured in turns, round by round (which goes first alternates),
// so that whatever else the machine does falls on both alike.
struct Paired {
  std::vector<double> value, reference;
};
template <class A, class B>
Paired Interleaved(A a, B b, int rounds = 15) {
  Paired p;
  for (int i = 0; i < (quick ? 1 : rounds); ++i) {
    if (i % 2) {
      p.reference.push_back(b());
      p.value.push_back(a());
    } else {
      p.value.push_back(a());
      p.reference.push_back(b());
    }
  }
  return p;
}

// The figure's median beside its reference's, the ratio of the medians, and the spread of
// the rounds' own ratios (their lower and upper quartile): `scale` turns seconds into the unit.
void Line(const std::string& what, const Paired& p, double scale, const std::string& unit,
          const std::string& against, const std::string& target);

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
