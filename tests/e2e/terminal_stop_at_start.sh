#!/usr/bin/env bash
# A stop asked for while the game waits at its first start for the window to
# grow (an 80x24 terminal that ignores the request, through the tests' own
# pseudo-terminal, tests/tools/pty_terminal.py) stops the program; continued,
# it shows the size notice and Ctrl+C ends it with 130. The game runs as a
# shell runs a job: a process group of its own in the terminal's foreground,
# whose parent waits for it, so that a stop can stop it.
set -u
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed" >&2; exit 1; }
exec python3 - "$1" "$(dirname "$0")/../tools" <<'PY'
import os, signal, sys, time
sys.path.insert(0, sys.argv[2])
from pty_terminal import Game, NOTICE, RESIZE, check
import pty_terminal

program = os.path.abspath(sys.argv[1])


def as_job():
    """In the child, before the exec: as a shell runs a job. The game goes
    into a process group of its own that has the terminal; this process
    waits for it and ends with its status."""
    game = os.fork()
    if game == 0:
        os.setpgid(0, 0)
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        return
    while True:
        _, st = os.waitpid(game, 0)
        if os.WIFEXITED(st) or os.WIFSIGNALED(st):
            os._exit(os.waitstatus_to_exitcode(st) & 0xFF)


def state(g):
    """The game's process state (T: stopped)."""
    try:
        with open(f"/proc/{g.program_pid()}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return "gone"


def wait_state(g, want, seconds):
    end = time.monotonic() + seconds
    while state(g) != want and time.monotonic() < end:
        g.pump(0.01)
    return state(g) == want


g = Game(program, kitty=False, size=(24, 80), in_child=as_job)
# The moment the request to grow is out, the game waits a moment for the
# window to take it: SIGTSTP then.
end = time.monotonic() + 10
while not RESIZE.search(g.out) and time.monotonic() < end:
    g.pump(0.01)
asked = bool(RESIZE.search(g.out))
check(asked, "80x24: the game asks the window to grow")
os.kill(g.program_pid(), signal.SIGTSTP)
check(wait_state(g, "T", 10), f"SIGTSTP during the size request: the game stops (state {state(g)})")
mark = len(g.out)
os.kill(g.program_pid(), signal.SIGCONT)
check(g.wait_for(NOTICE, 10, mark), "continued: the size notice shows")
check(g.settle(), "continued: the game waits behind the notice")
g.write(b"\x03")
status = g.finish()
check(status == 130, f"Ctrl+C behind the notice ends with 130 (got {status})")
sys.exit(1 if pty_terminal.failures else 0)
PY
