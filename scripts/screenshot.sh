#!/usr/bin/env bash
# Draws the README's picture headless from docs/screenshot.txt and writes build/screenshot.png
# (copy it over docs/screenshot.png to update the README).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/malerik ] || ./scripts/run.sh --version >/dev/null
build/malerik --headless --script docs/screenshot.txt
echo "wrote build/screenshot.png"
