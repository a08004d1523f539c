#!/usr/bin/env bash
# Configures and builds into build/ (the program is build/malerik).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMALERIK_TESTS=ON -DMALERIK_WERROR=ON -DMALERIK_HARDENING=ON >/dev/null
cmake --build build
