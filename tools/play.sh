#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DGLIM_TESTS=OFF -DGLIM_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
exec build/glimbortuvaks
