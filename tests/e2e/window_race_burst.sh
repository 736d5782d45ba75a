#!/usr/bin/env bash
# The PC's 15-key buffer in the window: the race burst table
# (race_burst_cases.txt) on a private X server, typed at with xdotool and read
# back from window captures. Each case starts the game afresh, stakes one
# guilder on A, starts the race, types its burst while the game is stopped
# (the X server keeps the events meanwhile) and checks whether Esc stopped
# the race: the menu shows, or the race ran to its end and the next round
# asks for stakes.
TEST_NAME=window_race_burst
source "$(dirname "$0")/terminal_lib.bash"
source "$(dirname "$0")/window_lib.bash"
source "$(dirname "$0")/race_burst.bash"

give_up() {
  fail "$*"
  finish
}
for tool in Xvfb xdotool import convert openbox; do
  command -v "$tool" >/dev/null || give_up "$tool is missing (bash tools/install-deps.sh --tests installs it)"
done
[ -x "$TOOLS/glim_window_check" ] || give_up "glim_window_check was not built (libpng-dev)"
start_x_server 1280x1024 || give_up "no X server started (Xvfb)"

game=""
win=""
at_menu() { shows 20 30 "Kies een mogelijkheid"; }
next_round() { shows 22 41 "  Geef Uw inzet"; }

burst_race() {
  if [ -n "$game" ]; then
    kill -KILL "$game" 2>/dev/null
    wait "$game" 2>/dev/null
  fi
  SDL_AUDIODRIVER=dummy "$PROG" --window </dev/null >"$WORK/out" 2>"$WORK/err" &
  game=$!
  KILL_AT_EXIT+=("$game")
  win=$(timeout 20 xdotool search --sync --pid "$game" --name '^Glimbortuvaks$' | head -1)
  [ -n "$win" ] || return 1
  # Square pixels (F12), so that every cell reads back exactly.
  wait_until 20 not_black || return 1
  key F12
  # Each key once the screen waits for one (a screen drops the keys typed
  # while it is drawn).
  wait_until 20 at_menu && wait_program_idle "$game" 20 || return 1
  key 1
  wait_until 20 next_round && wait_program_idle "$game" 20 || return 1
  key a
  wait_until 20 shows 21 41 "  Inzetten (A-J)" || return 1
  key space
  # The message box goes as the race starts.
  wait_until 20 shows 22 41 "                 "
}
burst_type() {
  local xs
  xs=$(printf 'x %.0s' $(seq "$1"))
  kill -STOP "$game"
  # One connection: the window's name asked last comes back only once the
  # server has handled every key before it.
  # shellcheck disable=SC2086
  xdotool key --window "$win" --delay 0 $xs Escape getwindowname "$win" >/dev/null
  kill -CONT "$game"
}
stopped_or_over() { at_menu || next_round; }
burst_outcome() {
  wait_until 60 stopped_or_over || return 0
  if at_menu; then echo stops; else echo lost; fi
}

run_burst_table window
finish
