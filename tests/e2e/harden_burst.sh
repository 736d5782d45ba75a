#!/usr/bin/env bash
# Keys in bulk into the real program: ten guilders on each pair, typed in
# groups of ten (the keyboard buffer holds 15), each once the table shows
# the one before, Space, and a burst of 4899
# keys that lands in the race, of which the buffer keeps 15 and the race
# takes them. The program stays alive, the stakes and capital show as the
# keys say, the race runs to its end, the payout pays the winning pair's
# payout x 10 and the next round starts; then Esc and 9 leave it cleanly.
TEST_NAME=harden_burst
source "$(dirname "$0")/terminal_lib.bash"

burst=$(python3 -c 'import sys; sys.stdout.write("x" * 4899)')
[ ${#burst} = 4899 ] || fail "the burst is ${#burst} keys long"

alive() { kill -0 "$pid" 2>/dev/null; }

harden_pane 80 25 "'$PROG'"
reach_menu || fail "the menu never showed"
keys 1
wait_text "Geef Uw inzet" 10 || fail "the betting prompt never showed"
pid=$(program_pid)
# Each group once the one before shows on the table, so that it finds the
# buffer empty.
stakes_each() { [ "$(stakes)" = "$(printf "$1 %.0s" {1..10})" ]; }
for ((i = 1; i <= 10; i++)); do
  send_keys -l abcdefghij || fail "burst: the program did not read stake group $i"
  wait_until 10 stakes_each "$i" || fail "burst: after stake group $i the stakes read $(stakes)"
done
keys Space
keys -l "$burst"

# The stakes: 10 on every pair, capital 0, the race under way.
wait_until 5 race_running || fail "burst: the race did not start"
text=$(pane_text)
staked=$(printf '%s\n' "$text" | sed -n '15,24p' | grep -c '^|  [A-J]  |   [1-5] - [1-5]   |   10  |')
[ "$staked" = 10 ] && pass "burst: 10 staked on each of the ten pairs" ||
  fail "burst: $staked pair rows show a stake of 10"
printf '%s\n' "$text" | sed -n 16p | grep -q 'KAPITAAL\.*: *0 ' && pass "burst: capital 0" ||
  fail "burst: capital row reads '$(printf '%s\n' "$text" | sed -n 16p)'"
alive && pass "burst: alive in the race" || fail "burst: the program died in the race"

# The race ends with two horses at the end of the track; their pair wins.
wait_until 30 race_over
read -r -a col <<<"$(horse_columns)"
winners=()
for h in 1 2 3 4 5; do [ "${col[$((h - 1))]}" = 78 ] && winners+=("$h"); done
if [ ${#winners[@]} = 2 ]; then
  pass "burst: the race ended with horses ${winners[*]}"
  # Its payout as the table showed it during the race (the row flashes now).
  pair_row=$(printf '%s\n' "$text" | grep -a "^|  [A-J]  |   ${winners[0]} - ${winners[1]}   |")
  payout=$(printf '%s\n' "$pair_row" | awk -F'|' '{gsub(/ /, "", $5); print $5}')
  # The payout counts up, then the next round asks for stakes again.
  if wait_text "Geef Uw inzet" 40; then
    want=$((payout * 10))
    pane_text | sed -n 16p | grep -q "KAPITAAL\.*: *$want " &&
      pass "burst: the payout added $payout x 10 = $want" ||
      fail "burst: capital row '$(pane_text | sed -n 16p)', want $want"
  else
    fail "burst: the next round never came"
  fi
else
  fail "burst: the race did not end with two finishers (${col[*]})"
fi
alive && pass "burst: alive after the payout" || fail "burst: the program died"

keys Escape
reach_menu || fail "burst: Esc did not lead back to the menu"
keys 9
check_ended "after the burst" 0
finish
