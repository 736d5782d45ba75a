#!/usr/bin/env bash
# The PC's 15-key buffer in the terminal: the race burst table
# (race_burst_cases.txt) through tmux. Each case starts the game afresh,
# stakes one guilder on A, starts the race, types its burst while the game
# is stopped and checks whether Esc stopped the race. ESCDELAY=0: a lone Esc
# at the end of the burst is decided in the same look at the input as the
# keys before it, as the PC's keyboard puts it in the buffer at once (with a
# delay, a race step in between could make room for it).
TEST_NAME=race_burst
source "$(dirname "$0")/terminal_lib.bash"
source "$(dirname "$0")/race_burst.bash"

burst_race() {
  start_pane 80 25 xterm-256color "env ESCDELAY=0 SDL_AUDIODRIVER=dummy '$PROG'"
  reach_race
}
burst_type() {
  local pid
  pid=$(program_pid)
  kill -STOP "$pid"
  keys -l "$(printf 'x%.0s' $(seq "$1"))"
  keys Escape
  kill -CONT "$pid"
}
at_menu() { pane_shows "Kies een mogelijkheid"; }
stopped_or_over() { at_menu || race_over; }
burst_outcome() {
  wait_until 60 stopped_or_over || return 0
  if at_menu; then echo stops; else echo lost; fi
}

run_burst_table terminal
finish
