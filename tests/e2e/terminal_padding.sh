#!/usr/bin/env bash
# A terminal type whose strings carry padding (vt100: "$<50>" after clear,
# "$<2>" after sgr0): the padding is a delay, never text on the screen, on
# every way out (9, SIGTERM, SIGINT).
TEST_NAME=padding
source "$(dirname "$0")/terminal_lib.bash"

for how in 9 TERM INT; do
  what="TERM=vt100, ended by $how"
  start_pane 80 25 vt100 "'$PROG'" shell
  if ! wait_text "Kies een mogelijkheid"; then
    fail "$what: the menu never showed"
    continue
  fi
  wait_idle || fail "$what: the program did not settle at the menu"
  if [ "$how" = 9 ]; then
    "${TM[@]}" send-keys -t g 9
  else
    kill -s "$how" "$(program_pid)"
  fi
  if ! wait_exit 10; then
    fail "$what: the program did not end"
    continue
  fi
  wait_text "after-the-game" 5 || fail "$what: no shell after the program"
  if pane_text | grep -qF '$<'; then
    fail "$what: padding shown as text"
    pane_text | grep -F '$<' >&2
  else
    pass "$what: no padding on the screen"
  fi
done
finish
