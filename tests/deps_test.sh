#!/bin/sh
# What the README's two commands install on a fresh machine: the program's needs for
# ./scripts/run.sh (deps.sh --program), everything for ./scripts/test.sh. apt-get and
# dpkg-query are stand-ins that find nothing installed and say what would be.
set -eu
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\n[ "$1" = update ] || echo "$@" >>"%s/installed"\n' "$work" >"$work/bin/apt-get"
for tool in sudo emcc chromium node npm python3; do printf '#!/bin/sh\n"$@"\n' >"$work/bin/$tool"; done
chmod +x "$work/bin/"*
fail() { echo "$1"; exit 1; }
PATH="$work/bin:/usr/bin:/bin" bash "$src/scripts/deps.sh" --program >/dev/null
for p in cmake g++ libsdl2-dev libpng-dev libgif-dev libcli11-dev hershey-fonts-data console-data; do
  grep -qw -- "$p" "$work/installed" || fail "--program does not install $p"
done
for p in clang clang-tidy googletest libgtest-dev lintian xvfb openbox libbenchmark-dev chromium emscripten libstb-dev; do
  ! grep -qw -- "$p" "$work/installed" || fail "--program installs $p, which only testing needs"
done
: >"$work/installed"
PATH="$work/bin:/usr/bin:/bin" bash "$src/scripts/deps.sh" >/dev/null 2>&1 || true
for p in googletest clang-tidy xvfb python3-xlib man-db libstb-dev; do
  grep -qw -- "$p" "$work/installed" || fail "the full set does not install $p"
done
echo "the program's needs apart from the tests'"
