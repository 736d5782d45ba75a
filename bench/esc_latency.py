#!/usr/bin/env python3
"""Esc latency through a pseudo-terminal, with and without the kitty keyboard
protocol: from the betting prompt, Esc written to the terminal until the game
answers, N rounds each (default 20). The terminal is tests/tools/pty_terminal.py's.

Usage: esc_latency.py PROGRAM [N]
Prints the figures and a "goal ...: met" or "MISSED" line per case; exits
non-zero only when the session breaks."""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from pty_terminal import MENU, PROMPT, Game  # noqa: E402


def latencies(program, kitty, esc, rounds, env=None):
    g = Game(program, kitty=kitty, env=env)
    if not g.wait_for(MENU):
        raise SystemExit("the menu never showed")
    out = []
    for _ in range(rounds):
        # The menu drops keys typed before it waits for one.
        if not g.settle():
            raise SystemExit("the menu never waited for a key")
        mark = len(g.out)
        g.write(b"1")
        if not g.wait_for(PROMPT, 10, mark):
            raise SystemExit("the betting prompt never showed")
        t = g.esc_latency(esc)
        if t is None:
            raise SystemExit("Esc gave no answer")
        out.append(t * 1000)
        if not g.wait_for(MENU, 10, mark):
            raise SystemExit("Esc did not lead back to the menu")
    if not g.settle():
        raise SystemExit("the menu never waited for a key")
    g.write(b"9")
    g.finish()
    return out


def main(program, rounds):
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
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 20))
