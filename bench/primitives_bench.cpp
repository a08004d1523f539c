// The graphics primitives that the program leans on, each against memset of the whole
// 307,200-byte screen measured in the same run. Prints each figure beside the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "screen/menu_line.h"

namespace {

// A started screen on a machine of its own, as the program has it after start-up.
struct Screen {
  HeadlessHost host{std::vector<ScriptLine>{}, "bench"};
  Machine machine{host};
  Screen() {
    machine.dos.MapDrive('D', fs::path(MALERIK_BUILD_DIR) / "data");
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "d:\\grafik");
  }
};

void Memset(benchmark::State& state) {
  std::vector<uint8_t> screen(640 * 480);
  int v = 0;
  for (auto _ : state) {
    std::memset(screen.data(), ++v & 15, screen.size());
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}

void FloodFillCanvas(benchmark::State& state) {
  // The Canvas inside its red border, filled in two colours by turns: every fill finds the
  // whole Canvas again and paints all of it.
  Screen s;
  SetColor(4);
  Rectangle(6, 36, 633, 458);
  uint16_t c = 0;
  for (auto _ : state) {
    SetFillStyle(uint16_t(state.range(0)), (++c & 1) ? 2 : 3);
    FloodFill(300, 200, 4);
  }
}

void BarCanvas(benchmark::State& state) {
  Screen s;
  uint16_t c = 0;
  for (auto _ : state) {
    SetFillStyle(1, ++c & 15);
    Bar(7, 37, 632, 457);
  }
}

void Circle200(benchmark::State& state) {
  Screen s;
  uint16_t c = 0;
  for (auto _ : state) {
    SetColor(++c & 15);
    Circle(320, 240, 200);
  }
}

void BlankMenuLine(benchmark::State& state) {
  Screen s;
  for (auto _ : state) ShowMenuLine(mlBlank);
}

BENCHMARK(Memset);
BENCHMARK(FloodFillCanvas)->Arg(1)->ArgName("pattern")->Arg(9);
BENCHMARK(BarCanvas);
BENCHMARK(Circle200);
BENCHMARK(BlankMenuLine);

// Keeps the time of every run to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ref = reporter.times["Memset"];
  std::cout << "\nAgainst memset of the screen (" << ref << " ns), target within 10x for the fills:\n";
  for (const auto& [name, t] : reporter.times) {
    if (name == "Memset") continue;
    std::cout << "  " << name << ": " << t << " ns = " << t / ref << " x memset\n";
  }
  benchmark::Shutdown();
  return 0;
}
