#!/usr/bin/env bash
# Installs what is missing, builds the game and runs all its tests: the unit,
# game, terminal, window and packaging checks through ctest, then the web page
# in a headless browser. Whatever an earlier configure of build/ left (play.sh's,
# a by-hand one), the tests are built here; a runner that ran no test fails.
# Left to CI (.ci/run): the Debian package's own build, install and
# autopkgtest (tools/package-test.sh changes the system), the sanitizer
# build, the fuzzers and the benchmarks.
#   GLIM_JOBS=N   build and test with N jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${GLIM_JOBS:-$(nproc)}

echo "== the packages the tests need (tools/install-deps.sh --tests --web --packaging)"
bash tools/install-deps.sh --tests --web --packaging

echo "== building in build/ with the tests"
cmake -S . -B build -DGLIM_TESTS=ON -DGLIM_SANITIZE=OFF
cmake --build build -j"$jobs"

echo "== ctest"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"

echo "== the web page in chromium"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
bash tests/web/run.sh 2>&1 | tee "$log" || status=$?
passed=$(grep -c '^ok ' "$log" || true)
failed=$(grep -c '^FAIL' "$log" || true)
echo "web: $passed passed, $failed failed"
if [ "$status" -ne 0 ]; then
  echo "the web test failed (status $status)" >&2
  exit 1
fi
if [ "$passed" -eq 0 ] || [ "$failed" -ne 0 ]; then
  echo "the web test ran no check or a check failed" >&2
  exit 1
fi
