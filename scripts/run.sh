#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) and opens it; arguments go to
# the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh --program
echo "Building Malerik in build/ (the program only; ./scripts/test.sh builds and runs the tests)..."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMALERIK_TESTS=OFF -DMALERIK_HARDENING=ON >/dev/null
cmake --build build --target malerik malerik-convert malerik_data
exec build/malerik "$@"
