"""The sound device's recording as SDL's disk driver writes it (48000 Hz,
16-bit signed, mono), for the end-to-end tests that listen to the game.

The driver writes the samples as the device plays them, so a test can wait
for a sound to have been played:

  recorded_sound.py wait FILE WHAT COUNT [SECONDS]
      exit status 0 once FILE holds COUNT of WHAT, the last of them played
      out (silence after it), 1 if SECONDS (10) pass first. WHAT: "beeps"
      (refusal beeps: 100 Hz, 64 tone units each, back to back ones counted
      one by one) or "openings" (a round's three opening tones, 3 x 160
      units back to back, with any clicks that follow them at once).

  recorded_sound.py grid FILE [STATS]
      exit status 0 when the recording of a whole round with a win (stakes,
      race, payout, the next round's opening) has every stretch of sound a
      whole number of tone units long, each one of the game's tones, fifteen
      flashes and then the payout's count tones, each 64 units apart to the
      sample; prints what it found. STATS is the file the program's sound
      device wrote its counts to (GLIM_SOUND_STATS): a tone the device itself
      counted as started late (the game's thread queued it later than the
      device's latency covers, as a heavily loaded machine may) moves its
      start and the one after it; those spacings, and only as many as the
      device counted, may be off, by no more than a late tone may be."""
import array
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


class Recording:
    """The recording as the driver writes it: each look reads only what was
    written since the last one and finds its stretches (as stretches() and
    played_out() do), so that a wait costs the game under test little."""

    def __init__(self, path, gap=GAP):
        self.path, self.gap = path, gap
        self.s = array.array("h")
        self.offset = 0
        self.closed, self.start, self.last = [], None, None

    def look(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        data = data[: len(data) // 2 * 2]
        self.offset += len(data)
        first = len(self.s)
        chunk = array.array("h")
        chunk.frombytes(data)
        if sys.byteorder != "little":
            chunk.byteswap()
        self.s.extend(chunk)
        for i in range(first, len(self.s)):
            if self.s[i] != 0:
                if self.start is None:
                    self.start = i
                elif i - self.last > self.gap:
                    self.closed.append((self.start, self.last + 1))
                    self.start = i
                self.last = i

    def played_out(self):
        spans = list(self.closed)
        if self.start is not None and len(self.s) - (self.last + 1) > self.gap:
            spans.append((self.start, self.last + 1))
        return spans

    def count(self, what):
        self.look()
        spans = self.played_out()
        return beeps(self.s, spans) if what == "beeps" else openings(spans)


def wait(path, what, want, seconds):
    end = time.monotonic() + seconds
    recording = Recording(path)
    while True:
        got = recording.count(what)
        if got >= want:
            return True
        if time.monotonic() >= end:
            print("the recording holds %d %s played out, not %d" % (got, what, want), file=sys.stderr)
            return False
        time.sleep(0.05)


def exact_spans(s):
    """Stretches of sound to the sample: from the sample before the first
    non-zero one (a tone starts at phase 0) to one past the last; four zeros
    in a row end one."""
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
    return spans


# A tone later than this is cut to what is still due (the feed's stale
# bound, 50 ms); one less late keeps its length and only starts late.
STALE = RATE // 20


def device_counts(path):
    """The counts the sound device wrote at its close, summed over the lines
    of the file (one per device): {"late_starts": n, ...}."""
    counts = {}
    with open(path) as f:
        for line in f:
            for field in line.split():
                key, _, value = field.partition("=")
                try:
                    counts[key] = counts.get(key, 0) + float(value)
                except ValueError:
                    pass
    return counts


def grid(path, stats=None):
    """The faults of a whole round's recording (see the usage), printed;
    their number."""
    s = samples(path)
    late = 0
    if stats is not None:
        counts = device_counts(stats)
        if "late_starts" not in counts:
            print("the sound device wrote no counts to %s" % stats)
            return 1
        # A buffer asked for later than the latency covers ties the device
        # to the clock afresh, and the next tone is placed by the clock again.
        late = int(counts["late_starts"]) + int(counts.get("late_fills", 0))
        print("the device counted %d late starts and %d late buffers"
              % (counts["late_starts"], counts.get("late_fills", 0)))
    # Each may move two spacings: the one before a tone it moved and the one
    # after it, where the next tone is back on time.
    excused = [2 * late]
    bad = 0
    kinds = {}
    for a, b in exact_spans(s):
        units = (b - a) / UNIT
        k = round(units)
        # The last sample of a tone ends its ramp near zero: it may round to 0.
        if not (k * UNIT - 4 <= b - a <= k * UNIT + 1):
            print("off the grid: %d samples at %d (%.3f units)" % (b - a, a, units))
            bad += 1
        kinds.setdefault(k, []).append(a)
    print("stretches by length in units:", {k: len(v) for k, v in sorted(kinds.items())})
    # The game's tones: opening tones 3 x 160 back to back, clicks and count
    # tones 6, flashes 2 x 10. The ten clicks follow one another (and the
    # opening tones, when the keys come while those play) without a gap: as
    # many as came together, 6 units each.
    for k in kinds:
        clicks = k - 480 if k >= 480 else k
        if k != 20 and not (clicks % 6 == 0 and 0 <= clicks <= 60 and (k >= 480 or clicks > 0)):
            print("a stretch of %d units is none of the game's" % k)
            bad += 1
    flashes = kinds.get(20, [])
    if len(flashes) != 15:
        print("%d flashes, not 15" % len(flashes))
        bad += 1

    def spacing(starts, what):
        d = [b - a for a, b in zip(starts, starts[1:])]
        off = [x for x in d if abs(x - 64 * UNIT) > 1]
        print("%s: %d starts, spacings %s" % (what, len(starts), sorted(set(d))))
        if not off:
            return 0
        if len(off) <= excused[0] and all(abs(x - 64 * UNIT) <= STALE for x in off):
            excused[0] -= len(off)
            print("%s not 64 units apart, as the device's late starts moved them: %s" % (what, off))
            return 0
        print("%s not 64 units apart: %s" % (what, off))
        return 1

    bad += spacing(flashes, "flashes")
    # The count tones follow the flashes; the clicks come before them.
    if flashes:
        count_tones = [a for a in kinds.get(6, []) if a > flashes[-1]]
        # The next round's clicks do not come: Esc ends it before any stake.
        if len(count_tones) < 2:
            print("only %d count tones" % len(count_tones))
            bad += 1
        bad += spacing(count_tones, "count tones")
    return bad


if __name__ == "__main__":
    if len(sys.argv) in (3, 4) and sys.argv[1] == "grid":
        sys.exit(1 if grid(*sys.argv[2:]) else 0)
    if len(sys.argv) < 5 or sys.argv[1] != "wait" or sys.argv[3] not in ("beeps", "openings"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 10.0
    sys.exit(0 if wait(sys.argv[2], sys.argv[3], int(sys.argv[4]), seconds) else 1)
