#!/usr/bin/env bash
# The window on a private X server (Xvfb, openbox): CPU while the
# game waits at the menu and in the staking loop, and the key-to-pixel
# latency of a stake key.
#   bench/window_bench.sh BUILD-DIR [--smoke]
# Prints figures and "goal ...: met" or "MISSED" lines; fails only when
# something is broken (no display, no window).
set -euo pipefail
build=$(readlink -f "$1")
smoke=${2:-}
# The X server, openbox and the clean-up on the way out are the window
# test's (tests/e2e/terminal_lib.bash).
TEST_NAME=window_bench
source "$(dirname "$0")/../tests/e2e/terminal_lib.bash" "$build/glimbortuvaks"
seconds=10
presses=40
if [[ $smoke == --smoke ]]; then
  seconds=3
  presses=10
fi
for tool in Xvfb xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "window bench: $tool is missing" >&2; exit 1; }
done
work=$WORK
start_x_server 1280x1024 || { echo "window bench: no X server started (Xvfb)" >&2; exit 1; }

# CPU time in ns of a process's threads (all, or only the main one).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {print s}'; }
main_ns() { awk '{print $1}' /proc/"$1"/task/"$1"/schedstat; }
# percent PID: the share of one core over $seconds, whole process and main thread.
percent() {
  local p=$1 a b c d
  a=$(cpu_ns "$p")
  c=$(main_ns "$p")
  sleep "$seconds"
  b=$(cpu_ns "$p")
  d=$(main_ns "$p")
  awk -v a="$a" -v b="$b" -v c="$c" -v d="$d" -v s="$seconds" \
    'BEGIN {printf "%.2f %.2f\n", (b - a) / s / 1e7, (d - c) / s / 1e7}'
}

start_game() {
  "$build/glimbortuvaks" --window "$@" </dev/null >"$work/out" 2>"$work/err" &
  game=$!
  KILL_AT_EXIT+=("$game")
  win=$(timeout 10 xdotool search --sync --name '^Glimbortuvaks$' | head -1)
  [[ -n $win ]] || { echo "window bench: no window; stderr: $(cat "$work/err")" >&2; exit 1; }
  sleep 2
}

echo "window: idle CPU (share of one core over $seconds s: whole process / game thread)"
start_game --no-sound
read -r menu_all menu_main < <(percent "$game")
echo "  menu, no sound device:          $menu_all % / $menu_main %"
xdotool key --window "$win" F12 1
sleep 2
read -r stake_all stake_main < <(percent "$game")
echo "  staking loop, no sound device:  $stake_all % / $stake_main %"
if [[ -x $build/glim_window_latency ]]; then
  "$build/glim_window_latency" "$win" "$presses" | tail -2
else
  echo "  key-to-pixel: glim_window_latency not built (libxtst-dev)"
fi
kill "$game"
wait "$game" 2>/dev/null || true

SDL_AUDIODRIVER=dummy start_game
read -r dummy_all dummy_main < <(percent "$game")
echo "  menu, dummy sound device open:  $dummy_all % / $dummy_main %"
kill "$game"
wait "$game" 2>/dev/null || true

met=$(awk -v a="$menu_all" -v b="$stake_all" 'BEGIN {print (a < 0.5 && b < 0.5) ? "met" : "MISSED"}')
echo "goal window CPU while waiting (menu, staking loop; no sound device) under 0.5 % of a core: $met"
