#!/usr/bin/env python3
"""Measures the built program as a user's terminal sees it.

The program runs in a pseudo-terminal of 80 x 25 with TERM=xterm-256color.
Everything it writes is read with the time it arrived and fed to a small
terminal model, so each burst of output (a frame) is known as bytes and as
the cells it changed. One session goes through the menu, the instructions,
the staking loop, races and payouts, and measures:

  cpu       CPU while waiting at the menu, in the instructions and in the
            staking loop (utime + stime of all threads, /proc/<pid>/stat)
  output    bytes per race step against a minimum for the changed cells,
            and the bytes of the first full screen
  pacing    arrival of race frames against the 18.2 Hz tick
  latency   key A written to the terminal until the new stake arrives
  memory    peak resident size (VmHWM) during a game

A second, short session measures the CPU of the waiting menu once more
with the program in a session of its own without a controlling terminal
(as under setsid), where no resize signal comes and it looks for a new size
itself. The pseudo-terminal is tests/tools/pty_terminal.py's.

Usage: terminal_bench.py PROGRAM [--smoke] [--audio-file FILE] [--json FILE]
Exits non-zero only when the session breaks (the program does not show
what it should, crashes, or leaves the terminal unrestored).
"""

import argparse
import codecs
import json
import os
import random
import signal
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from pty_terminal import PtyProgram  # noqa: E402

ROWS, COLS = 25, 80
TICK_NS = 65536 * 1_000_000_000 / 1193182  # 54.925 ms
FRAME_GAP_NS = 4_000_000  # output closer than this belongs to one frame


def tick_of(t_ns):
    return t_ns * 1193182 // (65536 * 1_000_000_000)


def tick_start(tick):
    return -(-(tick * 65536 * 1_000_000_000) // 1193182)


class Broken(Exception):
    pass


# ---- A small terminal: the subset of xterm that curses uses -----------------

DEFAULT = (None, None, False, False, False)  # fg, bg, bold, blink, reverse


class Terminal:
    def __init__(self):
        self.cells = [[(" ", DEFAULT) for _ in range(COLS)] for _ in range(ROWS)]
        self.row = self.col = 0
        self.wrap_pending = False
        self.insert = False
        self.style = DEFAULT
        self.saved = (0, 0, DEFAULT)
        self.top, self.bottom = 0, ROWS - 1
        self.last_char = " "
        self.state = "ground"
        self.params = ""
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.alt_screen = False
        self.restored = False

    def feed(self, data):
        for ch in self.decoder.decode(data):
            self._char(ch)

    # -- parser
    def _char(self, ch):
        st = self.state
        if st == "ground":
            o = ord(ch)
            if ch == "\x1b":
                self.state = "esc"
            elif o < 32 or o == 127:
                self._control(ch)
            else:
                self._print(ch)
        elif st == "esc":
            self.state = "ground"
            if ch == "[":
                self.state, self.params = "csi", ""
            elif ch == "]":
                self.state = "osc"
            elif ch in "()*+":
                self.state = "charset"
            elif ch == "7":
                self.saved = (self.row, self.col, self.style)
            elif ch == "8":
                self.row, self.col, self.style = self.saved
                self.wrap_pending = False
            elif ch == "M":
                if self.row == self.top:
                    self._scroll_down(1)
                else:
                    self.row = max(0, self.row - 1)
            elif ch == "D":
                self._linefeed()
            elif ch == "E":
                self.col = 0
                self._linefeed()
            elif ch == "c":
                self.__init__()
        elif st == "charset":
            self.state = "ground"
        elif st == "osc":
            if ch == "\x07":
                self.state = "ground"
            elif ch == "\x1b":
                self.state = "osc_esc"
        elif st == "osc_esc":
            self.state = "ground"
        elif st == "csi":
            if "\x40" <= ch <= "\x7e":
                self.state = "ground"
                self._csi(self.params, ch)
            else:
                self.params += ch

    def _control(self, ch):
        if ch == "\r":
            self.col = 0
            self.wrap_pending = False
        elif ch == "\n" or ch == "\x0b" or ch == "\x0c":
            self._linefeed()
        elif ch == "\b":
            if self.wrap_pending:
                self.wrap_pending = False
            else:
                self.col = max(0, self.col - 1)
        elif ch == "\t":
            self.col = min(COLS - 1, (self.col // 8 + 1) * 8)
            self.wrap_pending = False

    def _linefeed(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self._scroll_up(1)
        elif self.row < ROWS - 1:
            self.row += 1

    def _blank(self):
        # Erased cells take the current background (xterm's bce).
        return (" ", (None, self.style[1], False, False, self.style[4]))

    def _scroll_up(self, n):
        for _ in range(n):
            del self.cells[self.top]
            self.cells.insert(self.bottom, [self._blank() for _ in range(COLS)])

    def _scroll_down(self, n):
        for _ in range(n):
            del self.cells[self.bottom]
            self.cells.insert(self.top, [self._blank() for _ in range(COLS)])

    def _print(self, ch):
        if self.wrap_pending:
            self.wrap_pending = False
            self.col = 0
            self._linefeed()
        line = self.cells[self.row]
        if self.insert:
            line.insert(self.col, (ch, self.style))
            del line[COLS]
        else:
            line[self.col] = (ch, self.style)
        self.last_char = ch
        if self.col == COLS - 1:
            self.wrap_pending = True
        else:
            self.col += 1

    def _csi(self, params, final):
        private = params[:1] in ("?", ">", "=", "<")
        body = params[1:] if private else params
        nums = []
        for p in body.split(";") if body else []:
            try:
                nums.append(int(p) if p else 0)
            except ValueError:
                nums.append(0)

        def arg(i, default=1):
            v = nums[i] if i < len(nums) else 0
            return v if v else default

        if private:
            if final in "hl" and 1049 in nums:
                self.alt_screen = final == "h"
                if final == "l":
                    self.restored = True
            return
        self.wrap_pending = False if final not in "m" else self.wrap_pending
        if final in "Hf":
            self.row = min(ROWS, arg(0)) - 1
            self.col = min(COLS, arg(1)) - 1
        elif final == "A":
            self.row = max(0, self.row - arg(0))
        elif final in "Be":
            self.row = min(ROWS - 1, self.row + arg(0))
        elif final in "Ca":
            self.col = min(COLS - 1, self.col + arg(0))
        elif final == "D":
            self.col = max(0, self.col - arg(0))
        elif final == "E":
            self.row, self.col = min(ROWS - 1, self.row + arg(0)), 0
        elif final == "F":
            self.row, self.col = max(0, self.row - arg(0)), 0
        elif final in "G`":
            self.col = min(COLS, arg(0)) - 1
        elif final == "d":
            self.row = min(ROWS, arg(0)) - 1
        elif final == "J":
            mode = nums[0] if nums else 0
            rows = []
            if mode == 0:
                self._erase_line(self.row, self.col, COLS)
                rows = range(self.row + 1, ROWS)
            elif mode == 1:
                self._erase_line(self.row, 0, self.col + 1)
                rows = range(0, self.row)
            else:
                rows = range(ROWS)
            for r in rows:
                self._erase_line(r, 0, COLS)
        elif final == "K":
            mode = nums[0] if nums else 0
            if mode == 0:
                self._erase_line(self.row, self.col, COLS)
            elif mode == 1:
                self._erase_line(self.row, 0, self.col + 1)
            else:
                self._erase_line(self.row, 0, COLS)
        elif final == "X":
            self._erase_line(self.row, self.col, min(COLS, self.col + arg(0)))
        elif final == "@":
            line = self.cells[self.row]
            for _ in range(arg(0)):
                line.insert(self.col, self._blank())
                del line[COLS]
        elif final == "P":
            line = self.cells[self.row]
            for _ in range(arg(0)):
                del line[self.col]
                line.append(self._blank())
        elif final == "L":
            for _ in range(arg(0)):
                del self.cells[self.bottom]
                self.cells.insert(self.row, [self._blank() for _ in range(COLS)])
        elif final == "M":
            for _ in range(arg(0)):
                del self.cells[self.row]
                self.cells.insert(self.bottom, [self._blank() for _ in range(COLS)])
        elif final == "S":
            self._scroll_up(arg(0))
        elif final == "T":
            self._scroll_down(arg(0))
        elif final == "b":
            for _ in range(arg(0)):
                self._print(self.last_char)
        elif final == "r":
            self.top = arg(0) - 1
            self.bottom = min(ROWS, arg(1, ROWS)) - 1
            self.row = self.col = 0
        elif final in "hl":
            if 4 in nums:
                self.insert = final == "h"
        elif final == "m":
            self._sgr(nums or [0])

    def _erase_line(self, r, c0, c1):
        line = self.cells[r]
        for c in range(c0, c1):
            line[c] = self._blank()

    # SGR codes that switch one attribute: code -> (its place in a style, value).
    SGR_FLAGS = {1: (2, True), 22: (2, False), 5: (3, True), 25: (3, False),
                 7: (4, True), 27: (4, False), 39: (0, None), 49: (1, None)}

    def _sgr(self, nums):
        style = list(self.style)  # fg, bg, bold, blink, reverse
        i = 0
        while i < len(nums):
            n = nums[i]
            if n == 0:
                style = list(DEFAULT)
            elif n in self.SGR_FLAGS:
                place, value = self.SGR_FLAGS[n]
                style[place] = value
            elif 30 <= n <= 37 or 90 <= n <= 97:
                style[0] = n - 30 if n < 90 else n - 90 + 8
            elif 40 <= n <= 47 or 100 <= n <= 107:
                style[1] = n - 40 if n < 100 else n - 100 + 8
            elif n in (38, 48) and i + 2 < len(nums) and nums[i + 1] == 5:
                style[0 if n == 38 else 1] = nums[i + 2]
                i += 2
            elif n in (38, 48) and i + 4 < len(nums) and nums[i + 1] == 2:
                i += 4
            i += 1
        self.style = tuple(style)

    # -- reading the screen
    def text(self, row, col, length):
        """Text at 1-based row, col."""
        return "".join(self.cells[row - 1][c][0] for c in range(col - 1, col - 1 + length))

    def snapshot(self):
        return [list(line) for line in self.cells]

    def dump(self):
        return "\n".join("".join(ch for ch, _ in line) for line in self.cells)


def visible(cell):
    """What a cell shows: a blank shows only its background."""
    ch, (fg, bg, bold, blink, rev) = cell
    if ch == " ":
        return (" ", None, bg, False, False, rev)
    return (ch, fg, bg, bold, blink, rev)


def changed_cells(before, after):
    out = []
    for r in range(ROWS):
        for c in range(COLS):
            if visible(before[r][c]) != visible(after[r][c]):
                out.append((r, c))
    return out


def sgr_cost(cur, want, blank):
    """Bytes of the shortest SGR that turns style `cur` into what `want` shows."""
    fg0, bg0, bold0, blink0, rev0 = cur
    fg1, bg1, bold1, blink1, rev1 = want
    if blank:  # only the background matters
        fg1, bold1, blink1 = fg0, bold0, blink0
    if (fg0, bg0, bold0, blink0, rev0) == (fg1, bg1, bold1, blink1, rev1):
        return 0

    def colour(v, base):
        if v is None:
            return str(base + 9)
        if v < 8:
            return str(base + v)
        if v < 16:
            return str(base + 60 + v - 8)
        return "%d;5;%d" % (base + 8, v)

    def parts(from_reset):
        p = []
        if from_reset:
            if fg1 is not None:
                p.append(colour(fg1, 30))
            if bg1 is not None:
                p.append(colour(bg1, 40))
            p += ["1"] * bold1 + ["5"] * blink1 + ["7"] * rev1
            return ["0"] + p
        if fg1 != fg0:
            p.append(colour(fg1, 30))
        if bg1 != bg0:
            p.append(colour(bg1, 40))
        for on0, on1, s_on, s_off in ((bold0, bold1, "1", "22"), (blink0, blink1, "5", "25"),
                                      (rev0, rev1, "7", "27")):
            if on0 != on1:
                p.append(s_on if on1 else s_off)
        return p

    best = min(len(";".join(parts(False))), len(";".join(parts(True))))
    return 3 + best


def minimum_bytes(before, after, style_at_start):
    """The simple model's minimum for a frame: per run of changed cells a cursor
    position, an SGR where the colour changes, and the glyphs' UTF-8 bytes."""
    total = 0
    style = style_at_start
    cells = changed_cells(before, after)
    prev = None
    for r, c in cells:
        if prev is None or prev != (r, c - 1):
            total += len("\x1b[%d;%dH" % (r + 1, c + 1))
        ch, st = after[r][c]
        cost = sgr_cost(style, st, ch == " ")
        if cost:
            total += cost
            style = st if ch != " " else (style[0], st[1], style[2], style[3], st[4])
        total += len(ch.encode("utf-8"))
        prev = (r, c)
    return total, len(cells)


# ---- The program in a pseudo-terminal ----------------------------------------


class Frame:
    def __init__(self, t_first):
        self.t_first = t_first
        self.t_last = t_first
        self.nbytes = 0
        self.before = None
        self.after = None
        self.style_before = DEFAULT
        self.changed = []
        self.minimum = 0


class Session(PtyProgram):
    def __init__(self, prog, env_extra, log_path, controlling=True):
        self.term = Terminal()
        self.log = open(log_path, "ab")
        super().__init__([prog], env_extra, (ROWS, COLS), self.log.fileno(), controlling)
        self.frames = []
        self.frame = None
        self.snapshot = self.term.snapshot()
        self.style = DEFAULT
        self.total_bytes = 0
        self.watch = None  # (condition, callback) checked after every chunk

    def close_frame(self):
        f = self.frame
        if f is None:
            return
        f.before, f.after = self.snapshot, self.term.snapshot()
        f.style_before = self.style
        f.minimum, _ = minimum_bytes(f.before, f.after, f.style_before)
        f.changed = changed_cells(f.before, f.after)
        self.snapshot, self.style = f.after, self.term.style
        self.frames.append(f)
        self.frame = None

    def pump(self, timeout_s):
        """Reads what arrives within timeout_s; returns the arrival time of the
        last chunk, or None."""
        now, data = self.read_chunk(timeout_s)
        if self.frame is not None and now - self.frame.t_last > FRAME_GAP_NS:
            self.close_frame()
        if not data:
            if self.eof:
                self.close_frame()
            return None
        if self.frame is None:
            self.frame = Frame(now)
        self.frame.t_last = now
        self.frame.nbytes += len(data)
        self.total_bytes += len(data)
        self.term.feed(data)
        return now

    def run_for(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and not self.eof:
            self.pump(min(0.05, max(0.0, end - time.monotonic())))
        self.pump(0.01)

    def wait_for(self, cond, what, timeout_s=20.0):
        """Pumps until cond() holds; returns the time of the chunk that made it hold."""
        end = time.monotonic() + timeout_s
        if cond():
            return time.monotonic_ns()
        while time.monotonic() < end:
            t = self.pump(0.005)
            if t is not None and cond():
                return t
            if self.eof:
                break
        raise Broken("never showed: %s\n--- screen:\n%s" % (what, self.term.dump()))

    def shows(self, row, col, text):
        return self.term.text(row, col, len(text)) == text

    def wait_text(self, row, col, text, timeout_s=20.0):
        return self.wait_for(lambda: self.shows(row, col, text), repr(text), timeout_s)

    def key(self, data):
        return self.write(data)

    def waiting(self, what):
        """Reads until the game waits for a key with everything drawn (see
        pty_terminal.wait_idle): a screen drops the keys typed before."""
        if not self.settle(20):
            raise Broken("the game never waited for a key: %s\n--- screen:\n%s" % (what, self.term.dump()))

    def quiet_output(self):
        """Reads until the output has been quiet for a while, so that the next
        frame starts afresh."""
        while self.pump(0.03) is not None:
            pass
        self.close_frame()

    # -- /proc
    def cpu_ticks(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime

    def cpu_ns(self):
        total = 0
        task_dir = "/proc/%d/task" % self.pid
        for tid in os.listdir(task_dir):
            try:
                with open("%s/%s/schedstat" % (task_dir, tid)) as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
        return total

    def game_thread(self):
        """CPU nanoseconds and times scheduled of the game's own thread."""
        try:
            with open("/proc/%d/task/%d/schedstat" % (self.pid, self.pid)) as f:
                run, _, slices = (int(x) for x in f.read().split()[:3])
        except (OSError, ValueError):  # a kernel without scheduler statistics
            return 0, 0
        return run, slices

    def proc_status(self, field):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def threads(self):
        return len(os.listdir("/proc/%d/task" % self.pid))

    def kill(self):
        if self.poll() is None:
            os.kill(self.pid, signal.SIGTERM)
            self._reap(5)
        if self.poll() is None:
            os.kill(self.pid, signal.SIGKILL)
            self._reap(5)


# ---- The measurements --------------------------------------------------------


def measure_cpu(s, seconds):
    hz = os.sysconf("SC_CLK_TCK")
    t0, c0, n0 = time.monotonic_ns(), s.cpu_ticks(), s.cpu_ns()
    g0, w0 = s.game_thread()
    s.run_for(seconds)
    t1, c1, n1 = time.monotonic_ns(), s.cpu_ticks(), s.cpu_ns()
    g1, w1 = s.game_thread()
    wall = (t1 - t0) / 1e9
    return {
        "seconds": round(wall, 2),
        "stat_percent": round(100.0 * (c1 - c0) / hz / wall, 3),
        "schedstat_percent": round(100.0 * (n1 - n0) / 1e9 / wall, 3),
        "game_thread_percent": round(100.0 * (g1 - g0) / 1e9 / wall, 3),
        "game_thread_wakeups_per_s": round((w1 - w0) / wall, 1),
        "threads": s.threads(),
    }


def pct(values, q):
    v = sorted(values)
    if not v:
        return float("nan")
    k = min(len(v) - 1, max(0, int(round(q * (len(v) - 1)))))
    return v[k]


def race(s, results):
    """Space starts the race; collects its frames until the payout begins."""
    s.quiet_output()
    first = len(s.frames)
    t_space = s.key(b" ")
    # The race is over when a frame changes the pair table (the flashing row).
    def payout_started():
        return any(r >= 13 for f in s.frames[first + 1:] for r, _ in f.changed)
    s.wait_for(payout_started, "the payout after the race", 60)
    frames = s.frames[first:]
    race_frames = []
    for i, f in enumerate(frames):
        rows = {r for r, _ in f.changed}
        if i > 0 and any(r >= 13 for r in rows):
            break
        if any(r < 13 for r in rows):
            race_frames.append(f)
    # The first frame also blanks the message box: pacing and bytes use the
    # steps after it, which change nothing but the track.
    steps = [f for f in race_frames[1:] if all(r < 13 for r, _ in f.changed)]
    results["frames"].extend(
        {"t": f.t_first, "bytes": f.nbytes, "minimum": f.minimum, "cells": len(f.changed)}
        for f in steps)
    results["races"].append({
        "t_space": t_space,
        "frames": [f.t_first for f in race_frames],
        "step_frames": [f.t_first for f in steps],
    })


def pacing(races):
    intervals, lateness, drifts, rows = [], [], [], []
    for r in races:
        ts = r["step_frames"]
        if len(ts) < 3:
            continue
        for a, b in zip(ts, ts[1:]):
            intervals.append((b - a) / 1e6)
        for t in ts:
            lateness.append((t - tick_start(tick_of(t))) / 1e6)
        ticks = round((ts[-1] - ts[0]) / TICK_NS)
        dur = (ts[-1] - ts[0]) / 1e6
        drifts.append(dur - ticks * TICK_NS / 1e6)
        rows.append({"step_frames": len(ts), "duration_ms": round(dur, 3), "ticks": ticks,
                     "ideal_ms": round(ticks * TICK_NS / 1e6, 3),
                     "drift_ms": round(dur - ticks * TICK_NS / 1e6, 3)})
    tick_ms = TICK_NS / 1e6
    dev = [abs(i - tick_ms * round(i / tick_ms)) for i in intervals]
    return {
        "intervals": len(intervals),
        "interval_median_ms": round(statistics.median(intervals), 3) if intervals else None,
        "interval_worst_dev_ms": round(max(dev), 3) if dev else None,
        "interval_p99_dev_ms": round(pct(dev, 0.99), 3) if dev else None,
        "double_ticks": sum(1 for i in intervals if round(i / tick_ms) != 1),
        "late_after_tick_median_ms": round(statistics.median(lateness), 3) if lateness else None,
        "late_after_tick_worst_ms": round(max(lateness), 3) if lateness else None,
        "races": rows,
        "worst_drift_ms": round(max((abs(d) for d in drifts), default=0), 3),
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--smoke", action="store_true")
    ap.add_argument("--audio-file")
    ap.add_argument("--json")
    ap.add_argument("--log", default="/dev/null")
    a = ap.parse_args()

    cpu_s = 2.0 if a.smoke else 10.0
    presses = 8 if a.smoke else 40
    races = 1 if a.smoke else 3
    env = {"SDL_AUDIODRIVER": "dummy"}
    if a.audio_file:
        env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": a.audio_file}

    res = {"smoke": a.smoke, "audio": env["SDL_AUDIODRIVER"], "frames": [], "races": []}
    s = Session(a.program, env, a.log)
    try:
        # The title screen and the menu: the first full screen.
        s.wait_text(20, 30, "Kies een mogelijkheid")
        s.quiet_output()
        s.waiting("the menu")
        first = s.frames[0]
        blank = Terminal().snapshot()
        minimum, cells = minimum_bytes(blank, s.snapshot, DEFAULT)
        res["first_screen"] = {
            "bytes_to_menu": s.total_bytes,
            "frames_to_menu": len(s.frames),
            "first_frame_bytes": first.nbytes,
            "minimum": minimum,
            "cells": cells,
        }
        # A refused key: one beep for the recording.
        s.key(b"x")
        s.run_for(0.5)
        s.waiting("the menu after a refused key")

        res["cpu_menu"] = measure_cpu(s, cpu_s)

        s.key(b"2")
        s.wait_text(3, 6, "INSTRUKTIES")
        s.waiting("the instructions")
        res["cpu_instructions"] = measure_cpu(s, cpu_s)
        s.key(b"\x1b")
        s.wait_text(20, 30, "Kies een mogelijkheid")
        s.waiting("the menu after the instructions")

        s.key(b"1")
        s.wait_text(22, 41, "  Geef Uw inzet")
        s.run_for(1.0)  # the opening tones end
        s.waiting("the staking loop")
        res["cpu_staking"] = measure_cpu(s, cpu_s)

        # Latency: A, then the new stake figure of pair A (row 15, columns 22-24).
        lat = []
        rng = random.Random(1)
        for n in range(1, presses + 1):
            s.run_for(rng.uniform(0.03, 0.08))
            t0 = s.key(b"a")
            t1 = s.wait_text(15, 22, "%3d" % n, 5)
            lat.append((t1 - t0) / 1e6)
        res["latency_ms"] = lat
        res["vm_hwm_kb_staking"] = s.proc_status("VmHWM")

        for k in range(races):
            if k > 0:
                s.wait_text(22, 41, "  Geef Uw inzet", 60)
                s.waiting("the next round")
                s.key(b"b")
                s.wait_text(16, 22, "  1", 5)
            race(s, res)
            res["vm_hwm_kb"] = s.proc_status("VmHWM")
            res["vm_rss_kb"] = s.proc_status("VmRSS")

        # After the payout: the next round, or the end of the game.
        s.wait_for(lambda: s.shows(22, 41, "  Geef Uw inzet") or
                   s.shows(25, 1, "Druk op een toets"), "the next round", 60)
        res["vm_hwm_kb"] = s.proc_status("VmHWM")
        s.waiting("the round after the payout")
        s.key(b"x" if s.shows(25, 1, "Druk op een toets") else b"\x1b")
        s.wait_text(20, 30, "Kies een mogelijkheid")
        s.waiting("the menu at the end")
        s.key(b"9")
        end = time.monotonic() + 10
        while s.poll() is None and time.monotonic() < end:
            s.pump(0.05)
        s.quiet_output()
        rc = s.poll()
        if rc != 0:
            raise Broken("the program ended with status %r after 9" % rc)
        if not s.term.restored:
            raise Broken("the terminal's normal screen was not restored at the end")
    except Broken as e:
        print("BROKEN: %s" % e, file=sys.stderr)
        s.kill()
        return 1
    finally:
        s.kill()

    # The waiting menu again, without a controlling terminal (its sound, if
    # recorded, to a file of its own: the recording above is the figures').
    scratch = tempfile.TemporaryDirectory()
    if "SDL_DISKAUDIOFILE" in env:
        env = dict(env, SDL_DISKAUDIOFILE=os.path.join(scratch.name, "sound.raw"))
    s = Session(a.program, env, a.log, controlling=False)
    try:
        s.wait_text(20, 30, "Kies een mogelijkheid")
        s.quiet_output()
        res["cpu_menu_no_controlling_terminal"] = measure_cpu(s, cpu_s)
        s.key(b"9")
        end = time.monotonic() + 10
        while s.poll() is None and time.monotonic() < end:
            s.pump(0.05)
        if s.poll() != 0:
            raise Broken("without a controlling terminal the program ended with status %r after 9"
                         % s.poll())
    except Broken as e:
        print("BROKEN: %s" % e, file=sys.stderr)
        return 1
    finally:
        s.kill()
        scratch.cleanup()

    # ---- Figures
    fr = res["frames"]
    ratios = [f["bytes"] / f["minimum"] for f in fr if f["minimum"]]
    total_b = sum(f["bytes"] for f in fr)
    total_min = sum(f["minimum"] for f in fr)
    res["output"] = {
        "race_steps": len(fr),
        "bytes_per_step_mean": round(total_b / len(fr), 1) if fr else None,
        "minimum_per_step_mean": round(total_min / len(fr), 1) if fr else None,
        "ratio_total": round(total_b / total_min, 3) if total_min else None,
        "ratio_median": round(statistics.median(ratios), 3) if ratios else None,
        "ratio_worst": round(max(ratios), 3) if ratios else None,
        "cells_per_step_mean": round(sum(f["cells"] for f in fr) / len(fr), 1) if fr else None,
    }
    fs = res["first_screen"]
    # Everything up to the menu: the set-up sequences and the whole screen
    # (how the output splits into bursts varies from run to run).
    fs["ratio"] = round(fs["bytes_to_menu"] / fs["minimum"], 3)
    res["pacing"] = pacing(res["races"])
    lat = res["latency_ms"]
    res["latency"] = {"presses": len(lat), "median_ms": round(statistics.median(lat), 3),
                      "p90_ms": round(pct(lat, 0.9), 3), "worst_ms": round(max(lat), 3)}

    out = []
    def line(s_):
        out.append(s_)
        print(s_)

    def goal(name, ok, detail):
        line("goal %s: %s (%s)" % (name, "met" if ok else "MISSED", detail))

    load = os.getloadavg()
    line("RESULT machine: %d cores, load average %.2f %.2f %.2f at the end" %
         ((os.cpu_count() or 0,) + load))
    for k in ("cpu_menu", "cpu_instructions", "cpu_staking", "cpu_menu_no_controlling_terminal"):
        c = res[k]
        line("RESULT %s: %.3f %% of one core by /proc/pid/stat, %.3f %% by schedstat, over %.1f s, "
             "%d threads; the game thread alone %.3f %% (%.0f wakeups/s)" %
             (k, c["stat_percent"], c["schedstat_percent"], c["seconds"], c["threads"],
              c["game_thread_percent"], c["game_thread_wakeups_per_s"]))
        goal(k + " under 1 %", max(c["stat_percent"], c["schedstat_percent"]) < 1.0,
             "%.3f %%" % max(c["stat_percent"], c["schedstat_percent"]))
    # With the sound device open the whole process waits at the menu for
    # almost nothing: the device thread rests while nothing sounds. By
    # schedstat (nanoseconds): /proc/pid/stat counts 10 ms ticks, 0.5 % of a
    # core in a 2 s smoke pass.
    c = res["cpu_menu"]
    goal("cpu_menu with the sound device open under 0.3 % (schedstat)",
         c["schedstat_percent"] < 0.3, "%.3f %%" % c["schedstat_percent"])
    o = res["output"]
    line("RESULT output: %d race steps, %.1f bytes a step against a minimum of %.1f (%.1f cells "
         "changed); ratio %.3f overall, median %.3f, worst %.3f" %
         (o["race_steps"], o["bytes_per_step_mean"], o["minimum_per_step_mean"],
          o["cells_per_step_mean"], o["ratio_total"], o["ratio_median"], o["ratio_worst"]))
    goal("race step bytes within 1.5x of the minimum", o["ratio_total"] <= 1.5,
         "%.3f overall, worst step %.3f" % (o["ratio_total"], o["ratio_worst"]))
    line("RESULT first screen: %d bytes up to the menu, set-up included (%d frames, the first "
         "%d bytes), minimum %d for %d cells; ratio %.3f" %
         (fs["bytes_to_menu"], fs["frames_to_menu"], fs["first_frame_bytes"], fs["minimum"],
          fs["cells"], fs["ratio"]))
    goal("first screen within 1.5x of the minimum", fs["ratio"] <= 1.5, "%.3f" % fs["ratio"])
    p = res["pacing"]
    line("RESULT pacing: %d intervals, median %.3f ms (tick %.3f ms), worst deviation %.3f ms, "
         "99th percentile %.3f ms, %d double ticks; frames arrive %.3f ms (median) / %.3f ms "
         "(worst) after their tick" %
         (p["intervals"], p["interval_median_ms"], TICK_NS / 1e6, p["interval_worst_dev_ms"],
          p["interval_p99_dev_ms"], p["double_ticks"], p["late_after_tick_median_ms"],
          p["late_after_tick_worst_ms"]))
    for r in p["races"]:
        line("RESULT race: %d step frames over %.3f ms = %d ticks (%.3f ms): drift %.3f ms" %
             (r["step_frames"], r["duration_ms"], r["ticks"], r["ideal_ms"], r["drift_ms"]))
    goal("pacing: worst deviation under 2 ms", p["interval_worst_dev_ms"] < 2.0,
         "%.3f ms" % p["interval_worst_dev_ms"])
    goal("pacing: no drift", p["worst_drift_ms"] < 2.0 and p["double_ticks"] == 0,
         "worst race drift %.3f ms" % p["worst_drift_ms"])
    L = res["latency"]
    line("RESULT latency: %d presses, median %.3f ms, 90th percentile %.3f ms, worst %.3f ms" %
         (L["presses"], L["median_ms"], L["p90_ms"], L["worst_ms"]))
    goal("latency median under 5 ms", L["median_ms"] < 5.0, "%.3f ms" % L["median_ms"])
    line("RESULT memory: VmHWM %d kB during the game (%d kB in the staking loop), VmRSS %d kB" %
         (res["vm_hwm_kb"], res["vm_hwm_kb_staking"], res["vm_rss_kb"]))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(res, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
