#!/usr/bin/env bash
# Builds the Debian package into build-deb/: Release, installed under /usr, checked by lintian.
# Install it with: sudo apt install ./build-deb/malerik_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh --program
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DMALERIK_TESTS=OFF -DMALERIK_HARDENING=ON >/dev/null
cmake --build build-deb
(cd build-deb && cpack -G DEB >/dev/null)
deb=$(ls build-deb/malerik_*.deb)
lintian --fail-on error,warning --suppress-tags no-manual-page "$deb"
echo "The package is $deb; install it with: sudo apt install ./$deb"
