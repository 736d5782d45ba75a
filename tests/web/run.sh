#!/usr/bin/env bash
# Builds the web page (incrementally) and plays it in Debian's chromium.
# Exits non-zero when a check fails. Installs chromium, node/npm and the
# test's npm packages when they are missing (never a browser download).
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/build-web.sh

cd tests/web
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
node web_test.mjs ../../web ../golden
