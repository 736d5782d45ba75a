# The window tests' library (sourced after terminal_lib.bash, whose waits
# and X server it uses; not a test itself): reading a game window back cell
# by cell, and the steps of a round in it, for the Linux window's test and
# the Windows program's under wine.

# For the window's tests, once `win` holds the window's X id: keys typed at it
# with xdotool, captures of it in WORK, and glim_window_check (in TOOLS)
# reading their cells.
key() { xdotool key --window "$win" "$@"; }
capture() { import -window "$win" "png:$WORK/$1.png"; }
# text NAME ROW COL LEN: the characters the capture NAME shows there.
text() { "$TOOLS/glim_window_check" "$WORK/$1.png" --text "$2" "$3" "$4"; }
# shows ROW COL WANT: a fresh capture shows WANT there.
shows() { capture now && [ "$(text now "$1" "$2" "${#3}")" = "$3" ]; }
# wait_window_text ROW COL WANT: captures until the window shows WANT there (10 s).
wait_window_text() { wait_until 10 shows "$@"; }
# wait_golden NAME [REPORTED]: captures NAME until every cell is the title
# golden screen's (and the check's report holds REPORTED), 10 s at most.
wait_golden() { wait_until 10 is_golden "$@"; }
is_golden() {
  capture "$1" &&
    "$TOOLS/glim_window_check" "$WORK/$1.png" --golden "$GOLDEN/title_menu.txt" >"$WORK/$1.txt" &&
    { [ -z "${2:-}" ] || grep -q "$2" "$WORK/$1.txt"; }
}
# not_black: a capture of the window shows anything but black.
not_black() {
  capture now 2>/dev/null && [ "$(convert "$WORK/now.png" -format '%[max]' info: 2>/dev/null)" != 0 ]
}

# end_status PID [SECONDS]: sets status to the exit status of PID (a child of
# the test) once it ends (within SECONDS, 15 by default), or leaves it empty.
end_status() {
  status=""
  gone() { ! kill -0 "$1" 2>/dev/null; }
  wait_until "${2:-15}" gone "$1" || return
  wait "$1"
  status=$?
}
# window_stakes_read: a guilder on every pair staked (capital 90), reads the
# ten pairs' payouts into `payouts` from a capture "staked"; fails a row
# whose stake is not 1.
window_stakes_read() {
  capture staked
  payouts=()
  local row
  for row in $(seq 15 24); do
    [ "$(text staked "$row" 22 3)" = "  1" ] || fail "pair of row $row: stake '$(text staked "$row" 22 3)'"
    payouts+=("$(text staked "$row" 30 3 | tr -d ' ')")
  done
}
# window_race_started: Space starts the race: the message box goes, then the
# track changes between two looks.
window_race_started() {
  local moved="" track1
  track() { for r in 3 5 7 9 11; do text "$1" "$r" 1 80; done; }
  track_moved() { capture race2 && [ "$(track race2)" != "$track1" ]; }
  key space
  if wait_window_text 22 41 "                 "; then
    cp "$WORK/now.png" "$WORK/race1.png"
    track1=$(track race1)
    wait_until 15 track_moved && moved=1
  fi
  [ -n "$moved" ] && pass "Space starts the race: the horses move" || fail "no race moving after Space"
}
# window_payout_checked: after the race of window_stakes_read's round, looks
# at the window until the next round's stake prompt shows (60 s): the
# winning row blinks (its letter gone in some looks once the counting has
# begun), and the capital is 90 plus one pair's payout.
window_payout_checked() {
  hidden=0
  local next_round="" capital won found p
  payout_look() {
    capture now
    [ "$(text now 22 41 15)" = "  Geef Uw inzet" ] && return 0
    if [ "$(text now 16 64 8)" != "      90" ]; then
      for row in $(seq 15 24); do
        [ "$(text now "$row" 1 4)" = "|   " ] && hidden=$((hidden + 1))
      done
    fi
    return 1
  }
  wait_until 60 payout_look && next_round=1
  [ "$hidden" -gt 0 ] && pass "payout: the winning row blinks ($hidden looks with its letter hidden)" ||
    fail "payout: no blinking row seen"
  if [ -n "$next_round" ]; then
    capital=$(text now 16 64 8 | tr -d ' ')
    won=$((capital - 90))
    found=""
    for p in "${payouts[@]}"; do [ "$p" = "$won" ] && found=1; done
    [ -n "$found" ] && pass "payout: capital $capital = 90 + a pair's payout ($won)" ||
      fail "payout: capital $capital, payouts were ${payouts[*]}"
  else
    fail "no next round after the race"
  fi
}
