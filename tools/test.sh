#!/usr/bin/env bash
# Installs what is missing, builds the game and runs all its tests: the unit,
# game and terminal tests through ctest, then the web page in a headless browser.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --tests --web
cmake -S . -B build
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash tests/web/run.sh
