#!/usr/bin/env bash
# The tree is clean under clang-format and clang-tidy (their configs agree on braces). Needs
# the build directory's compile_commands.json: run after scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
for p in clang-format clang-tidy; do
  command -v "$p" >/dev/null || { echo "lint: $p is missing (Debian packages clang-format, clang-tidy)"; exit 1; }
done
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'fuzz/*.cpp' 'fuzz/*.h' \
  'bench/*.cpp' 'tools/*.cpp')
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files clean"
run-clang-tidy -p build -j "$(nproc)" -quiet 'src/|tests/|tools/' >build/clang-tidy.log 2>&1 || {
  grep -E 'warning:|error:' build/clang-tidy.log | sort -u | head -50
  echo "clang-tidy: not clean (build/clang-tidy.log)"
  exit 1
}
echo "clang-tidy: clean"
