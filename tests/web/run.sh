#!/usr/bin/env bash
# Builds the web page (incrementally) and plays it in Debian's chromium
# (web_test.mjs, page_test.mjs) and Debian's Firefox ESR (firefox_test.mjs).
# Each runs whatever the others found; exits non-zero when a check fails.
# Installs the browsers, node/npm and the tests' npm packages when they are
# missing (never a browser download).
# The page's pixels are compared with the window's renderer: its tool
# (glim_render_cells, one of the tests' tools) is built in build/, which is
# configured with the tests when it has none.
#   GLIM_WEB_CHECKS=regex   runs only the checks whose names match
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/build-web.sh

if ! cmake --build build -j"$(nproc)" --target glim_render_cells >/dev/null 2>&1; then
  bash tools/install-deps.sh --tests
  cmake -S . -B build -DGLIM_TESTS=ON >/dev/null
  cmake --build build -j"$(nproc)" --target glim_render_cells >/dev/null
fi

cd tests/web
if [ ! -d node_modules/playwright-core ] || [ ! -d node_modules/puppeteer-core ] ||
   [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
status=0
node web_test.mjs ../../web ../golden ../../build/glim_render_cells || status=1
node page_test.mjs ../../web || status=1
node firefox_test.mjs ../../web || status=1
exit "$status"
