#!/usr/bin/env bash
# Any size the kernel reports, through a pseudo-terminal of the tests' own
# (tests/tools/pty_terminal.py): 32768 and 40000 columns or rows at the menu
# and in the middle of a race, set as `stty cols` does, leave the game
# playing, and once the window is 80x25 again the screen is back and 9 ends
# with status 0; a start at 32768 rows plays. A terminal of unknown size
# (0 x 0) plays at LINES x COLUMNS where they are set, else at the size the
# terminal answers when asked, else at 80 x 25, and never holds behind the
# size notice for want of a size.
set -u
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed" >&2; exit 1; }
exec python3 - "$1" "$(dirname "$0")/../tools" <<'PY'
import fcntl, os, signal, struct, sys, termios
sys.path.insert(0, sys.argv[2])
from pty_terminal import Game, MENU, NOTICE, PROMPT, STAKED, check, esc_then_9
import pty_terminal

program = os.path.abspath(sys.argv[1])
RACE = "KAPITAAL".encode()


def set_size(g, rows, cols):
    """As stty rows/cols does: the kernel's size, and SIGWINCH to the game."""
    fcntl.ioctl(g.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


def alive_after(g, what):
    """The game still runs (and has read all it was sent) after a resize."""
    settled = g.settle(10)
    check(settled and g.poll() is None, f"{what}: the game still runs (status {g.poll()})")
    return settled


def back_to_normal(g, what, text):
    mark = len(g.out)
    set_size(g, 25, 80)
    check(g.wait_for(text, 10, mark), f"{what}, 80x25 again: the screen is drawn again")


# At the menu: huge widths and heights, one after the other, then 1 still
# starts a round there.
for rows, cols in ((25, 32768), (25, 40000), (32768, 80), (40000, 40000), (65535, 65535)):
    what = f"menu at {rows} x {cols}"
    g = Game(program, kitty=False)
    check(g.wait_for(MENU), f"{what}: the menu shows at first")
    g.settle()
    mark = len(g.out)
    set_size(g, rows, cols)
    check(g.wait_for(MENU, 10, mark), f"{what}: the menu is drawn at that size")
    alive_after(g, what)
    back_to_normal(g, what, MENU)
    g.settle()
    mark = len(g.out)
    g.write(b"1")
    check(g.wait_for(PROMPT, 10, mark), f"{what}, 80x25 again: 1 starts a game")
    esc_then_9(g, b"\x1b", what, "Esc")

# In the middle of a race (it starts with Space, staked on pair A): 40000
# columns, then 32768 rows, then 80x25; the race runs to its end and the
# next round asks for stakes.
g = Game(program, kitty=False)
check(g.wait_for(MENU), "race: the menu shows")
g.settle()
g.write(b"1")
check(g.wait_for(PROMPT, 10), "race: 1 starts a game")
g.settle()
g.write(b"a")
check(g.wait_for(STAKED, 5), "race: a stakes on pair A")
g.settle()
started = len(g.out)
g.write(b" ")
for rows, cols in ((25, 40000), (32768, 80)):
    mark = len(g.out)
    set_size(g, rows, cols)
    check(g.wait_for(RACE, 10, mark), f"race at {rows} x {cols}: the race screen is drawn")
    check(g.poll() is None, f"race at {rows} x {cols}: the game still runs")
back_to_normal(g, "race", RACE)
check(g.wait_for(PROMPT, 60, started), "race: it runs to its end, the next round asks for stakes")
esc_then_9(g, b"\x1b", "race, the next round", "Esc")

# Started at 32768 rows (and at 40000 columns): the menu, 9 ends with 0.
for size in ((32768, 80), (25, 40000)):
    g = Game(program, kitty=False, size=size)
    check(g.wait_for(MENU), f"start at {size[0]} x {size[1]}: the menu shows")
    g.settle()
    g.write(b"9")
    status = g.finish()
    check(status == 0, f"start at {size[0]} x {size[1]}: 9 ends with status 0 (got {status})")

# Unknown size (0 x 0): LINES and COLUMNS where set (80 x 25 plays; 80 x 24
# is one row short: the notice names it), else what the terminal answers
# (its own size: 30 x 100 plays, 24 x 80 is named), else 80 x 25.
cases = (
    ({"LINES": "25", "COLUMNS": "80"}, None, False, MENU, None),
    ({"LINES": "24", "COLUMNS": "80"}, None, False, NOTICE, b"nu 80 x 24"),
    ({"LINES": None, "COLUMNS": None}, (30, 100), False, MENU, None),
    ({"LINES": None, "COLUMNS": None}, (24, 80), False, NOTICE, b"nu 80 x 24"),
    ({"LINES": "24", "COLUMNS": None}, (30, 100), False, NOTICE, b"nu 100 x 24"),
    ({"LINES": None, "COLUMNS": None}, None, True, MENU, None),
)
for env, screen, silent, shows, named in cases:
    what = (f"0 x 0, LINES={env['LINES']} COLUMNS={env['COLUMNS']}, "
            + ("a terminal that answers nothing" if silent else f"the terminal {screen}"))
    g = Game(program, kitty=False, size=(0, 0), env=env, screen=screen, silent=silent)
    check(g.wait_for(shows), f"{what}: shows {shows.decode()}")
    if named:
        check(g.out.find(named) >= 0, f"{what}: the notice names {named.decode()}")
        g.settle()
        g.write(b"\x03")
        status = g.finish()
        check(status == 130, f"{what}: Ctrl+C ends with 130 (got {status})")
        continue
    check(g.out.find(NOTICE) < 0, f"{what}: no size notice")
    g.settle()
    g.write(b"9")
    status = g.finish()
    check(status == 0, f"{what}: 9 ends with status 0 (got {status})")

sys.exit(1 if pty_terminal.failures else 0)
PY
