"""The sound device's recording as SDL's disk driver writes it (48000 Hz,
16-bit signed, mono), for the end-to-end tests that listen to the game.

The driver writes the samples as the device plays them, so a test can wait
for a sound to have been played:

  recorded_sound.py wait FILE WHAT COUNT [SECONDS]
      exit status 0 once FILE holds COUNT of WHAT, the last of them played
      out (silence after it), 1 if SECONDS (10) pass first. WHAT: "beeps"
      (refusal beeps: 100 Hz, 64 tone units each, back to back ones counted
      one by one) or "openings" (a round's three opening tones, 3 x 160
      units back to back, with any clicks that follow them at once)."""
import os
import struct
import sys
import time

RATE = 48000
# One tone unit (2048 cycles of the 1193182 Hz timer) in samples.
UNIT = 2048 * RATE / 1193182
# Sound closer than this to the next is one stretch (10 ms).
GAP = RATE // 100


def samples(path):
    data = open(path, "rb").read()
    return struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])


def stretches(s, gap=GAP):
    """Stretches of sound as (first, one past the last) sample: non-zero
    samples closer than `gap` samples (10 ms) to each other."""
    spans, start, last = [], None, None
    for i, v in enumerate(s):
        if v != 0:
            if start is None:
                start = i
            elif i - last > gap:
                spans.append((start, last + 1))
                start = i
            last = i
    if start is not None:
        spans.append((start, last + 1))
    return spans


def played_out(s, gap=GAP):
    """The stretches that have ended: the last only once `gap` samples of
    silence follow it (the driver may still be writing it otherwise)."""
    spans = stretches(s, gap)
    if spans and len(s) - spans[-1][1] <= gap:
        spans.pop()
    return spans


def frequency(s, a, b):
    """The stretch's frequency in Hz, by its sign changes."""
    crossings = sum(1 for i in range(a + 1, b) if (s[i - 1] < 0) != (s[i] < 0))
    return crossings / 2 / ((b - a) / RATE)


def beeps(s, spans):
    """How many refusal beeps the stretches hold: 100 Hz ones, 64 units a beep."""
    return sum(round((b - a) / (64 * UNIT)) for a, b in spans if 90 <= frequency(s, a, b) <= 110)


def openings(spans):
    """How many of the stretches are a round's opening tones: 3 x 160 units
    and more (the clicks of keys typed meanwhile follow them without a gap)."""
    return sum(1 for a, b in spans if b - a >= 480 * UNIT - 4)


def count(path, what):
    if not os.path.exists(path):
        return 0
    s = samples(path)
    spans = played_out(s)
    return beeps(s, spans) if what == "beeps" else openings(spans)


def wait(path, what, want, seconds):
    end = time.monotonic() + seconds
    while True:
        got = count(path, what)
        if got >= want:
            return True
        if time.monotonic() >= end:
            print("the recording holds %d %s played out, not %d" % (got, what, want), file=sys.stderr)
            return False
        time.sleep(0.05)


if __name__ == "__main__":
    if len(sys.argv) < 5 or sys.argv[1] != "wait" or sys.argv[3] not in ("beeps", "openings"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 10.0
    sys.exit(0 if wait(sys.argv[2], sys.argv[3], int(sys.argv[4]), seconds) else 1)
