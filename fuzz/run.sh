#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/
# and runs each on a copy of its committed corpus for a bounded time, all of
# them side by side. Each target gets SECONDS of a core: with fewer cores than
# targets they share them, and run as much longer as it takes for the same
# work (3 targets, 60 s: 60 s on 3 cores or more, 90 s on 2, 180 s on 1).
# Exits non-zero when a target crashes or finds a fault.
#   bash fuzz/run.sh [SECONDS]   seconds of a core for each target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

per_target=${1:-60}
targets=(key_decoder format music)
((per_target >= 1)) || per_target=1

cxx=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z "$cxx" ]]; then
  echo "fuzz: clang++ not found (bash tools/install-deps.sh --tests installs it)" >&2
  exit 1
fi

cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build build-fuzz -j"$(nproc)"

cores=$(nproc)
((cores <= ${#targets[@]})) || cores=${#targets[@]}
wall=$(((per_target * ${#targets[@]} + cores - 1) / cores))
echo "== fuzz ${targets[*]}: side by side on $(nproc) cores, $wall s each ($per_target s of a core)"
mkdir -p build-fuzz/artifacts
declare -A pids=()
for t in "${targets[@]}"; do
  # New inputs go to a scratch copy; the committed corpus stays as it is.
  work=build-fuzz/corpus-$t
  rm -rf "$work"
  mkdir -p "$work"
  cp fuzz/corpus/"$t"/* "$work"/
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build-fuzz/fuzz_"$t" -max_total_time="$wall" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$t"- "$work" \
    >build-fuzz/"$t".log 2>&1 &
  pids[$t]=$!
done

status=0
for t in "${targets[@]}"; do
  if ! wait "${pids[$t]}"; then
    echo "FAIL: fuzz $t crashed or found a fault; log build-fuzz/$t.log, input in build-fuzz/artifacts/" >&2
    tail -40 build-fuzz/"$t".log >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' build-fuzz/"$t".log | tail -2 || true
    echo "ok: fuzz $t"
  fi
done
exit $status
