#!/usr/bin/env bash
# The window's real size counts, never a stale COLUMNS or LINES: 40x10 in the
# environment of an 80x25 terminal plays, 80x25 in the environment of a 60x20
# one shows the size notice. Without a controlling terminal (setsid), where no
# resize signal comes, a shrink still brings the notice and a grow the game
# (what its waiting costs there is bench/terminal_bench.py's).
TEST_NAME=harden_real_size
source "$(dirname "$0")/terminal_lib.bash"

harden_pane 80 25 "env COLUMNS=40 LINES=10 '$PROG'"
if reach_menu && pane_text | sed -n 2p | grep -q '░░░╔═══'; then
  pass "COLUMNS=40 LINES=10 in 80x25: the menu"
else
  fail "COLUMNS=40 LINES=10 in 80x25: no menu"
  pane_text >&2
fi
keys 1
wait_text "Geef Uw inzet" 10 && pass "COLUMNS=40 LINES=10 in 80x25: a betting round" ||
  fail "COLUMNS=40 LINES=10 in 80x25: no betting round"
keys Escape
reach_menu || fail "COLUMNS=40 LINES=10: Esc did not lead back to the menu"
keys 9
check_ended "COLUMNS=40 LINES=10 in 80x25" 0

harden_pane 60 20 "env COLUMNS=80 LINES=25 '$PROG'"
if wait_text "nu 60 x 20" 5 && pane_text | tr '\n' ' ' | grep -q "Maak het venster minstens 80 x 25"; then
  pass "COLUMNS=80 LINES=25 in 60x20: the size notice"
else
  fail "COLUMNS=80 LINES=25 in 60x20: no notice"
  pane_text >&2
fi
"${TM[@]}" resize-window -t g -x 80 -y 25
reach_menu && pass "COLUMNS=80 LINES=25, grown to 80x25: the menu" ||
  fail "COLUMNS=80 LINES=25, grown to 80x25: no menu"
keys 9
check_ended "COLUMNS=80 LINES=25 in 60x20" 0

# Without a terminal the game's key wait has the next look at the size as
# its deadline: the menu takes keys once it polls on with nothing to do.
reach_menu_without_terminal() { wait_text "Kies een mogelijkheid" 10 && wait_polling; }
harden_pane 80 25 "setsid -w '$PROG'"
reach_menu_without_terminal || fail "setsid: no menu"
"${TM[@]}" resize-window -t g -x 50 -y 20
if wait_text "nu 50 x 20" 3; then
  pass "setsid, shrunk to 50x20: the size notice"
else
  fail "setsid, shrunk to 50x20: no notice"
  pane_text >&2
fi
"${TM[@]}" resize-window -t g -x 80 -y 25
reach_menu_without_terminal && pass "setsid, grown to 80x25: the menu" ||
  fail "setsid, grown to 80x25: no menu"
keys 9
check_ended "setsid" 0
finish
