#!/usr/bin/env bash
# The Windows program under wine, beside the Linux window, on private X
# servers (Xvfb, openbox; a wine prefix of the bench's own):
# - the size of glimbortuvaks.exe;
# - from start to the full title screen (every cell as its golden screen,
#   read back from window captures), under wine and on Linux;
# - CPU and wake-ups while the game waits at the menu (its wait with no
#   deadline), of the game's process and of the wine server that serves it.
#   bench/windows_bench.sh WINDOWS-BUILD-DIR NATIVE-BUILD-DIR [--smoke]
# (the Windows build folder holds glimbortuvaks.exe; the native one the
# Linux program and glim_window_check). Prints figures and "goal ...: met" or
# "MISSED" lines; fails only when something is broken (no display, no window).
set -euo pipefail
exe=$(readlink -f "$1/glimbortuvaks.exe")
native=$(readlink -f "$2")
smoke=${3:-}
TEST_NAME=windows_bench
source "$(dirname "$0")/../tests/e2e/terminal_lib.bash" "$native/glimbortuvaks"
source "$(dirname "$0")/../tests/e2e/window_lib.bash"
GOLDEN=$(cd "$(dirname "$0")/../tests/golden" && pwd)
seconds=10
starts=3
if [[ $smoke == --smoke ]]; then
  seconds=3
  starts=1
fi
export WINEPREFIX=$WORK/wine WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null; cleanup' EXIT
for tool in Xvfb xdotool openbox wine import; do
  command -v "$tool" >/dev/null || { echo "windows bench: $tool is missing" >&2; exit 1; }
done
start_x_server 1920x1200 || { echo "windows bench: no X server started (Xvfb)" >&2; exit 1; }
wineboot -i >"$WORK/wineboot.log" 2>&1

echo "windows: glimbortuvaks.exe is $(stat -c %s "$exe") bytes (static: no DLL beside it)"

found() {
  win=$(xdotool search --name '^Glimbortuvaks$' 2>/dev/null | head -1)
  [ -n "$win" ]
}
# start_game COMMAND...: the program in its window (F12 as soon as it is
# there, so that each cell reads back); sets game and win.
start_game() {
  "$@" --no-sound --window </dev/null >"$WORK/out" 2>"$WORK/err" &
  game=$!
  KILL_AT_EXIT+=("$game")
  wait_until 60 found || { echo "windows bench: no window; $(cat "$WORK/err")" >&2; exit 1; }
  key F12
}
stop_game() {
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  wait_until 10 not_found || true
}
not_found() { ! xdotool search --name '^Glimbortuvaks$' >/dev/null 2>&1; }
# to_title COMMAND...: milliseconds from the start to the first capture that
# shows the whole title screen (a capture and its check take some tens of
# milliseconds: the figure is that much coarse).
to_title() {
  local t0
  t0=$(now_us)
  start_game "$@"
  wait_until 30 is_golden title || { echo "windows bench: no title screen" >&2; exit 1; }
  echo $((($(now_us) - t0) / 1000))
  stop_game
}
# The first start of a fresh prefix's programs, then the figures.
to_title wine "$exe" >/dev/null
wine_ms=() linux_ms=()
for _ in $(seq "$starts"); do
  wine_ms+=("$(to_title wine "$exe")")
  linux_ms+=("$(to_title "$native/glimbortuvaks")")
done
echo "  start to the full title: under wine ${wine_ms[*]} ms, the Linux window ${linux_ms[*]} ms"

# The game's CPU (all threads) and its voluntary switches (wake-ups), and the
# wine server's, over $seconds at the menu.
cpu_ns() { { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } | awk '{s += $1} END {print s + 0}'; }
wakes() {
  { cat /proc/"$1"/task/*/status 2>/dev/null || true; } |
    awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}'
}
wine_server() {
  local p
  for p in $(pgrep -x 'wineserver(64)?'); do
    if { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$p"
      return 0
    fi
  done
  return 0
}
idle() {
  local who=$1 server a b c d e f g h
  start_game "${@:2}"
  wait_until 30 is_golden idle || { echo "windows bench: no menu" >&2; exit 1; }
  hold 1
  server=""
  [ "$who" = wine ] && server=$(wine_server)
  a=$(cpu_ns "$game") b=$(wakes "$game") c=$(cpu_ns "${server:-0}") d=$(wakes "${server:-0}")
  hold "$seconds"
  e=$(cpu_ns "$game") f=$(wakes "$game") g=$(cpu_ns "${server:-0}") h=$(wakes "${server:-0}")
  awk -v w="$who" -v s="$seconds" -v a="$a" -v b="$b" -v c="$c" -v d="$d" -v e="$e" -v f="$f" \
    -v g="$g" -v h="$h" -v srv="${server:+1}" 'BEGIN {
      printf "  menu, %s: %.2f %% of a core, %.1f wake-ups/s", w, (e - a) / s / 1e7, (f - b) / s
      if (srv) printf "; wine server %.2f %%, %.1f wake-ups/s", (g - c) / s / 1e7, (h - d) / s
      printf "\n"
      print (e - a) / s / 1e7, (f - b) / s > "/dev/stderr"
    }' 2>"$WORK/idle.$who"
  stop_game
}
echo "  idle at the menu over $seconds s (no sound device):"
idle wine wine "$exe"
idle linux "$native/glimbortuvaks"
met=$(awk '{print ($1 < 0.5) ? "met" : "MISSED"}' "$WORK/idle.wine")
echo "goal the game under wine at the menu under 0.5 % of a core: $met"
# The wait with no deadline: the Linux window's wakes for nothing; under wine
# the game's threads may wake only for what wine itself sends them.
met=$(awk '{print ($2 < 1) ? "met" : "MISSED"}' "$WORK/idle.wine")
echo "goal the game under wine at the menu wakes less than once a second: $met"
