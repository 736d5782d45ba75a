#!/usr/bin/env bash
# Builds the game as a web page into web/ (index.html, scripts, wasm, icon).
# Installs Debian's Emscripten when it is missing. Serve the folder from any
# static web server, e.g.: python3 -m http.server -d web 8000
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh --web
# Debian's Emscripten finds its node modules here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
# Built afresh, so that no file the page no longer has lingers in it.
rm -rf build-web/web
cmake --build build-web -j"$(nproc)"
rm -rf web
cp -r build-web/web web
echo "web/ is ready: $(du -sb web | cut -f1) bytes"
