#!/usr/bin/env bash
# A whole round with a win, as the sound device plays it: the program runs
# with SDL's disk audio driver, one guilder goes on each of the ten pairs (so
# one of them wins and its row flashes), the race and the payout run, then
# Esc and 9. In the recording every stretch of sound must last a whole number
# of tone units (2048 / 1193182 s) as the game's tones make them, the fifteen
# flashes (two back-to-back tones of 10 units each, queued every 2 ticks)
# must start 64 units apart to the sample, and so must the payout's count
# tones (6 units every 2 ticks).
# Usage: audio_round.sh <path of the built program>
TEST_NAME=audio_round
source "$(dirname "$0")/terminal_lib.bash"

raw="$WORK/round.raw"
harden_pane 80 25 "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$raw' '$PROG'"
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
python3 - "$raw" <<'PY' && pass "every tone on the unit grid, flashes and count tones 64 units apart" || fail "the recorded round is off the unit grid"
import struct, sys
data = open(sys.argv[1], "rb").read()
s = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
unit = 2048 * 48000 / 1193182
# Stretches of sound: from the sample before the first non-zero one (a tone
# starts at phase 0) to one past the last; four zeros in a row end one.
spans, i, n = [], 0, len(s)
while i < n:
    while i < n and s[i] == 0:
        i += 1
    if i == n:
        break
    start, end, zeros = i - 1, i + 1, 0
    while i < n:
        if s[i] != 0:
            zeros, end = 0, i + 1
        else:
            zeros += 1
            if zeros >= 4:
                break
        i += 1
    spans.append((start, end))
bad = 0
kinds = {}
for a, b in spans:
    units = (b - a) / unit
    k = round(units)
    # The last sample of a tone ends its ramp near zero: it may round to 0.
    if not (k * unit - 4 <= b - a <= k * unit + 1):
        print("off the grid: %d samples at %d (%.3f units)" % (b - a, a, units))
        bad += 1
    kinds.setdefault(k, []).append(a)
print("stretches by length in units:", {k: len(v) for k, v in sorted(kinds.items())})
# The game's tones: opening tones 3 x 160 back to back (the clicks of keys
# typed meanwhile follow them without a gap), clicks and count tones 6,
# flashes 2 x 10.
for k in kinds:
    if k not in (6, 20) and not (k >= 480 and (k - 480) % 6 == 0 and k <= 480 + 60):
        print("a stretch of %d units is none of the game's" % k)
        bad += 1
flashes = kinds.get(20, [])
if len(flashes) != 15:
    print("%d flashes, not 15" % len(flashes))
    bad += 1
def spacing(starts, what):
    global bad
    d = [b - a for a, b in zip(starts, starts[1:])]
    off = [x for x in d if abs(x - 64 * unit) > 1]
    print("%s: %d starts, spacings %s" % (what, len(starts), sorted(set(d))))
    if off:
        print("%s not 64 units apart: %s" % (what, off))
        bad += 1
spacing(flashes, "flashes")
# The count tones follow the flashes; the clicks come before them.
if flashes:
    count = [a for a in kinds.get(6, []) if a > flashes[-1]]
    # The next round's clicks do not come: Esc ends it before any stake.
    if len(count) < 2:
        print("only %d count tones" % len(count))
        bad += 1
    spacing(count, "count tones")
sys.exit(1 if bad else 0)
PY
finish
