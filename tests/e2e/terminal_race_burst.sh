#!/usr/bin/env bash
# The PC's 15-key buffer in the terminal: the race burst table
# (race_burst_cases.txt) through tmux. Each case starts the game afresh,
# stakes one guilder on A, starts the race, types its burst while the game
# is stopped and checks whether Esc stopped the race, under the default
# escape delay and one of 300 ms: the lone Esc at the end of the burst is
# decided only after the delay, when the race has made room meanwhile (300 ms
# are four race steps), yet it counts as typed when its byte came.
TEST_NAME=race_burst
source "$(dirname "$0")/terminal_lib.bash"
source "$(dirname "$0")/race_burst.bash"

burst_race() {
  start_pane 80 25 xterm-256color "env $ESCAPE_DELAY SDL_AUDIODRIVER=dummy '$PROG'"
  reach_race
}
# waiting_bytes TTY: how many bytes wait in the terminal's input, unread.
waiting_bytes() {
  python3 -c 'import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
print(struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0])' "$1"
}
holds() { [ "$(waiting_bytes "$1")" -ge "$2" ]; }
burst_type() {
  local pid tty
  pid=$(program_pid)
  tty=$(pane_format '#{pane_tty}')
  kill -STOP "$pid"
  keys -l "$(printf 'x%.0s' $(seq "$1"))"
  keys Escape
  # tmux writes to the terminal in its own time: every byte waits there
  # before the game goes on.
  wait_until 10 holds "$tty" $(($1 + 1)) || fail "the burst of $1 keys never reached the terminal"
  kill -CONT "$pid"
}
at_menu() { pane_shows "Kies een mogelijkheid"; }
stopped_or_over() { at_menu || race_over; }
burst_outcome() {
  wait_until 60 stopped_or_over || return 0
  if at_menu; then echo stops; else echo lost; fi
}

for ESCAPE_DELAY in "ESCDELAY=" ESCDELAY=300; do
  run_burst_table "terminal ($ESCAPE_DELAY)"
done
finish
