#!/usr/bin/env python3
"""A program in a pseudo-terminal that plays the terminal itself: the one
place the tests and the benchmarks start, type at and read a program on a
terminal of their own (PtyProgram), and tell when it waits with all it was
sent read (wait_idle; the tmux tests' send_keys uses it too).

Game answers the game's keyboard protocol query as a terminal with the kitty
keyboard protocol does (or, with kitty=False, as one without it: only the
device attributes), types bytes and reads what the game writes.

  pty_terminal.py check PROGRAM     the protocol's push and pop and its keys
                                    (exit status 0 when every check passes)
  pty_terminal.py idle PID TTY [SECONDS] [READ_BEFORE]
                                    waits until the program PID, at the
                                    terminal TTY (- for none), has read all
                                    it was sent and waits for input with
                                    no deadline (exit status 0),
                                    at most SECONDS (10); see wait_idle
  pty_terminal.py polling PID TTY [SECONDS] [READ_BEFORE]
                                    the same for a program whose key wait
                                    is a loop of polls; see wait_polling
"""
import fcntl
import os
import re
import select
import signal
import struct
import sys
import tempfile
import termios
import time
import tty

import recorded_sound
from recorded_sound import UNIT, samples, stretches

QUERY = b"\x1b[?u"
ATTRIBUTES = b"\x1b[c"
POSITION = b"\x1b[6n"
FAR_CORNER = b"\x1b[32767;32767H"  # the cursor as far as it goes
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


class ProgramLooks:
    """Looks at a running program from outside: the bytes it has read, its
    main thread's state, and the bytes that wait for it in its terminal."""

    def __init__(self, pid, tty):
        """tty: the program's terminal, or None for a program without one."""
        self.pid = pid
        self.fd = None if tty is None else os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)

    def close(self):
        if self.fd is not None:
            os.close(self.fd)

    @staticmethod
    def _field(path, name):
        """The number after "name:" in the /proc file `path`."""
        with open(path) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        raise OSError(f"no {name}")

    def read_bytes(self):
        """Its rchar; raises OSError once it has ended."""
        return self._field(f"/proc/{self.pid}/io", "rchar")

    def state(self):
        with open(f"/proc/{self.pid}/task/{self.pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def unread(self):
        if self.fd is None:
            return 0
        return struct.unpack("i", fcntl.ioctl(self.fd, termios.FIONREAD, b"\0" * 4))[0]

    def syscall(self):
        """The main thread's system call as /proc shows it: its number and
        arguments (ints), [] while it runs or is not in one."""
        with open(f"/proc/{self.pid}/task/{self.pid}/syscall") as f:
            fields = f.read().split()
        if not fields or fields[0] in ("running", "-1"):
            return []
        return [int(x, 0) for x in fields]

    def waits_for_input(self):
        """Whether the main thread is blocked in a wait that only input (or a
        signal) ends: poll or ppoll with no timeout, or a read of its
        standard input. None where the system call numbers are not known
        here; raises OSError once the program has ended."""
        numbers = WAITS_FOR_INPUT.get(os.uname().machine)
        if numbers is None:
            return None
        call = self.syscall()
        if len(call) < 4:
            return False
        poll, ppoll, read = numbers
        if call[0] == poll:  # poll(fds, n, timeout): an int timeout of -1
            return call[3] & 0xFFFFFFFF == 0xFFFFFFFF
        if call[0] == ppoll:  # ppoll(fds, n, timespec, mask): no timespec
            return call[3] == 0
        return call[0] == read and call[1] == 0

    def voluntary_switches(self):
        """How often the main thread has gone to sleep of its own accord."""
        return self._field(f"/proc/{self.pid}/task/{self.pid}/status", "voluntary_ctxt_switches")

    def polls_with_all_read(self, before):
        """(asleep in poll or ppoll, whatever its timeout, with more than
        `before` read and nothing left in its terminal; (rchar, its
        voluntary switches)). Raises OSError once the program has ended."""
        r, state, slept = self.read_bytes(), self.state(), self.voluntary_switches()
        if state in "ZX":
            raise OSError("ended")
        numbers = WAITS_FOR_INPUT.get(os.uname().machine)
        try:
            call = self.syscall()
        except PermissionError:
            call = None
        polls = numbers is None or call is None or (call != [] and call[0] in numbers[:2])
        return r > before and state == "S" and polls and self.unread() == 0, (r, slept)

    def waits_with_all_read(self, before, stopped_too=False):
        """(waiting for input with more than `before` read and nothing left
        in its terminal, or stopped with stopped_too; rchar). Where the
        wait cannot be seen, asleep stands in for waiting.
        Raises OSError once the program has ended."""
        r, state = self.read_bytes(), self.state()
        if state in "ZX":
            raise OSError("ended")
        if stopped_too and state == "T":
            waits = True
        else:
            waits = state == "S" and self.waits_for_input() is not False
        return r > before and waits and self.unread() == 0, r


# The system call numbers of poll, ppoll and read, by machine (poll is none
# on arm64, which has only ppoll).
WAITS_FOR_INPUT = {"x86_64": (7, 271, 0), "aarch64": (None, 73, 63)}


def wait_idle(pid, tty, seconds=10.0, before=-1, between=None, stopped_too=False):
    """True once the program `pid` waits for input with all it was sent
    read: it has read more than `before` bytes (its rchar), no byte waits
    for it in its terminal `tty` (None: it has none), and two looks 0.1 s
    apart find its main thread blocked in a wait with no deadline (poll or
    ppoll with no timeout, or a read of its standard input: see
    waits_for_input) with nothing read in between. The game waits so only
    once it has taken every key from its keyboard buffer and has nothing
    due (no tone waiting for room, no delay, no Esc waiting to see whether
    more follows), so keys typed next find the buffer empty and all the
    earlier ones handled and drawn. A program that never waits so (a
    deadline always ahead) is never idle here: wait for what it shows. False
    when the program ends or `seconds` pass first. between(seconds), when
    given, spends the time between two looks (reading the program's output);
    otherwise it is slept. With stopped_too a stopped program waits too."""
    try:
        looks = ProgramLooks(pid, tty)
    except OSError:
        return False  # the terminal has gone
    try:
        end = time.monotonic() + seconds
        last = None
        while time.monotonic() < end:
            try:
                quiet, r = looks.waits_with_all_read(before, stopped_too)
            except OSError:
                return False  # the program has ended
            if quiet and last == r:
                return True
            last = r if quiet else None
            (between or time.sleep)(0.1)
        return False
    finally:
        looks.close()


def wait_polling(pid, tty, seconds=10.0, before=-1):
    """For a program that never waits without a deadline, but whose key wait
    is a loop of polls (the game without a controlling terminal looks at the
    size every 250 ms): true once it has read more than `before` bytes, has
    nothing left to read, and has gone back to sleep in poll or ppoll at
    least twice between two looks with nothing read in between. That holds
    at a screen that waits for a key and draws nothing meanwhile (the menu,
    the staking loop); a race, whose delays poll too, is no such screen.
    False when the program ends or `seconds` pass first."""
    try:
        looks = ProgramLooks(pid, tty)
    except OSError:
        return False
    try:
        end = time.monotonic() + seconds
        first = None
        while time.monotonic() < end:
            try:
                quiet, (r, slept) = looks.polls_with_all_read(before)
            except OSError:
                return False
            if not quiet or (first is not None and first[0] != r):
                first = None
            elif first is None:
                first = (r, slept)
            elif slept >= first[1] + 2:
                return True
            time.sleep(0.05)
        return False
    finally:
        looks.close()


class PtyProgram:
    """A program on a pseudo-terminal of its own (size rows x columns), its
    controlling terminal unless controlling=False (a session of its own and
    no terminal that could send it a signal). env is added to the
    environment after TERM=xterm-256color and LC_ALL=C.UTF-8 (None removes a
    variable); stderr is a file descriptor for the program's standard error
    (the terminal by default); in_child runs in the child just before the
    exec. A subclass reads the output with read_chunk in its pump."""

    def __init__(self, argv, env=None, size=(25, 80), stderr=None, controlling=True,
                 in_child=None):
        e = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
        for k, v in (env or {}).items():
            if v is None:
                e.pop(k, None)
            else:
                e[k] = v
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", size[0], size[1], 0, 0))
        self.tty = os.ttyname(slave)
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.close(master)
                os.setsid()
                if controlling:
                    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                if stderr is not None:
                    os.dup2(stderr, 2)
                os.close(slave)
                if in_child:
                    in_child()
                os.execve(argv[0], argv, e)
            finally:
                os._exit(127)
        os.close(slave)
        self.fd = master
        self.status = None
        self.eof = False

    def read_chunk(self, seconds):
        """Waits up to `seconds` for output: (its arrival in monotonic ns, the
        bytes), b"" when none came; at the end of the output eof is set."""
        r, _, _ = select.select([self.fd], [], [], max(seconds, 0))
        now = time.monotonic_ns()
        if not r:
            return now, b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.eof = True
        return now, data

    def pump(self, seconds):
        """Reads for up to `seconds`; True when something came."""
        return bool(self.read_chunk(seconds)[1])

    def write(self, data):
        """Types `data`; returns when, in monotonic ns."""
        t = time.monotonic_ns()
        os.write(self.fd, data)
        return t

    def program_pid(self):
        """The program's process: the one started, or its only child where
        in_child forked and waits for it."""
        pid = self.pid
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                children = f.read().split()
        except OSError:
            return pid
        return int(children[0]) if len(children) == 1 else pid

    def read_bytes(self):
        """The bytes the program has read so far (its rchar); -1 once ended."""
        try:
            looks = ProgramLooks(self.program_pid(), self.tty)
        except OSError:
            return -1
        try:
            return looks.read_bytes()
        except OSError:
            return -1
        finally:
            looks.close()

    def _read_for(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and not self.eof:
            self.pump(max(0.0, end - time.monotonic()))

    def settle(self, seconds=10, before=-1, stopped_too=False):
        """Reads the output until the program waits with all it was sent
        read (more than `before` bytes; see wait_idle); False if it ends or
        `seconds` pass first."""
        return wait_idle(self.program_pid(), self.tty, seconds, before, self._read_for, stopped_too)

    def type(self, data, seconds=10):
        """Types `data`, then settles: true once the program has read it and
        waits again."""
        before = self.read_bytes()
        self.write(data)
        return self.settle(seconds, before)

    def _reap(self, seconds):
        """Notes the exit status once the program has ended, looking for up
        to `seconds` (at least once)."""
        end = time.monotonic() + seconds
        while self.status is None:
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(st)
                return
            if time.monotonic() >= end:
                return
            time.sleep(0.01)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        """The end of a with block: a program still running is killed."""
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)

    def poll(self):
        """The exit status once the program has ended, else None."""
        self._reap(0)
        return self.status

    def finish(self, seconds=5):
        """Reads until the program ends (SIGKILL after `seconds`) and all its
        output is in; its exit status."""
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


class Game(PtyProgram):
    def __init__(self, program, kitty, env=None, answer_delay=0.0, count_left=False,
                 size=(25, 80), resizes=False, eight_bit=False, sound_file=None, silent=False,
                 args=None, in_child=None, screen=None):
        """answer_delay: seconds the terminal takes to answer a query (a slow
        line); count_left: the game runs as a child of a process that, once
        the game has ended, writes "ENDED", then reads the terminal's input
        up to MARK and writes "LEFT <n>": the bytes the game left unread,
        which a shell would take next (see left_for_the_shell); in_child: as
        PtyProgram's, where count_left is not given; screen: the terminal's
        own rows and columns, where the kernel's size says otherwise (0 x 0):
        a cursor moved as far as it goes is reported there."""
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
        self.screen = screen or size

        def count_left_child():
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

        e = dict({"ESCDELAY": None}, **(env or {}))
        argv = [program, "--terminal", "--no-sound"]
        if args is not None:  # another program, or other arguments
            argv = [program, *args]
        elif sound_file:
            e.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=sound_file)
            argv = [program, "--terminal"]
        super().__init__(argv, e, size, in_child=count_left_child if count_left else in_child)
        self.modes_before = termios.tcgetattr(self.fd)  # the pair shares its modes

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
                if line.endswith(FAR_CORNER):
                    self.answer(b"\x1b[%d;%dR" % self.screen)
                else:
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
        _, data = self.read_chunk(seconds)
        sent = self._send_due()
        if self.eof:
            self._reap(1)
            return False
        if not data:
            return sent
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

    def esc_latency(self, esc):
        """From the betting prompt: Esc, and the time until the game answers
        (None when it never waits for the key or never answers)."""
        if not self.settle():
            return None
        mark = len(self.out)
        t0 = time.monotonic()
        self.write(esc)
        while len(self.out) == mark:
            if not self.pump(2):
                return None
        return time.monotonic() - t0


failures = 0


def check(ok, what):
    global failures
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures += 1


def esc_then_9(g, esc, what, esc_name):
    """In a round: Esc (the bytes `esc`) answers and ends the game, then 9
    at the menu ends the program with status 0."""
    mark = len(g.out)
    check(g.esc_latency(esc) is not None, f"{what}: {esc_name} answers")
    check(g.wait_for(MENU, 5, mark), f"{what}: ... and ends the game: the menu is back")
    check(g.settle(), f"{what}: the menu waits for a key")
    g.write(b"9")
    status = g.finish()
    check(status == 0, f"{what}: 9 ends the game with status 0 (got {status})")


def run_check(program):
    # A terminal with the protocol: asked, pushed, its keys, popped at the end.
    g = Game(program, kitty=True)
    check(g.wait_for(MENU), "protocol: the menu shows")
    check(g.wait_for(QUERY, 2), "protocol: the game asks for the keyboard protocol")
    check(g.wait_for(PUSH, 2), "protocol: flag 1 pushed once the terminal answered")
    # The menu drops keys typed before it waits: 1 once it does.
    check(g.settle(), "protocol: the menu waits for a key")
    mark = len(g.out)
    g.write(b"1")
    check(g.wait_for(PROMPT, 10, mark), "protocol: 1 starts a game")
    check(g.settle(), "protocol: the round waits for a key")
    # Alt+A and Ctrl+Alt+A in the protocol's form: refused or dropped, the
    # round goes on; then A in its form with Shift, plain text, stakes.
    check(g.type(b"\x1b[97;3u\x1b[97;7u"), "protocol: the game reads Alt+A and Ctrl+Alt+A")
    check(g.out.find(STAKED, mark) < 0, "protocol: Alt+A stakes nothing and ends nothing")
    # Ctrl+C in the protocol's form: an ordinary refused key
    check(g.type(b"\x1b[99;5u"), "protocol: the game reads Ctrl+C")
    g.write(b"a")
    check(g.wait_for(STAKED, 5, mark), "protocol: a stakes on pair A")
    esc_then_9(g, b"\x1b[27u", "protocol", "Esc in the protocol's form")
    push = g.out.find(PUSH)
    pop = g.out.rfind(POP)
    leave = g.out.rfind(LEAVE_ALT)
    check(push >= 0 and pop > push and (leave < 0 or pop < leave),
          "protocol: the flags are popped before the main screen is back")

    # A signal: the handler pops the flags too. Before that a stop and a
    # continue: popped for the shell, pushed again for the game.
    g = Game(program, kitty=True)
    check(g.wait_for(PUSH, 10), "protocol, signal: flag 1 pushed")
    check(g.settle(), "protocol, signal: the menu waits for a key")
    mark = len(g.out)
    os.kill(g.pid, signal.SIGTSTP)
    check(g.wait_for(POP, 5, mark), "protocol, stop: the flags are popped for the shell")
    check(g.settle(stopped_too=True), "protocol, stop: the game is stopped with all read")
    mark = len(g.out)
    os.kill(g.pid, signal.SIGCONT)
    check(g.wait_for(PUSH, 5, mark), "protocol, continue: flag 1 pushed again")
    check(g.settle(), "protocol, continue: the menu waits for a key")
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
        check(g.settle(), f"protocol, {name}: the menu waits for a key")
        for _ in range(3):
            mark = len(g.out)
            os.kill(g.pid, sig)
            if sig == signal.SIGSTOP:
                check(g.wait_stopped(5), f"protocol, {name}: the game stops")
            else:
                check(g.wait_for(POP, 5, mark), f"protocol, {name}: the flags are popped for the shell")
            os.kill(g.pid, signal.SIGCONT)
            check(g.wait_for(PUSH, 5, mark), f"protocol, {name}: flag 1 pushed again after the continue")
            check(g.settle(), f"protocol, {name}: the menu waits again after the continue")
        g.write(b"9")
        status = g.finish()
        pushes, pops = g.out.count(PUSH), g.out.count(POP)
        check(status == 0 and pushes >= 2 and pushes == pops,
              f"protocol, three {name}/SIGCONT pairs then 9: {pushes} pushes, {pops} pops, "
              f"status {status}")

    # A slow line: the terminal answers the start-up queries 0.9 s late (the
    # start-up round gives up on them after 0.5 s), and 9 comes as soon as
    # the menu waits. The game waits for the answers before it ends, so none
    # is left for the shell. 9 is typed again every 0.1 s (in case it came
    # before the menu took keys), but only while an answer is still to come:
    # such a 9 reaches the game before that answer, which the game waits for,
    # where one typed after the last answer may find the terminal given back.
    g = Game(program, kitty=True, answer_delay=0.9, count_left=True)
    check(g.wait_for(MENU), "slow answers: the menu shows")
    g.quiet(0.1)
    due = len(g.due)
    end = time.monotonic() + 10
    while time.monotonic() < end:
        if g.due:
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
        check(g.settle(), f"notice, Ctrl+C after {before} keys: the game waits behind the notice")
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
    check(g.settle(), "small window: the menu waits for a key")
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
    check(g.settle(), "eight colours: the menu waits for a key")
    mark = len(g.out)
    g.write(b"1")
    check(g.wait_for(PROMPT, 10, mark), "eight colours: 1 starts a game")
    check(g.out.find(CLEAR, mark) >= 0, "eight colours: the betting screen is a whole repaint")
    check(g.settle(), "eight colours: the round waits for a key")
    g.write(b"\x1b")
    check(g.wait_for(MENU, 5, mark), "eight colours: Esc leads back to the menu")
    check(g.settle(), "eight colours: the menu waits for a key again")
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
            check(g.settle(), "8-bit: the menu waits for a key")
            mark = len(g.out)
            g.write(b"1")
            check(g.wait_for(PROMPT, 10, mark), "8-bit: 1 starts a game")
            # The key once the opening tones have played, so that a beep
            # stands alone; Esc once it has played out.
            check(recorded_sound.wait(raw, "openings", 1, 10), "8-bit: the opening tones played")
            if key:
                check(g.type(key), f"8-bit: the game reads {key!r}")
                check(recorded_sound.wait(raw, "beeps", 1, 5), f"8-bit: {key!r} beeps")
            check(g.out.find(STAKED, mark) < 0, f"8-bit: {key!r} stakes nothing")
            g.write(b"\x1b")
            check(g.wait_for(MENU, 5, mark), "8-bit: Esc leads back to the menu")
            check(g.settle(), "8-bit: the menu waits for a key again")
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
    check(g.settle(), "no protocol: the menu waits for a key")
    check(g.out.find(PUSH) < 0, "no protocol: nothing pushed")
    g.write(b"1")
    check(g.wait_for(PROMPT, 10), "no protocol: 1 starts a game")
    esc_then_9(g, b"\x1b", "no protocol", "a lone Esc")
    check(g.out.find(POP) < 0, "no protocol: nothing popped")

    # The user's ESCDELAY holds: with 1000 ms, Esc and a letter 0.3 s later
    # are Alt with the letter (refused, the round goes on).
    g = Game(program, kitty=False, env={"ESCDELAY": "1000"})
    check(g.wait_for(MENU), "ESCDELAY=1000: the menu shows")
    check(g.settle(), "ESCDELAY=1000: the menu waits for a key")
    g.write(b"1")
    check(g.wait_for(PROMPT, 10), "ESCDELAY=1000: 1 starts a game")
    check(g.settle(), "ESCDELAY=1000: the round waits for a key")
    mark = len(g.out)
    g.write(b"\x1b")
    time.sleep(0.3)  # as a person types: the a 0.3 s after the Esc
    check(g.type(b"a"), "ESCDELAY=1000: the game reads the a")
    check(g.out.find(MENU, mark) < 0 and g.out.find(STAKED, mark) < 0,
          "ESCDELAY=1000: Esc, then a 0.3 s later, is Alt+A: nothing staked, nothing ended")
    g.write(b"\x1b")
    check(g.wait_for(MENU, 5, mark), "ESCDELAY=1000: a lone Esc still ends the round")
    check(g.settle(), "ESCDELAY=1000: the menu waits for a key again")
    g.write(b"9")
    check(g.finish() == 0, "ESCDELAY=1000: 9 ends with status 0")
    return failures


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("check", "idle", "polling"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    if sys.argv[1] in ("idle", "polling"):
        args = sys.argv[2:] + [None] * 4
        tty_path = None if args[1] == "-" else args[1]
        wait = wait_idle if sys.argv[1] == "idle" else wait_polling
        ok = wait(int(args[0]), tty_path, float(args[2] or 10), int(args[3] or -1))
        sys.exit(0 if ok else 1)
    program = os.path.abspath(sys.argv[2])
    sys.exit(1 if run_check(program) else 0)
