#!/usr/bin/env bash
# Builds the program as shipped (RelWithDebInfo) and the benchmarks into build-bench/ and runs them; each figure
# is printed beside the reference measured in the same run, the window's beside mtpaint's.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# The peer the window is measured beside: Debian's mtpaint.
for p in libbenchmark-dev libxtst-dev mtpaint; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || {
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$p"
  }
done
# --quick runs every figure once and briefly (CI: the benchmarks build and run).
quick=()
min_time=0.2
if [ "${1:-}" = "--quick" ]; then quick=(--quick); min_time=0.01; fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMALERIK_TESTS=OFF -DMALERIK_BENCH=ON -DMALERIK_HARDENING=ON \
  -DMALERIK_WERROR=ON >/dev/null
cmake --build build-bench
echo "== primitives"
build-bench/bench/primitives_bench --benchmark_min_time=$min_time
echo
echo "== the whole program, headless"
build-bench/bench/program_bench "${quick[@]}" build-bench/malerik
echo
echo "== the window, beside mtpaint"
build-bench/bench/window_bench "${quick[@]}" build-bench/malerik
