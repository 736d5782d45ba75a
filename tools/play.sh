#!/usr/bin/env bash
# Installs what is missing, builds the game in build/ and starts it in this
# terminal.
#   bash tools/play.sh [GAME OPTIONS]    e.g. --window, --no-sound
#   bash tools/play.sh --build-only      builds and stops (the game is build/glimbortuvaks)
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi

echo "Checking the Debian packages the game needs (tools/install-deps.sh)..."
bash tools/install-deps.sh
# Only the game is built here: an earlier configure's tests (test.sh's) stay
# configured, and a first configure builds none.
echo "Configuring the build in build/ (cmake)..."
mkdir -p build
log=build/play.log
cmake -S . -B build >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
echo "Building the game with $(nproc) jobs; the first time this takes about half a minute..."
cmake --build build --target glimbortuvaks -j"$(nproc)" >>"$log" 2>&1 || { cat "$log" >&2; exit 1; }
echo "Built: build/glimbortuvaks"
[ "$build_only" = 1 ] && exit 0
exec build/glimbortuvaks "$@"
