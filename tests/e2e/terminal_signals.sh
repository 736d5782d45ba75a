#!/usr/bin/env bash
# Every way out gives the terminal back: SIGTERM, SIGHUP and SIGINT end the
# program with 128 + the signal; a crash signal is passed on after the
# terminal is restored.
TEST_NAME=signals
source "$(dirname "$0")/terminal_lib.bash"

for sig in TERM HUP INT SEGV BUS FPE ABRT ILL; do
  start_pane 80 25 xterm-256color "ulimit -c 0; '$PROG'"
  if ! wait_text "Kies een mogelijkheid"; then
    fail "SIG$sig: the menu never showed"
    continue
  fi
  pid=$(program_pid)
  if [ -z "$pid" ]; then
    fail "SIG$sig: no program process"
    continue
  fi
  kill -s "$sig" "$pid"
  if ! wait_exit; then
    fail "SIG$sig: the program did not end"
    continue
  fi
  want=$((128 + $(kill -l "$sig")))
  [ "$(exit_status)" = "$want" ] && pass "SIG$sig: status $want" ||
    fail "SIG$sig: status $(exit_status), want $want"
  check_restored "SIG$sig"
done
finish
