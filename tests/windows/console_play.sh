#!/usr/bin/env bash
# The Windows program's console front end under wine's console, in a private
# tmux pane (wine draws a console program's screen buffer into the terminal
# it runs in), read back as the Linux terminal tests read theirs, through
# glim_console_run (it reports the console's state around the game):
# - the title screen with the menu, every cell's glyph as the headless
#   platform draws it;
# - a round: 1, a guilder on every pair, Space, the race and the payout, the
#   next round with the capital 90 plus one pair's payout; Esc, then 9 ends
#   the program with status 0 and the console as it was (input and output
#   modes, code pages, cursor, colours);
# - a console smaller than 80 x 25 shows the size notice; resized to 70 x 20
#   in the middle of the stakes and back (glim_console_run --in, as the
#   user resizes the console window), the notice, then the stakes as they
#   were and the game going on; Ctrl+C behind the notice ends the program
#   with status 130 and the console as it was;
# - standard input and output redirected: one Error line, status 1.
# Usage: console_play.sh NATIVE_PROGRAM WINDOWS_BUILD_DIR
#   (the native build has glim_expected_screen; the Windows one
#   glimbortuvaks.exe and glim_console_run.exe)
TEST_NAME=windows_console
source "$(dirname "$0")/../e2e/terminal_lib.bash"
windows=$(readlink -f "$2")
export WINEPREFIX=$WORK/wine WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null; cleanup' EXIT

give_up() {
  fail "$*"
  finish
}
for tool in tmux wine; do
  command -v "$tool" >/dev/null || give_up "$tool is missing (bash tools/install-deps.sh --tests --windows)"
done
wineboot -i >"$WORK/wineboot.log" 2>&1 || give_up "no wine prefix: $(tail -3 "$WORK/wineboot.log")"

exe=$(winepath -w "$windows/glimbortuvaks.exe")
run=$(winepath -w "$windows/glim_console_run.exe")
report="$WORK/report.txt"
# console_game COLS ROWS: the game with --terminal in a COLS x ROWS pane, in
# a console of wine's that cmd holds, as a console window would.
console_game() {
  rm -f "$report" "$report.pid"
  start_pane "$1" "$2" xterm-256color \
    "wine cmd /c '$run' '$(winepath -w "$report")' '$exe' --terminal --no-sound"
}
reported() { [ -s "$report" ] && grep -q '^status ' "$report"; }
# console_restored WHAT STATUS: the game ended with STATUS and the console's
# state after it is the state before.
console_restored() {
  if ! wait_until 20 reported; then
    fail "$1: the game did not end ($(pane_text | head -3))"
    return
  fi
  local before after status
  # (written by a Windows program: CRLF line ends)
  before=$(tr -d '\r' <"$report" | sed -n 's/^before //p')
  after=$(tr -d '\r' <"$report" | sed -n 's/^after //p')
  status=$(tr -d '\r' <"$report" | sed -n 's/^status //p')
  [ "$status" = "$2" ] && pass "$1: status $2" || fail "$1: status $status, want $2"
  [ -n "$before" ] && [ "$before" = "$after" ] && pass "$1: the console as it was ($after)" ||
    fail "$1: the console before: $before; after: $after"
}

# expect_title: the pane shows the title screen with the menu, every cell's
# glyph and colour as the headless platform draws it (the console's sixteen
# colours, as wine draws them into the terminal).
expect_title() {
  capture "$WORK/menu.txt"
  "$TOOLS/glim_expected_screen" --compare "$WORK/menu.txt" --sixteen >"$WORK/diff.txt" 2>&1
}

console_game 80 25
wait_text "Kies een mogelijkheid" 60 || give_up "the menu never showed: $(pane_text | head -5)"
wait_until 10 expect_title && pass "the title screen and menu: every cell as the headless one" ||
  fail "the title screen differs: $(head -5 "$WORK/diff.txt")"
keys 1
wait_text "Geef Uw inzet" 10 && pass "1 starts a game: the stake prompt" || give_up "no stake prompt after 1"
keys a b c d e f g h i j
wait_stakes "1 1 1 1 1 1 1 1 1 1 " 10 && pass "a guilder on each of the ten pairs" ||
  fail "the stakes read '$(stakes)'"
# The payouts of the pairs, then the race; the next round's stakes are all 0.
payouts=$(pane_text | sed -n 15,24p | awk -F'|' '{gsub(/ /, "", $5); print $5}')
keys Space
if wait_stakes "0 0 0 0 0 0 0 0 0 0 " 90; then
  capital=$(pane_text | sed -n 16p | grep -o 'KAPITAAL[.]*: *[0-9]*' | grep -o '[0-9]*$')
  won=$((capital - 90))
  echo "$payouts" | grep -qx "$won" && pass "the race and the payout: capital $capital = 90 + a pair's payout" ||
    fail "capital $capital after the round, payouts: $(echo $payouts)"
else
  fail "the next round never began: $(pane_text | sed -n 14,18p)"
fi
keys Escape
wait_text "Kies een mogelijkheid" 10 || fail "Esc did not leave the game"
keys 9
console_restored "9 at the menu" 0

# What the user does to the game's console, from outside it: wine's console
# keeps the size of the terminal it started in (it does not follow the
# pane), and leaves Ctrl+C to the terminal, whose interrupt ends every wine
# process in the pane; so the console's buffer and window are resized, and
# Ctrl+C typed, as Windows does when the user resizes the console window or
# presses Ctrl+C.
console_in() {
  wine "$windows/glim_console_run.exe" --in "$(winepath -w "$report")" "$@" >"$WORK/in.log" 2>&1 ||
    fail "the console refused $*: $(cat "$WORK/in.log")"
}
console_size() { console_in size "$1" "$2"; }
console_game 80 25
wait_text "Kies een mogelijkheid" 60 || give_up "the menu never showed: $(pane_text | head -5)"
keys 1
wait_text "Geef Uw inzet" 10 || give_up "no stake prompt after 1"
keys a b c
wait_stakes "1 1 1 0 0 0 0 0 0 0 " 10 || fail "the stakes read '$(stakes)' before the resize"
pane_text >"$WORK/before-resize.txt"
console_size 70 20
wait_text "nu 70 x 20" 10 && pass "resized to 70 x 20 in the middle of the stakes: the size notice" ||
  fail "no size notice at 70 x 20: $(pane_text | head -3)"
console_size 80 25
screen_as_before() { pane_text | cmp -s - "$WORK/before-resize.txt"; }
wait_until 10 screen_as_before && pass "80 x 25 again: the whole screen as it was, the stakes 1 1 1" ||
  fail "80 x 25 again: the screen differs: $(pane_text | diff "$WORK/before-resize.txt" - | head -5)"
keys d
wait_stakes "1 1 1 1 0 0 0 0 0 0 " 10 && pass "the game goes on: a stake on the fourth pair" ||
  fail "after the resize the stakes read '$(stakes)'"
keys Escape
wait_text "Kies een mogelijkheid" 10 || fail "Esc did not leave the game after the resize"
keys 9
console_restored "9 after the resize" 0

# Ctrl+C behind the notice: the one way out there.
console_game 80 25
wait_text "Kies een mogelijkheid" 60 || give_up "the menu never showed: $(pane_text | head -5)"
console_size 70 20
wait_text "nu 70 x 20" 10 || fail "Ctrl+C: no size notice at 70 x 20"
console_in ctrl-c
console_restored "Ctrl+C behind the notice" 130

# Started smaller than 80 x 25: the notice.
console_game 70 20
wait_text "80 x 25" 60 && pass "a 70 x 20 console: the size notice" ||
  fail "no size notice in a 70 x 20 console: $(pane_text | head -3)"
stop_server

# Redirected: the console game says it needs a console.
one_error_line "--terminal with standard input and output redirected" \
  "Error: the console game needs a console" wine "$windows/glimbortuvaks.exe" --terminal

finish
