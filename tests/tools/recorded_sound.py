"""The sound device's recording as SDL's disk driver writes it (48000 Hz,
16-bit signed, mono), for the end-to-end tests that listen to the game."""
import struct

RATE = 48000
# One tone unit (2048 cycles of the 1193182 Hz timer) in samples.
UNIT = 2048 * RATE / 1193182


def samples(path):
    data = open(path, "rb").read()
    return struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])


def stretches(s, gap=RATE // 100):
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
