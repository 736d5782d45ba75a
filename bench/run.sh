#!/usr/bin/env bash
# Runs every benchmark of the game and prints its figures and goals.
#   bash bench/run.sh           the full run (about two minutes)
#   bash bench/run.sh --smoke   a short pass of everything, for CI
# Builds what it needs first: in $GLIM_BENCH_BUILD when set, else in build/
# when it is configured (CI's tests build it), else in build-bench/. The
# figures go to <build>/bench-results/. A missed goal is reported, not an
# error: the exit status is non-zero only when something is broken (a build,
# a crash, a screen that never shows, a measurement that finds nothing).
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
case "${1:-}" in
  --smoke) smoke=1 ;;
  "") ;;
  *) echo "usage: bench/run.sh [--smoke]" >&2; exit 2 ;;
esac

build="${GLIM_BENCH_BUILD:-}"
if [[ -z "$build" ]]; then
  if [[ -f build/CMakeCache.txt ]]; then build=build; else build=build-bench; fi
fi
out="$build/bench-results"

echo "== building in $build"
cmake -S . -B "$build" -DGLIM_BENCH=ON >/dev/null
targets=(glimbortuvaks glim_sound_bench glim_sound_latency)
# Google Benchmark's targets exist only where the library is installed.
if [[ "$(cmake --build "$build" --target help 2>/dev/null)" == *glim_headless_bench* ]]; then
  targets+=(glim_headless_bench)
fi
if [[ "$(cmake --build "$build" --target help 2>/dev/null)" == *glim_window_latency* ]]; then
  targets+=(glim_window_latency)
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
rm -rf "$out"
mkdir -p "$out"

if [[ " ${targets[*]} " == *" glim_headless_bench "* ]]; then
  echo "== headless rounds and tone rendering (Google Benchmark)"
  min_time=1.0
  [[ $smoke == 1 ]] && min_time=0.05
  "$build/glim_headless_bench" --benchmark_min_time="$min_time" \
    --benchmark_out="$out/headless.json" --benchmark_out_format=json | tee "$out/headless.txt"
else
  echo "== headless benchmarks skipped: Google Benchmark (libbenchmark-dev) is not installed"
fi

echo "== sound, rendered as the device renders it"
"$build/glim_sound_bench" | tee "$out/sound-rendered.txt"

echo "== the sound device's latency on the real clock (128 and 1024 samples a buffer)"
"$build/glim_sound_latency" 128 | tee "$out/sound-latency.txt"
[[ $smoke == 1 ]] || "$build/glim_sound_latency" 1024 | tee -a "$out/sound-latency.txt"

echo "== the program in a pseudo-terminal (80 x 25, xterm-256color, SDL disk audio)"
smoke_arg=()
[[ $smoke == 1 ]] && smoke_arg=(--smoke)
python3 bench/terminal_bench.py "$build/glimbortuvaks" "${smoke_arg[@]}" \
  --audio-file "$out/recording.raw" --json "$out/terminal.json" \
  --log "$out/program-stderr.txt" | tee "$out/terminal.txt"

echo "== sound, as the program's sound device recorded it"
"$build/glim_sound_bench" --recording "$out/recording.raw" | tee "$out/sound-recorded.txt"

echo "== Esc latency through a pseudo-terminal, with and without the kitty keyboard protocol"
rounds=20
[[ $smoke == 1 ]] && rounds=3
python3 bench/esc_latency.py "$build/glimbortuvaks" "$rounds" | tee "$out/esc-latency.txt"

echo "== the program in a window (Xvfb, openbox)"
if command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null; then
  bash bench/window_bench.sh "$build" "${smoke_arg[@]}" | tee "$out/window.txt"
else
  echo "window benchmark skipped: Xvfb, openbox or xdotool missing (tools/install-deps.sh --tests)" |
    tee "$out/window.txt"
fi

echo "== the web page at rest (headless chromium)"
if command -v chromium >/dev/null && command -v emcc >/dev/null && [[ -d tests/web/node_modules/playwright-core ]]; then
  bash tools/build-web.sh >/dev/null
  node bench/web_idle.mjs web "${smoke_arg[@]}" | tee "$out/web.txt"
  node bench/web_scale.mjs web "${smoke_arg[@]}" | tee -a "$out/web.txt"
else
  echo "web benchmark skipped: chromium, emscripten or tests/web's npm packages missing (tests/web/run.sh installs them)" |
    tee "$out/web.txt"
fi

echo "== the program at rest: wake-ups, the sound server, the beep, the window's weight, exec"
python3 bench/rest_bench.py "$build/glimbortuvaks" "${smoke_arg[@]}" --json "$out/rest.json" |
  tee "$out/rest.txt"

echo "== goals"
cat "$out"/sound-rendered.txt "$out"/terminal.txt "$out"/sound-recorded.txt "$out"/esc-latency.txt \
  "$out"/window.txt "$out"/rest.txt |
  grep '^goal ' | tee "$out/goals.txt"
met=$(grep -c ': met' "$out/goals.txt" || true)
missed=$(grep -c ': MISSED' "$out/goals.txt" || true)
echo "benchmarks: $met goals met, $missed missed (figures in $out)"
