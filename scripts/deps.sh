#!/usr/bin/env bash
# Installs the Debian packages Malerik needs to build, run and test; installs nothing that is
# already there.
# With --program, only what building and running the program needs (no page, no tests);
# with --web, that and what building and serving the page needs.
set -euo pipefail
program_only=0
web_only=0
[ "${1:-}" = "--program" ] && program_only=1
[ "${1:-}" = "--web" ] && program_only=1 && web_only=1
# Building and running the program: the compilers, its libraries and the data its fonts are
# made from.
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libcli11-dev libgif-dev libx11-dev
          hershey-fonts-data console-data)
# Testing, linting and packaging it besides.
if ((!program_only)); then
  packages+=(googletest libgtest-dev clang clang-format clang-tidy lintian appstream desktop-file-utils mandoc
             man-db dpkg-dev time xvfb xdotool xclip x11-apps x11-utils openbox python3-xlib libbenchmark-dev)
fi
# The page's deflate (stb, header-only): for the page and for the tests of it.
if ((web_only || !program_only)); then
  packages+=(libstb-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Found by their commands: Node.js and npm may come from elsewhere than Debian.
if ((web_only)); then
  for pair in emcc:emscripten python3:python3; do
    command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
  done
elif ((!program_only)); then
  for pair in emcc:emscripten chromium:chromium node:nodejs npm:npm; do
    command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
  done
fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# The browser tests drive chromium through playwright-core, from the npm registry.
web_tests="$(dirname "$0")/../tests/host/web"
if ((!program_only)) && [ ! -d "$web_tests/node_modules/playwright-core" ]; then
  npm ci --prefix "$web_tests" --no-audit --no-fund --silent
fi
