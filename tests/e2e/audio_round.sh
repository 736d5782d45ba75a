#!/usr/bin/env bash
# A whole round with a win, as the sound device plays it: the program runs
# with SDL's disk audio driver, one guilder goes on each of the ten pairs (so
# one of them wins and its row flashes), the race and the payout run, then
# Esc and 9. In the recording every stretch of sound must last a whole number
# of tone units (2048 / 1193182 s) as the game's tones make them, the fifteen
# flashes (two back-to-back tones of 10 units each, queued every 2 ticks)
# must start 64 units apart to the sample, and so must the payout's count
# tones (6 units every 2 ticks). Only a tone that the device itself counted
# as late (GLIM_SOUND_STATS: on a heavily loaded machine the game's thread
# may queue it later than the latency covers) may be off that grid.
# Usage: audio_round.sh <path of the built program>
TEST_NAME=audio_round
source "$(dirname "$0")/terminal_lib.bash"

raw="$WORK/round.raw"
stats="$WORK/device-counts"
harden_pane 80 25 "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$raw' GLIM_SOUND_STATS='$stats' '$PROG'"
reach_menu || fail "the menu never showed"
keys 1
wait_text "Geef Uw inzet" 10 || fail "the betting prompt never showed"
send_keys abcdefghij || fail "the program did not read the stakes"
# The next round's stakes are all 0 again once the payout is over.
staked() { pane_text | grep -c '^|  [A-J]  |   [1-5] - [1-5]   |    1  |'; }
stakes_are() { [ "$(staked)" = "$1" ]; }
wait_until 10 stakes_are 10 && pass "one guilder on each of the ten pairs" || fail "the stakes never showed"
keys Space
wait_until 60 stakes_are 0 && pass "the payout ended and the next round began" ||
  fail "the next round never began"
# Esc once the next round's opening tones have played out.
wait_sound "$raw" openings 2 || fail "the next round's opening tones never played"
keys Escape
reach_menu || fail "Esc did not leave the game"
keys 9
check_ended "9 after the round" 0

[ -s "$raw" ] || fail "the disk driver wrote nothing"
python3 "$PYTOOLS/recorded_sound.py" grid "$raw" "$stats" &&
  pass "every tone on the unit grid, flashes and count tones 64 units apart" ||
  fail "the recorded round is off the unit grid"
finish
