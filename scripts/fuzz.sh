#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for FUZZ_SECONDS
# (default 60) from its seed corpus in fuzz/corpus, two at a time. Fails when any target
# finds a crash; the input is kept as build-fuzz/artifacts/<target>-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
./scripts/deps.sh
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMALERIK_TESTS=OFF -DMALERIK_FUZZ=ON -DMALERIK_WERROR=ON >/dev/null
cmake --build build-fuzz
mkdir -p build-fuzz/artifacts
run() {
  local t=$1 corpus=build-fuzz/corpus/$1
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  if build-fuzz/fuzz/"$t"_fuzzer -max_total_time="$seconds" -max_len=20000 -rss_limit_mb=2048 \
       -artifact_prefix=build-fuzz/artifacts/"$t"- "$corpus" > build-fuzz/"$t".log 2>&1; then
    echo "$t: $(grep -o 'Done [0-9]* runs' build-fuzz/"$t".log | tail -1) in ${seconds} s, nothing found"
  else
    echo "$t: FOUND A FAULT"; tail -40 build-fuzz/"$t".log; return 1
  fi
}
status=0
targets=(picture_file script font driver convert)
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for t in "${targets[@]:i:2}"; do run "$t" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
done
exit $status
