#!/usr/bin/env bash
# One of the web tests (a tests/web/*_test.mjs) as a ctest test: node runs it
# on the page built in WEB_DIR and its status is the test's. Where Node.js,
# the tests' npm packages or the page are missing it says so and ends with
# status 77, which ctest counts as skipped (the browsers are the checks' own
# to look for, harness.mjs).
#   tests/web/check.sh FILE.mjs WEB_DIR GOLDEN_DIR GLIM_RENDER_CELLS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "skipped: $*"
  exit 77
}
command -v node >/dev/null || skip "Node.js is not installed (tools/install-deps.sh --web installs it)"
for module in playwright-core puppeteer-core; do
  [ -d "$here/node_modules/$module" ] ||
    skip "$module is not in tests/web/node_modules (npm ci in tests/web; tools/test.sh runs it)"
done
[ "$here/node_modules/.package-lock.json" -nt "$here/package-lock.json" ] ||
  skip "tests/web/node_modules is older than package-lock.json (npm ci in tests/web; tools/test.sh runs it)"
[ -f "$2/index.html" ] || skip "no page in $2 (web.page_build makes it)"
exec node "$@"
