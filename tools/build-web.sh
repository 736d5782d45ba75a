#!/usr/bin/env bash
# Builds the game as a web page into web/ (index.html, scripts, wasm, icon).
# Installs Debian's Emscripten when it is missing. Serve the folder from any
# static web server, e.g.: python3 -m http.server -d web 8000
#   --build-dir DIR   the Emscripten build's folder (default build-web)
#   --out DIR         where the page goes (default web)
#   --no-install      installs nothing: without Emscripten, says so and ends
#                     with status 77 (the web tests' build, a ctest test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-web
out=web
install=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --no-install) install=0; shift ;;
    *) echo "usage: $0 [--build-dir DIR] [--out DIR] [--no-install]" >&2; exit 2 ;;
  esac
done

if [ "$install" = 1 ]; then
  bash tools/install-deps.sh --web
elif ! command -v emcmake >/dev/null; then
  echo "skipped: Emscripten is not installed (tools/install-deps.sh --web installs it)"
  exit 77
fi
# Debian's Emscripten finds its node modules here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# Built afresh, so that no file the page no longer has lingers in it.
rm -rf "$build/web"
cmake --build "$build" -j"$(nproc)"
rm -rf "$out"
cp -r "$build/web" "$out"
echo "$out/ is ready: $(du -sb "$out" | cut -f1) bytes"
