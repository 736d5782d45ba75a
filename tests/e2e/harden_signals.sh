#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT at the menu, during a race and during the payout,
# and every other signal that ends a program by default (with or without a
# core) at the menu and mid-race: each ends the program with 128 + the signal
# and gives the terminal back (tty modes as before, cursor shown, main screen,
# plain colours, a shell that takes typed lines). Closing the terminal under a
# race ends the program too.
TEST_NAME=harden_signals
source "$(dirname "$0")/terminal_lib.bash"

for phase in menu race payout; do
  sigs="TERM HUP INT"
  [ "$phase" = payout ] ||
    sigs="$sigs QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ PIPE SYS TRAP RTMIN RTMAX"
  for sig in $sigs; do
    what="SIG$sig at the $phase"
    harden_pane 80 25 "ulimit -c 0; '$PROG'"
    if ! "reach_$phase"; then
      fail "$what: the $phase never came"
      pane_text >&2
      continue
    fi
    pid=$(program_pid)
    if [ -z "$pid" ]; then
      fail "$what: no program process"
      continue
    fi
    kill -s "$sig" "$pid"
    check_ended "$what" $((128 + $(kill -l "$sig")))
  done
done

# Without an alternate screen (TERM=linux, vt100) nothing hides the game's
# picture when it ends: a signal mid-race must clear it, so that no track
# rows stand around the shell's prompt.
for term in linux vt100; do
  what="SIGTERM mid-race, TERM=$term"
  start_pane 80 25 "$term" "'$PROG'" shell
  if ! reach_race; then
    fail "$what: the race never came"
    continue
  fi
  kill -s TERM "$(program_pid)"
  if wait_exit 10 && [ "$(exit_status)" = 143 ]; then
    pass "$what: status 143"
  else
    fail "$what: status $(exit_status), want 143"
  fi
  left=$(pane_text | grep -c -e '\.\.\.\.' -e '═══' -e 'KAPITAAL' -e '│')
  if [ "$left" = 0 ]; then
    pass "$what: no track rows around the prompt"
  else
    fail "$what: $left rows of the game's picture around the prompt"
    pane_text >&2
  fi
done

# The terminal goes away mid-race: the program must not outlive it.
harden_pane 80 25 "'$PROG'"
if reach_race; then
  pid=$(program_pid)
  "${TM[@]}" kill-pane -t g
  gone() { ! kill -0 "$pid" 2>/dev/null; }
  wait_until 5 gone && pass "terminal closed mid-race: the program ended" ||
    fail "terminal closed mid-race: the program is still running"
  kill -9 "$pid" 2>/dev/null
else
  fail "terminal closed mid-race: the race never came"
fi
finish
