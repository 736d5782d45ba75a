#!/usr/bin/env bash
# The Windows program under wine, beside the Linux window, on private X
# servers (Xvfb, openbox; a wine prefix of the bench's own):
# - the size of glimbortuvaks.exe;
# - from start to the full title screen (every cell as its golden screen,
#   read back from window captures), under wine and on Linux;
# - CPU and wake-ups while the game waits at the menu (its wait with no
#   deadline), of the game's process and of the wine server that serves it,
#   with the pointer off the game's window and over it, and in wine's console
#   in a tmux pane; beside them a window that only waits in GetMessage
#   (glim_wait_peer, built with the tests).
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

# The CPU (all threads) and the voluntary switches (wake-ups) of a process
# and of the wine server that serves it, over $seconds.
cpu_ns() { { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } | awk '{s += $1} END {print s + 0}'; }
wakes() {
  { cat /proc/"$1"/task/*/status 2>/dev/null || true; } |
    awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}'
}
# in_prefix PGREP-ARGS...: the first such process of this bench's wine prefix.
in_prefix() {
  local p
  for p in $(pgrep "$@"); do
    if { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$p"
      return 0
    fi
  done
  return 0
}
wine_server() { in_prefix -x 'wineserver(64)?'; }
# pointer over|away: the pointer onto the window win, or to the desktop's
# corner, off it (a second for wine to tell the window it has left).
pointer() {
  if [ "$1" = over ]; then
    xdotool mousemove --window "$win" 40 40
  else
    xdotool mousemove 0 0
  fi
  hold 1
}
# rest KEY WHAT PID [wine]: prints the figures of PID (and of its wine
# server) over $seconds; its CPU share and wake-ups go to $WORK/rest.KEY.
rest() {
  local key=$1 what=$2 pid=$3 server="" a b c d e f g h
  [ -n "$pid" ] && [ -d "/proc/$pid" ] || { echo "windows bench: $what: no process" >&2; exit 1; }
  [ "${4:-}" = wine ] && server=$(wine_server)
  a=$(cpu_ns "$pid") b=$(wakes "$pid") c=$(cpu_ns "${server:-0}") d=$(wakes "${server:-0}")
  hold "$seconds"
  e=$(cpu_ns "$pid") f=$(wakes "$pid") g=$(cpu_ns "${server:-0}") h=$(wakes "${server:-0}")
  awk -v w="$what" -v s="$seconds" -v a="$a" -v b="$b" -v c="$c" -v d="$d" -v e="$e" -v f="$f" \
    -v g="$g" -v h="$h" -v srv="${server:+1}" 'BEGIN {
      printf "  %s: %.2f %% of a core, %.1f wake-ups/s", w, (e - a) / s / 1e7, (f - b) / s
      if (srv) printf "; wine server %.2f %%, %.1f wake-ups/s", (g - c) / s / 1e7, (h - d) / s
      printf "\n"
      print (e - a) / s / 1e7, (f - b) / s > "/dev/stderr"
    }' 2>"$WORK/rest.$key"
}
# The game at its menu with the pointer off its window and over it: SDL asks
# for WM_MOUSELEAVE while the pointer is over the window (TrackMouseEvent),
# which wine serves with a timer of its own.
idle() {
  local who=$1
  start_game "${@:2}"
  wait_until 30 is_golden idle || { echo "windows bench: no menu" >&2; exit 1; }
  pointer away
  rest "$who" "menu, $who, pointer off the window" "$game" "$who"
  if [ "$who" = wine ]; then
    pointer over
    rest "$who-over" "menu, $who, pointer over the window" "$game" "$who"
  fi
  stop_game
}
echo "  idle at the menu over $seconds s (no sound device):"
idle wine wine "$exe"
idle linux "$native/glimbortuvaks"
# The console front end at its menu, in wine's console in a tmux pane.
start_pane 80 25 xterm-256color "wine cmd /c '$(winepath -w "$exe")' --terminal --no-sound"
if wait_text "Kies een mogelijkheid" 60; then
  hold 1
  rest console "menu, wine's console" "$(in_prefix -f 'glimbortuvaks[.]exe --terminal')" wine
else
  echo "  (the console front end showed no menu: $(pane_text | head -3))"
fi
stop_server
# The peer: a window whose thread only waits in GetMessage, as plain and as
# SDL's with its leave tracking, the pointer over it.
peer=$(dirname "$exe")/glim_wait_peer.exe
peer_found() {
  win=$(xdotool search --name '^glim_wait_peer$' 2>/dev/null | head -1)
  [ -n "$win" ]
}
if [ -f "$peer" ]; then
  for how in plain --track-leave; do
    wine "$peer" $([ "$how" = plain ] || echo "$how") </dev/null >/dev/null 2>&1 &
    game=$!
    KILL_AT_EXIT+=("$game")
    wait_until 60 peer_found || { echo "windows bench: the peer showed no window" >&2; exit 1; }
    pointer over
    rest "peer$how" "peer, GetMessage only ($how), pointer over it" "$game" wine
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
  done
else
  echo "  (no peer: $peer is built with the tests)"
fi
met=$(awk '{print ($1 < 0.5) ? "met" : "MISSED"}' "$WORK/rest.wine")
echo "goal the game under wine at the menu under 0.5 % of a core: $met"
# The wait with no deadline: the Linux window's wakes for nothing; under wine
# the game's threads may wake only for what wine itself sends them (with the
# pointer over the window, wine's leave tracking: the peer shows its cost).
met=$(cat "$WORK/rest.wine" "$WORK/rest.console" 2>/dev/null |
  awk '$2 >= 1 {missed = 1} END {print (NR == 2 && !missed) ? "met" : "MISSED"}')
echo "goal the game under wine at the menu (the window, the pointer off it; the console) wakes less than once a second: $met"
