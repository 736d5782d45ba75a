#!/usr/bin/env bash
# Installs what is missing, builds the game and runs all its tests through
# ctest: the unit and game tests, the terminal in tmux, the window under Xvfb,
# the packaging checks and the web page in the browsers (each labelled: see
# tests/CMakeLists.txt). Whatever an earlier configure of build/ left
# (play.sh's, a by-hand one), the tests are built here, and every test's tool
# is required (the configure fails where one is missing: it was installed
# here). A runner that ran no test fails. ctest's summary ends the output:
# the count, the time of each label, the tests that failed or were skipped.
# Left to CI (.ci/run): the Debian package's own build, install and
# autopkgtest (tools/package-test.sh changes the system), the sanitizer
# build, the fuzzers and the benchmarks.
#   bash tools/test.sh [CTEST OPTIONS]   e.g. -L e2e (one label), -R e2e.menu (by name)
#   GLIM_JOBS=N   build and test with N jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${GLIM_JOBS:-$(nproc)}

echo "== the packages the tests need (tools/install-deps.sh --tests --web --packaging)"
bash tools/install-deps.sh --tests --web --packaging

echo "== the web tests' npm packages (tests/web/node_modules)"
if [ ! -d tests/web/node_modules/playwright-core ] || [ ! -d tests/web/node_modules/puppeteer-core ] ||
  [ ! tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund)
else
  echo "up to date"
fi

echo "== building in build/ with the tests"
cmake -S . -B build -DGLIM_TESTS=ON -DGLIM_SANITIZE=OFF -DGLIM_TEST_TOOLS_REQUIRED=ON
cmake --build build -j"$jobs"

echo "== ctest"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs" "$@"
