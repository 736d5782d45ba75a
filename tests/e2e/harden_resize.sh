#!/usr/bin/env bash
# The game stands still behind the size notice. At 80x24 (one row short) in
# the middle of a race and in the middle of the payout count: the notice
# shows, nothing moves meanwhile, keys typed there change nothing, and once
# the window is 80x25 again the whole screen comes back and the game goes on
# at its own pace from where it stood. Ctrl+C behind the notice ends the
# program with the terminal given back.
TEST_NAME=harden_resize
source "$(dirname "$0")/terminal_lib.bash"

now() { date +%s.%N; }
ticks_since() { python3 -c "print(int(($(now) - $1) * 1193182 / 65536))"; }
# The clock ticks in which the game could be seen between the reading before
# the shrink (begun at $1) and the one after the grow (ended at $2): only
# then may it have moved on. One more for each end.
visible_ticks() {
  python3 -c "print(int(($shrunk_at - $1 + $2 - $grown_at) * 1193182 / 65536) + 2)"
}
resize() { "${TM[@]}" resize-window -t g -x "$1" -y "$2"; }
lanes="3 5 7 9 11"
# The pane's cells with their colours, horse lanes and the capital left out.
static_rows() {
  capture "$1.capture"
  "$TOOLS/glim_capture_cells" "$1.capture" | awk -v skip=" $lanes 16 " 'index(skip, " " NR " ") == 0' >"$1"
}
# The capital as the pane shows it (row 16, columns 64-71).
capital() { pane_text | python3 -c 'import sys; l = sys.stdin.read().split("\n"); print(l[15][63:71].strip() if len(l) > 15 else "")'; }

# shrink_and_type WHAT: 80x24 for two seconds with keys typed behind the
# notice (Esc would end the game, 9 the program, 1 and Space nothing here),
# read by the program before it grows again. Notes when the shrink was done
# and when the grow began, in shrunk_at and grown_at.
shrink_and_type() {
  resize 80 24
  shrunk_at=$(now)
  if wait_text "nu 80 x 24" 5 && pane_text | tr '\n' ' ' | grep -q "Het spel wacht.*Ctrl+C"; then
    pass "$1 at 80x24: the notice, which says the game waits"
  else
    fail "$1 at 80x24: no notice"
    pane_text >&2
  fi
  send_keys Escape || fail "$1 at 80x24: the program did not read Esc"
  send_keys 9 1 Space a || fail "$1 at 80x24: the program did not read 9 1 Space a"
  # The rest of the two seconds behind the notice: time enough for a game
  # running on unseen to move on by some 30 steps.
  hold "$(python3 -c "print(max(0.0, 2 - ($(now) - $shrunk_at)))")"
  grown_at=$(now)
  resize 80 25
  wait_text "KAPITAAL" 5 || fail "$1, 80x25 again: the race screen did not come back"
}

# ---- In the middle of the race
harden_pane 80 25 "'$PROG'"
if ! reach_race; then
  fail "the race never started"
  finish
fi
# The first race frame (which empties the message box) is in: the pane
# shows later ones.
static_rows "$WORK/before"
read_at=$(now)
before=$(horse_columns)
shrink_and_type "mid-race"
after=$(horse_columns)
allowed=$(visible_ticks "$read_at" "$(now)")
static_rows "$WORK/after"
read -r -a b <<<"$before"
read -r -a a <<<"$after"
most=0
for h in 0 1 2 3 4; do
  d=$((a[h] - b[h]))
  [ "$d" -gt "$most" ] && most=$d
  [ "$d" -lt 0 ] && most=99
done
if [ "$most" -le "$allowed" ]; then
  pass "mid-race: the horses stood still behind the notice ($before -> $after; $allowed ticks in view)"
else
  fail "mid-race: the horses ran on behind the notice ($before -> $after; $allowed ticks in view)"
fi
expect_same "$WORK/before" "$WORK/after" "mid-race, 80x25 again: the whole screen is back" \
  "mid-race, 80x25 again: the screen differs from before the notice"
# One step per clock tick; a racing horse advances on 86 to 91 of 101
# draws, so the leader makes well over half the ticks, and never more: from
# here until it has run 10 columns on (or reached the end of the track).
# Each look at the pane takes its time (much of it on a loaded machine):
# the ticks from before the first look to after the last bound the moves
# from above, those from after the first to before the last from below.
t0=$(now)
lead0=$(leader_column)
t1=$(now)
ran_on() { local l; l=$(leader_column); [ "$l" = 78 ] || [ "$l" -ge $((lead0 + 10)) ]; }
wait_until 5 ran_on
t2=$(now)
lead1=$(leader_column)
most_ticks=$(ticks_since "$t0")
least_ticks=$(python3 -c "print(int(($t2 - $t1) * 1193182 / 65536))")
moved=$((lead1 - lead0))
if [ "$lead1" = 78 ] || { [ "$moved" -ge $((least_ticks / 2)) ] && [ "$moved" -le $((most_ticks + 2)) ]; }; then
  pass "mid-race: the race goes on at its pace (the leader $lead0 -> $lead1 in $least_ticks to $most_ticks ticks)"
else
  fail "mid-race: the leader moved $moved columns in $least_ticks to $most_ticks ticks (from $lead0 to $lead1)"
fi
if wait_text "Geef Uw inzet" 30; then
  pass "mid-race: the race and the payout ended and the next round began (Esc was dropped)"
else
  fail "mid-race: the game did not get to the next round"
fi
keys Escape
reach_menu || fail "Esc did not lead back to the menu"
keys 9
check_ended "after the notice mid-race" 0

# ---- In the middle of the payout count: ten guilders on every pair, so one
# of them wins and the count runs for some seconds.
harden_pane 80 25 "'$PROG'"
reach_menu || fail "payout: no menu"
keys 1
wait_text "Geef Uw inzet" 10 || fail "payout: no betting round"
# Ten keys at a time, each ten once the table shows the ten before (the
# keyboard buffer holds 15).
capital_is() { [ "$(capital)" = "$1" ]; }
pair_stake_is() { [ "$(stakes | awk -v n="$1" '{print $n}')" = "$2" ]; }
n=0
for pair in a b c d e f g h i j; do
  n=$((n + 1))
  send_keys "$pair" "$pair" "$pair" "$pair" "$pair" "$pair" "$pair" "$pair" "$pair" "$pair" ||
    fail "payout: the program did not read the stakes on $pair"
  wait_until 10 pair_stake_is "$n" 10 && wait_until 5 capital_is $((100 - 10 * n)) ||
    fail "payout: after ten stakes on $pair the stakes read $(stakes), the capital $(capital)"
done
capital_is 0 || fail "payout: the stakes did not take the whole capital ($(capital) left)"
keys Space
wait_until 30 race_over || fail "payout: the race did not end"
counting() { c=$(capital) && [ -n "$c" ] && [ "$c" -gt 3 ] 2>/dev/null; }
if wait_until 10 counting; then
  static_rows "$WORK/before"
  read_at=$(now)
  c0=$(capital)
  shrink_and_type "payout"
  c1=$(capital)
  # One guilder every two ticks.
  allowed=$(($(visible_ticks "$read_at" "$(now)") / 2 + 1))
  static_rows "$WORK/after"
  if [ "$((c1 - c0))" -ge 0 ] && [ "$((c1 - c0))" -le "$allowed" ]; then
    pass "payout: the count stood still behind the notice (capital $c0 -> $c1; $allowed steps in view)"
  else
    fail "payout: the count ran on behind the notice (capital $c0 -> $c1; $allowed steps in view)"
  fi
  if cmp -s "$WORK/before" "$WORK/after"; then
    pass "payout, 80x25 again: the whole screen is back"
  else
    # The winning row flashes and blinks; only its colours may differ.
    diff "$WORK/before" "$WORK/after" | grep -c '^[<>]' | grep -qx '[0-2]' &&
      pass "payout, 80x25 again: the screen is back (the blinking row aside)" ||
      { fail "payout, 80x25 again: the screen differs" && diff "$WORK/before" "$WORK/after" | head -20 >&2; }
  fi
  counted_on() { c2=$(capital) && [ "$c2" -gt "$c1" ] 2>/dev/null; }
  wait_until 5 counted_on && pass "payout: the count goes on ($c1 -> $c2)" ||
    fail "payout: the count did not go on ($c1 -> $c2)"
  if wait_text "Geef Uw inzet" 60; then
    pass "payout: the next round began (Esc was dropped)"
  else
    fail "payout: the game did not get to the next round"
  fi
else
  fail "payout: the count never began"
  pane_text >&2
fi
keys Escape
reach_menu || fail "payout: Esc did not lead back to the menu"
keys 9
check_ended "after the notice in the payout" 0

# ---- Ctrl+C behind the notice, the one way out there
harden_pane 80 25 "'$PROG'"
reach_race || fail "Ctrl+C: the race never started"
resize 80 24
wait_text "Ctrl+C" 5 || fail "Ctrl+C: no notice"
resize 70 20
wait_text "nu 70 x 20" 5 || fail "Ctrl+C: the notice did not follow the size"
keys C-c
resize 80 25
check_ended "Ctrl+C behind the notice" 130
finish
