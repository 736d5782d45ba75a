#!/usr/bin/env python3
"""The game in a pseudo-terminal that plays the terminal itself.

It answers the game's keyboard protocol query as a terminal with the kitty
keyboard protocol does (or, with kitty=False, as one without it: only the
device attributes), types bytes and reads what the game writes.

  pty_terminal.py check PROGRAM     the protocol's push and pop and its keys
                                    (exit status 0 when every check passes)
  pty_terminal.py latency PROGRAM [N]
                                    Esc latency with and without the
                                    protocol, N rounds each (default 20)
  pty_terminal.py idle PID TTY [SECONDS] [READ_BEFORE]
                                    waits until the program PID, at the
                                    terminal TTY, has read all it was sent
                                    and sleeps (exit status 0), at most
                                    SECONDS (10); see wait_idle
"""
import fcntl
import os
import re
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time
import tty

from recorded_sound import UNIT, samples, stretches

QUERY = b"\x1b[?u"
ATTRIBUTES = b"\x1b[c"
POSITION = b"\x1b[6n"
PUSH = b"\x1b[>1u"
POP = b"\x1b[<u"
LEAVE_ALT = b"\x1b[?1049l"
MARK = b"\x01end-of-answers\x01"
RESIZE = re.compile(rb"\x1b\[8;(\d+);(\d+)t")
CLEAR = b"\x1b[H\x1b[2J"  # xterm's clear
MENU = "Kies een mogelijkheid".encode()
PROMPT = "Geef Uw inzet".encode()
STAKED = "Inzetten (A-J)".encode()
NOTICE = "Maak het venster".encode()


class Game:
    def __init__(self, program, kitty, env=None, answer_delay=0.0, count_left=False,
                 size=(25, 80), resizes=False, eight_bit=False, sound_file=None, silent=False,
                 args=None):
        """answer_delay: seconds the terminal takes to answer a query (a slow
        line); count_left: the game runs as a child of a process that, once
        the game has ended, writes "ENDED", then reads the terminal's input
        up to MARK and writes "LEFT <n>": the bytes the game left unread,
        which a shell would take next (see left_for_the_shell)."""
        self.kitty = kitty
        self.out = bytearray()
        self.scanned = 0
        self.answered = 0
        self.answer_delay = answer_delay
        self.eight_bit = eight_bit  # an 8-bit terminal, not in UTF-8 mode
        self.silent = silent  # answers no query at all
        self.resizes = resizes  # takes CSI 8 ; rows ; cols t as xterm does
        self.resize_scanned = 0
        self.sizes = [size]  # the window's sizes, first to last
        self.due = []  # (time, bytes) answers not yet sent
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", size[0], size[1], 0, 0))
        self.pid = os.fork()
        if self.pid == 0:
            os.close(master)
            os.login_tty(slave)
            e = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
            e.pop("ESCDELAY", None)
            e.update(env or {})
            if count_left:
                game = os.fork()
                if game:
                    _, st = os.waitpid(game, 0)
                    os.write(1, b"ENDED\n")
                    tty.setraw(0, termios.TCSANOW)  # keeping what waits unread
                    typed = b""
                    while MARK not in typed:
                        typed += os.read(0, 256)
                    os.write(1, f"LEFT {typed.index(MARK)}\r\n".encode())
                    os._exit(os.waitstatus_to_exitcode(st) & 0xFF)
            if args is not None:  # another program, or other arguments
                os.execve(program, [program, *args], e)
            if sound_file:
                e.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=sound_file)
                os.execve(program, [program, "--terminal"], e)
            os.execve(program, [program, "--terminal", "--no-sound"], e)
        os.close(slave)
        self.fd = master
        self.modes_before = termios.tcgetattr(master)  # the pair shares its modes
        self.status = None

    def _answer(self):
        # Answers every query once, in the order asked, as a terminal does:
        # the kitty flags (kitty=True only), the device attributes, and the
        # cursor's position (its column after the text since the last
        # carriage return: a character a column in UTF-8, a byte a column on
        # an 8-bit terminal).
        while True:
            q = self.out.find(QUERY, self.scanned)
            a = self.out.find(ATTRIBUTES, self.scanned)
            c = self.out.find(POSITION, self.scanned)
            found = [p for p in (q, a, c) if p >= 0]
            if not found:
                return
            p = min(found)
            if p == q:
                self.scanned = q + len(QUERY)
                if self.kitty:
                    self.answer(b"\x1b[?0u")
            elif p == c:
                self.scanned = c + len(POSITION)
                line = bytes(self.out[self.out.rfind(b"\r", 0, c) + 1:c])
                width = len(line) if self.eight_bit else len(line.decode("utf-8", "replace"))
                self.answer(b"\x1b[1;%dR" % (width + 1))
            else:
                self.scanned = a + len(ATTRIBUTES)
                self.answer(b"\x1b[?62;22c")
            self.answered += 1

    def left_for_the_shell(self, seconds=10):
        """With count_left: once the game has ended and every answer is sent,
        how many bytes it left in the terminal's input (None: no count)."""
        if not self.wait_for(b"ENDED", seconds):
            return None
        end = time.monotonic() + seconds
        while self.due and time.monotonic() < end:
            self.pump(0.05)
        self.write(MARK)
        if not self.wait_for(b"LEFT ", seconds):
            return None
        start = self.out.find(b"LEFT ")
        if not self.wait_for(b"\r\n", seconds, start):
            return None
        line = bytes(self.out[start + 5:]).split(b"\r\n", 1)[0]
        return int(line) if line.isdigit() else None

    def _resize(self):
        while True:
            m = RESIZE.search(self.out, self.resize_scanned)
            if not m:
                return
            self.resize_scanned = m.end()
            if self.resizes:
                size = (int(m.group(1)), int(m.group(2)))
                fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", *size, 0, 0))
                self.sizes.append(size)

    def answer(self, data):
        if self.silent:
            return
        if self.answer_delay <= 0:
            self.write(data)
        else:
            self.due.append((time.monotonic() + self.answer_delay, data))

    def _send_due(self):
        """Sends the answers whose time has come; True when any was sent."""
        now, sent = time.monotonic(), False
        while self.due and self.due[0][0] <= now:
            sent = True
            try:
                self.write(self.due.pop(0)[1])
            except OSError:
                self.due.clear()
        return sent

    def pump(self, seconds):
        """Reads for up to `seconds`; True when something came."""
        self._send_due()
        if self.due:
            seconds = min(seconds, max(self.due[0][0] - time.monotonic(), 0))
        r, _, _ = select.select([self.fd], [], [], max(seconds, 0))
        sent = self._send_due()
        if not r:
            return sent
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self._reap(1)
            return False
        self.out += data
        self._answer()
        self._resize()
        return True

    def wait_for(self, text, seconds=10, start=0):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.out.find(text, start) >= 0:
                return True
            if self.status is not None:
                return False
            self.pump(0.05)
        return self.out.find(text, start) >= 0

    def quiet(self, seconds):
        """Reads until nothing has come for `seconds`."""
        while self.pump(seconds):
            pass

    def wait_stopped(self, seconds):
        """True once the game's process is stopped (its state T)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            with open(f"/proc/{self.pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "T":
                    return True
            time.sleep(0.01)
        return False

    def write(self, data):
        os.write(self.fd, data)

    def _reap(self, seconds):
        end = time.monotonic() + seconds
        while self.status is None and time.monotonic() < end:
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(st)
                return
            time.sleep(0.01)

    def finish(self, seconds=5):
        end = time.monotonic() + seconds
        while self.status is None and time.monotonic() < end:
            self.pump(0.05)
            self._reap(0)
        while self.pump(0.05):
            pass
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            self._reap(2)
        os.close(self.fd)
        return self.status

    def esc_latency(self, esc):
        """From the betting prompt: Esc, and the time until the game answers."""
        self.quiet(0.3)
        mark = len(self.out)
        t0 = time.monotonic()
        self.write(esc)
        while len(self.out) == mark:
            if not self.pump(2):
                return None
        return time.monotonic() - t0


def wait_idle(pid, tty, seconds=10.0, before=-1):
    """True once the program `pid` waits with all it was sent read: it has
    read more than `before` bytes (its rchar), no byte waits for it in its
    terminal `tty`, and two looks 0.1 s apart find its main thread asleep
    with nothing read in between (so a key it was decoding, an Esc waiting to
    see whether more follows, has been handled and drawn). False when the
    program ends or `seconds` pass first."""

    def read_bytes():
        with open(f"/proc/{pid}/io") as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
        return -1

    def main_thread_state():
        with open(f"/proc/{pid}/task/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    try:
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        return False  # the terminal has gone
    try:
        def unread():
            return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]

        end = time.monotonic() + seconds
        last = None
        while time.monotonic() < end:
            try:
                r, state = read_bytes(), main_thread_state()
            except OSError:
                return False  # the program has ended
            quiet = r > before and state == "S" and unread() == 0
            if quiet and last == r:
                return True
            last = r if quiet else None
            time.sleep(0.1)
        return False
    finally:
        os.close(fd)


failures = 0


def check(ok, what):
    global failures
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures += 1


def run_check(program):
    # A terminal with the protocol: asked, pushed, its keys, popped at the end.
    g = Game(program, kitty=True)
    check(g.wait_for(MENU), "protocol: the menu shows")
    check(g.wait_for(QUERY, 2), "protocol: the game asks for the keyboard protocol")
    check(g.wait_for(PUSH, 2), "protocol: flag 1 pushed once the terminal answered")
    mark = len(g.out)
    g.write(b"1")
    check(g.wait_for(PROMPT, 10, mark), "protocol: 1 starts a game")
    g.quiet(0.3)
    # Alt+A and Ctrl+Alt+A in the protocol's form: refused or dropped, the
    # round goes on; then A in its form with Shift, plain text, stakes.
    g.write(b"\x1b[97;3u\x1b[97;7u")
    g.quiet(0.3)
    check(g.out.find(STAKED, mark) < 0, "protocol: Alt+A stakes nothing and ends nothing")
    g.write(b"\x1b[99;5u")  # Ctrl+C in the protocol's form: an ordinary refused key
    g.quiet(0.3)
    g.write(b"a")
    check(g.wait_for(STAKED, 5, mark), "protocol: a stakes on pair A")
    mark = len(g.out)
    check(g.esc_latency(b"\x1b[27u") is not None, "protocol: Esc in the protocol's form answers")
    check(g.wait_for(MENU, 5, mark), "protocol: ... and ends the game: the menu is back")
    g.quiet(0.3)
    g.write(b"9")
    status = g.finish()
    check(status == 0, f"protocol: 9 ends the game with status 0 (got {status})")
    push = g.out.find(PUSH)
    pop = g.out.rfind(POP)
    leave = g.out.rfind(LEAVE_ALT)
    check(push >= 0 and pop > push and (leave < 0 or pop < leave),
          "protocol: the flags are popped before the main screen is back")

    # A signal: the handler pops the flags too. Before that a stop and a
    # continue: popped for the shell, pushed again for the game.
    g = Game(program, kitty=True)
    check(g.wait_for(PUSH, 10), "protocol, signal: flag 1 pushed")
    g.quiet(0.3)
    mark = len(g.out)
    os.kill(g.pid, signal.SIGTSTP)
    check(g.wait_for(POP, 5, mark), "protocol, stop: the flags are popped for the shell")
    g.quiet(0.3)
    mark = len(g.out)
    os.kill(g.pid, signal.SIGCONT)
    check(g.wait_for(PUSH, 5, mark), "protocol, continue: flag 1 pushed again")
    g.quiet(0.3)
    mark = len(g.out)
    os.kill(g.pid, signal.SIGTERM)
    status = g.finish()
    check(status == 128 + signal.SIGTERM, f"protocol, signal: SIGTERM ends with status 143 (got {status})")
    pop = g.out.find(POP, mark)
    leave = g.out.find(LEAVE_ALT, mark)
    check(pop >= 0 and (leave < 0 or pop < leave), "protocol, signal: the flags are popped")

    # Three stops and continues of each kind, then 9: every push has its pop
    # (a stop without warning leaves the flags on until the continue pops
    # them; a stop asked for pops them first).
    for sig in (signal.SIGSTOP, signal.SIGTSTP):
        name = signal.Signals(sig).name
        g = Game(program, kitty=True)
        check(g.wait_for(PUSH, 10), f"protocol, {name}: flag 1 pushed")
        g.quiet(0.3)
        for _ in range(3):
            mark = len(g.out)
            os.kill(g.pid, sig)
            if sig == signal.SIGSTOP:
                g.wait_stopped(5)
            else:
                g.wait_for(POP, 5, mark)
            os.kill(g.pid, signal.SIGCONT)
            g.wait_for(PUSH, 5, mark)
            g.quiet(0.3)
        g.write(b"9")
        status = g.finish()
        pushes, pops = g.out.count(PUSH), g.out.count(POP)
        check(status == 0 and pushes >= 2 and pushes == pops,
              f"protocol, three {name}/SIGCONT pairs then 9: {pushes} pushes, {pops} pops, "
              f"status {status}")

    # A slow line: the terminal answers the start-up queries 0.9 s late (the
    # start-up round gives up on them after 0.5 s), and 9 comes as soon as
    # the menu waits (again every 0.1 s until the game ends, in case it came
    # before the menu took keys). The game waits for the answers before it
    # ends, so none is left for the shell.
    g = Game(program, kitty=True, answer_delay=0.9, count_left=True)
    check(g.wait_for(MENU), "slow answers: the menu shows")
    g.quiet(0.1)
    due = len(g.due)
    for _ in range(30):
        g.write(b"9")
        if g.wait_for(b"ENDED", 0.1):
            break
    check(due == 3, f"slow answers: 9 came before the answers ({due} of 3 to come)")
    left = g.left_for_the_shell()
    status = g.finish()
    check(status == 0 and left == 0,
          f"slow answers, a quick 9: nothing left for the shell (status {status}, {left} bytes left)")

    # A terminal that answers nothing: SIGINT while the start-up round waits
    # for answers ends the game with the tty modes as they were.
    g = Game(program, kitty=False, silent=True)
    check(g.wait_for(POSITION, 5), "silent terminal: the start-up round asks")
    modes_during = termios.tcgetattr(g.fd)
    os.kill(g.pid, signal.SIGINT)
    g._reap(5)
    modes_after = termios.tcgetattr(g.fd)
    status = g.finish()
    check(modes_during != g.modes_before and status == 130 and modes_after == g.modes_before,
          f"silent terminal, SIGINT in the start-up round: status {status}, tty modes "
          + ("as before" if modes_after == g.modes_before else "changed"))

    # Behind the size notice Ctrl+C ends the game, also as the 16th key or
    # the 41st of one read (the PC's buffer holds 15).
    for before in (15, 40):
        g = Game(program, kitty=False, size=(20, 60))
        check(g.wait_for(NOTICE), f"notice, Ctrl+C after {before} keys: the notice shows")
        g.quiet(0.3)
        g.write(b"a" * before + b"\x03")
        status = g.finish()
        check(status == 128 + signal.SIGINT,
              f"notice: Ctrl+C after {before} keys in one read ends with 130 (got {status})")

    # A first start in a small window: a terminal that takes the request is
    # asked once for 80 x 25 (keeping a larger dimension), the game shows
    # without the notice, and 9 puts the window's size back.
    g = Game(program, kitty=False, size=(20, 100), resizes=True)
    check(g.wait_for(MENU), "small window: the menu shows")
    check(RESIZE.findall(g.out) == [(b"25", b"100")] and g.out.find(NOTICE) < 0,
          f"small window: asked once for 25 x 100, no notice (asked {RESIZE.findall(g.out)})")
    g.quiet(0.3)
    mark = len(g.out)
    g.write(b"9")
    status = g.finish()
    leave = g.out.rfind(LEAVE_ALT)
    back = g.out.find(b"\x1b[8;20;100t", mark)
    check(status == 0 and back > leave >= 0 and g.sizes[-1] == (20, 100),
          f"small window: 9 puts the size back after the game's screen (status {status}, "
          f"sizes {g.sizes})")
    # One that ignores it: the notice, and nothing to put back.
    g = Game(program, kitty=False, size=(20, 60))
    check(g.wait_for(NOTICE), "small window, request ignored: the notice shows")
    g.write(b"\x03")
    status = g.finish()
    check(status == 130 and len(RESIZE.findall(g.out)) == 1,
          f"small window, request ignored: asked once, nothing put back (status {status}, "
          f"{RESIZE.findall(g.out)})")
    # A window of 80 x 25 is not asked; with eight colours (bright as bold)
    # a new screen is a whole repaint, so no bold glyph leaves a trail.
    g = Game(program, kitty=False, env={"TERM": "xterm"})
    check(g.wait_for(MENU), "eight colours: the menu shows")
    g.quiet(0.3)
    mark = len(g.out)
    g.write(b"1")
    check(g.wait_for(PROMPT, 10, mark), "eight colours: 1 starts a game")
    check(g.out.find(CLEAR, mark) >= 0, "eight colours: the betting screen is a whole repaint")
    g.quiet(0.3)
    g.write(b"\x1b")
    g.wait_for(MENU, 5, mark)
    g.quiet(0.3)
    g.write(b"9")
    check(g.finish() == 0 and not RESIZE.search(g.out), "80 x 25: no size asked for, 9 ends")

    # An 8-bit terminal (two columns for a two-byte character) in the C
    # locale: after the probe not one UTF-8 character reaches it, the frames
    # come from its line-drawing set, and a Latin-1 e acute typed at the
    # staking screen is a key the screen refuses: nothing staked, one beep
    # (64 tone units more sound than the same round without it).
    sounding = []
    for key in (b"", b"\xe9"):
        with tempfile.TemporaryDirectory() as scratch:
            raw = os.path.join(scratch, "sound.raw")
            g = Game(program, kitty=False, eight_bit=True, env={"LANG": "C", "LC_ALL": "C"},
                     sound_file=raw)
            check(g.wait_for(MENU), "8-bit: the menu shows")
            after = bytes(g.out[g.out.find(POSITION) + len(POSITION):])
            utf8 = re.findall(rb"[\xc2-\xf4][\x80-\xbf]+", after)
            check(not utf8 and b"\x1b(0" in after,
                  f"8-bit: no UTF-8 after the probe ({len(utf8)} characters), line drawing used")
            g.quiet(0.3)
            mark = len(g.out)
            g.write(b"1")
            check(g.wait_for(PROMPT, 10, mark), "8-bit: 1 starts a game")
            g.quiet(0.3)
            g.write(key)
            g.quiet(0.5)
            check(g.out.find(STAKED, mark) < 0, f"8-bit: {key!r} stakes nothing")
            g.write(b"\x1b")
            g.wait_for(MENU, 5, mark)
            g.quiet(0.3)
            g.write(b"9")
            status = g.finish()
            check(status == 0, f"8-bit: 9 ends with status 0 (got {status})")
            spans = stretches(samples(raw)) if os.path.exists(raw) else []
            sounding.append(sum(b - a for a, b in spans) / UNIT)
    check(len(sounding) == 2 and abs(sounding[1] - sounding[0] - 64) <= 2,
          f"8-bit: e acute beeps once (tone units sounding without and with it: {sounding})")

    # A terminal without it: nothing pushed, nothing popped, Esc by its delay.
    g = Game(program, kitty=False)
    check(g.wait_for(MENU), "no protocol: the menu shows")
    g.quiet(0.3)
    check(g.out.find(PUSH) < 0, "no protocol: nothing pushed")
    g.write(b"1")
    check(g.wait_for(PROMPT, 10), "no protocol: 1 starts a game")
    mark = len(g.out)
    check(g.esc_latency(b"\x1b") is not None, "no protocol: a lone Esc answers")
    check(g.wait_for(MENU, 5, mark), "no protocol: ... and ends the game: the menu is back")
    g.quiet(0.3)
    g.write(b"9")
    status = g.finish()
    check(status == 0, f"no protocol: 9 ends with status 0 (got {status})")
    check(g.out.find(POP) < 0, "no protocol: nothing popped")

    # The user's ESCDELAY holds: with 1000 ms, Esc and a letter 0.3 s later
    # are Alt with the letter (refused, the round goes on).
    g = Game(program, kitty=False, env={"ESCDELAY": "1000"})
    check(g.wait_for(MENU), "ESCDELAY=1000: the menu shows")
    g.quiet(0.3)
    g.write(b"1")
    check(g.wait_for(PROMPT, 10), "ESCDELAY=1000: 1 starts a game")
    g.quiet(0.3)
    mark = len(g.out)
    g.write(b"\x1b")
    time.sleep(0.3)
    g.write(b"a")
    g.quiet(1.5)
    check(g.out.find(MENU, mark) < 0 and g.out.find(STAKED, mark) < 0,
          "ESCDELAY=1000: Esc, then a 0.3 s later, is Alt+A: nothing staked, nothing ended")
    g.write(b"\x1b")
    check(g.wait_for(MENU, 5, mark), "ESCDELAY=1000: a lone Esc still ends the round")
    g.quiet(0.3)
    g.write(b"9")
    check(g.finish() == 0, "ESCDELAY=1000: 9 ends with status 0")
    return failures


def latencies(program, kitty, esc, rounds, env=None):
    g = Game(program, kitty=kitty, env=env)
    if not g.wait_for(MENU):
        raise SystemExit("the menu never showed")
    out = []
    for _ in range(rounds):
        g.quiet(0.2)
        mark = len(g.out)
        g.write(b"1")
        if not g.wait_for(PROMPT, 10, mark):
            raise SystemExit("the betting prompt never showed")
        t = g.esc_latency(esc)
        if t is None:
            raise SystemExit("Esc gave no answer")
        out.append(t * 1000)
        g.wait_for(MENU, 10, mark)
    g.quiet(0.2)
    g.write(b"9")
    g.finish()
    return out


def run_latency(program, rounds):
    # (what, protocol answered, the Esc key's bytes, environment, goal in ms)
    cases = [
        ("kitty protocol, Esc as CSI 27 u", True, b"\x1b[27u", None, 5),
        ("no protocol, lone Esc, escape delay 25 ms", False, b"\x1b", None, 25 + 5),
        ("no protocol, lone Esc, ESCDELAY=100", False, b"\x1b", {"ESCDELAY": "100"}, 100 + 5),
    ]
    for name, kitty, esc, env, goal in cases:
        ms = sorted(latencies(program, kitty, esc, rounds, env))
        median = statistics.median(ms)
        print(f"{name}: median {median:.1f} ms, min {ms[0]:.1f}, max {ms[-1]:.1f} "
              f"({len(ms)} rounds)")
        print(f"goal Esc latency, {name}: median under {goal} ms: "
              + ("met" if median < goal else "MISSED"))
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("check", "latency", "idle"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    if sys.argv[1] == "idle":
        args = sys.argv[2:] + [None] * 4
        ok = wait_idle(int(args[0]), args[1], float(args[2] or 10), int(args[3] or -1))
        sys.exit(0 if ok else 1)
    program = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "check":
        sys.exit(1 if run_check(program) else 0)
    sys.exit(run_latency(program, int(sys.argv[3]) if len(sys.argv) > 3 else 20))
