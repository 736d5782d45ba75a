#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots/*.png): screens of the
# headless platform rendered as the window renders them, 720x400 pixels.
#   tools/make-screenshots.sh [BUILD-DIR]    (default build/, configured with tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target glim_screenshot >/dev/null
mkdir -p docs/screenshots
for screen in title race payout; do
  "$build/glim_screenshot" "$screen" "docs/screenshots/$screen.png"
  echo "docs/screenshots/$screen.png"
done
