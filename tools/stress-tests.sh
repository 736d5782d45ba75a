#!/usr/bin/env bash
# The whole ctest suite, run again and again on a few cores that busy loops
# keep loaded: a test that passes only on an idle machine fails here.
#
#   bash tools/stress-tests.sh [-n RUNS] [-c CPUS] [-m LOOPS] [-b BUILD] [-o OUT]
#                              [-j JOBS] [-- CTEST_ARGS...]
#
#   -n RUNS   how many runs of the suite (10)
#   -c CPUS   the cores to pin the tests and the loops to, as taskset -c takes
#             them ("0,1", "2-5", ...; default 0,1)
#   -m LOOPS  busy loops beside the tests, pinned to the same cores (4)
#   -b BUILD  the build tree (build-stress): reused when it is configured,
#             else configured with the tests; built (incrementally) first,
#             with every core, before any loop starts
#   -o OUT    where the logs go (a new folder under /tmp by default)
#   -j JOBS   ctest's parallel jobs (the number of cores in CPUS)
#   CTEST_ARGS are passed on to ctest (-R, -L, -E ...).
#
# Each run has a temporary folder of its own (TMPDIR), so that runs side by
# side on other cores keep apart. At the end: every failure (test, run, its
# output), the wall time of each run, and exit status 1 if any test failed
# in any run. The loops end with the script, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10 cpus=0,1 loops=4 build=build-stress out="" jobs=""
while getopts "n:c:m:b:o:j:h" opt; do
  case "$opt" in
    n) runs=$OPTARG ;;
    c) cpus=$OPTARG ;;
    m) loops=$OPTARG ;;
    b) build=$OPTARG ;;
    o) out=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "stress-tests: -n wants a number of runs, not '$runs'" >&2; exit 2; }
[[ $loops =~ ^[0-9]+$ ]] || { echo "stress-tests: -m wants a number of loops, not '$loops'" >&2; exit 2; }
command -v taskset >/dev/null || { echo "stress-tests: taskset (util-linux) is missing" >&2; exit 2; }
# The cores taskset makes of CPUS (it refuses what it cannot pin to).
if ! cores=$(taskset -c "$cpus" sh -c 'nproc' 2>/dev/null); then
  echo "stress-tests: cannot pin to cores '$cpus'" >&2
  exit 2
fi
jobs=${jobs:-$cores}
out=${out:-$(mktemp -d /tmp/glim-stress.XXXXXX)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# ---- The build, before any load.
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  cmake -S . -B "$build" -DGLIM_TESTS=ON >"$out/configure.log" 2>&1 ||
    { echo "stress-tests: configure failed, see $out/configure.log" >&2; exit 1; }
fi
cmake --build "$build" -j"$(nproc)" >"$out/build.log" 2>&1 ||
  { echo "stress-tests: build failed, see $out/build.log" >&2; exit 1; }

# ---- The load: LOOPS shells that spin on the same cores. On every way out
# they end, and so does a ctest still running (with its tests' own clean-up).
busy=()
running=""
stop_load() {
  local pid
  if [ -n "$running" ]; then
    # (TERM: a background job ignores INT. ctest ends its tests with it.)
    echo "stress: interrupted in run $run; its logs are in $out/run-$run" >&2
    kill -TERM "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
    running=""
  fi
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for ((i = 0; i < loops; i++)); do
  taskset -c "$cpus" sh -c 'while :; do :; done' &
  busy+=($!)
done

echo "stress: $runs runs of ctest -j$jobs on cores $cpus ($cores) beside $loops busy loops; logs in $out"
failures=()
passed=0
times=()
for ((run = 1; run <= runs; run++)); do
  dir="$out/run-$run"
  mkdir -p "$dir/tmp"
  start=$(date +%s.%N)
  status=0
  # In the background, so that a signal to this script is seen at once.
  TMPDIR="$dir/tmp" taskset -c "$cpus" ctest --test-dir "$build" -j"$jobs" --no-tests=error \
    --output-on-failure --output-junit "$dir/junit.xml" "$@" >"$dir/ctest.log" 2>&1 &
  running=$!
  wait "$running" || status=$?
  running=""
  wall=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.0f}')" "$start" "$(date +%s.%N)")
  times+=("$wall")
  # Each failed test's output in a file of its own, from ctest's JUnit report.
  failed=$(python3 - "$dir" <<'PY'
import os, re, sys
import xml.etree.ElementTree as ET
d = sys.argv[1]
try:
    cases = ET.parse(os.path.join(d, "junit.xml")).getroot().iter("testcase")
except (OSError, ET.ParseError):
    cases = []
for case in cases:
    if case.get("status") not in ("fail", "failed") and case.find("failure") is None:
        continue
    name = case.get("name").split("  #")[0]  # without a parameter's comment
    path = os.path.join(d, re.sub(r"[^A-Za-z0-9_.-]", "_", name) + ".log")
    with open(path, "w") as f:
        f.write(case.findtext("system-out") or "")
    print(f"{name}\t{path}")
PY
)
  if [ "$status" = 0 ] && [ -z "$failed" ]; then
    passed=$((passed + 1))
    echo "run $run: passed in ${wall} s"
  else
    if [ -z "$failed" ]; then
      failed="(ctest exit status $status, no failed test reported)	$dir/ctest.log"
    fi
    while IFS=$'\t' read -r name log; do
      failures+=("run $run: $name ($log)")
      echo "run $run: FAILED $name, output in $log"
    done <<<"$failed"
    echo "run $run: failed in ${wall} s (ctest's log: $dir/ctest.log)"
  fi
  rm -rf "$dir/tmp"
done
stop_load

echo
echo "stress: $passed of $runs runs passed on cores $cpus with $loops busy loops"
echo "wall time of each run (s): ${times[*]}"
if [ ${#failures[@]} -gt 0 ]; then
  echo "failures:"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
