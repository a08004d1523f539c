#!/usr/bin/env bash
# Builds the page into build-web/: index.html with the program as WebAssembly and its data.
# --serve then serves it on localhost and prints the address; --port N chooses the port.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=0
port=8640
while (($#)); do
  case "$1" in
    --serve) serve=1 ;;
    --port) port="$2"; shift ;;
    *) echo "usage: scripts/web.sh [--serve] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
./scripts/deps.sh --web
# Debian's emscripten finds its Node.js modules here when node itself comes from elsewhere.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# Debian's emscripten comes with its system libraries built; a user who cannot write to
# their cache uses it as it is.
[ -w /usr/share/emscripten/cache ] || export EM_FROZEN_CACHE=1
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DMALERIK_TESTS=OFF -DMALERIK_WERROR=ON >/dev/null
cmake --build build-web
size=$(cat build-web/index.html build-web/index.js build-web/index.wasm build-web/index.data | wc -c)
echo "The page is in build-web/ (index.html, index.js, index.wasm, index.data: $((size / 1024)) KB)."
if ((serve)); then
  echo "Serving it at http://localhost:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
fi
