#!/usr/bin/env bash
# The terminal shrinks to 40x10 in the middle of a race and grows back: the
# size notice shows, then the whole race screen comes back (every row but the
# horses' lanes exactly as before, colours included), and the race went on
# in time meanwhile: the leading horse moved about one column per tick.
TEST_NAME=harden_resize
source "$(dirname "$0")/harden_lib.bash"

now() { date +%s.%N; }
lanes="3 5 7 9 11"
# The pane's cells with their colours, horse lanes left out.
static_rows() {
  capture "$1.capture"
  "$TOOLS/glim_capture_cells" "$1.capture" | awk -v skip=" $lanes " 'index(skip, " " NR " ") == 0' >"$1"
}

harden_pane 80 25 "'$PROG'"
if ! reach_race; then
  fail "the race never started"
  finish
fi
sleep 0.3
static_rows "$WORK/before"
t0=$(now)
lead0=$(leader_column)

"${TM[@]}" resize-window -t g -x 40 -y 10
if wait_text "nu 40 x 10" 5 && pane_text | tr '\n' ' ' | grep -q "Maak het venster minstens 80 x 25"; then
  pass "40x10 mid-race: the size notice"
else
  fail "40x10 mid-race: no notice"
  pane_text >&2
fi
sleep 1
"${TM[@]}" resize-window -t g -x 80 -y 25
wait_text "KAPITAAL" 5 || fail "80x25 again: the race screen did not come back"
sleep 0.3
t1=$(now)
lead1=$(leader_column)
static_rows "$WORK/after"
if cmp -s "$WORK/before" "$WORK/after"; then
  pass "80x25 again: the whole screen is back"
else
  fail "80x25 again: the screen differs from before the resize"
  diff "$WORK/before" "$WORK/after" | head -20 >&2
fi

# One step per clock tick of 65536 / 1193182 s; a racing horse advances on
# 86 to 91 of 101 draws, so the leader makes well over half the ticks.
ticks=$(python3 -c "print(int(($t1 - $t0) * 1193182 / 65536))")
moved=$((lead1 - lead0))
if [ "$moved" -ge $((ticks / 2)) ] && [ "$moved" -le $((ticks + 2)) ]; then
  pass "the race went on: the leader moved $moved columns in $ticks ticks"
else
  fail "the leader moved $moved columns in $ticks ticks (from $lead0 to $lead1)"
fi
if wait_text "Geef Uw inzet" 30; then
  pass "the race and the payout ended; the next round began"
else
  fail "the game did not get to the next round"
fi
keys Escape
wait_text "Kies een mogelijkheid" 10 || fail "Esc did not lead back to the menu"
keys 9
check_ended "after the resize" 0
finish
