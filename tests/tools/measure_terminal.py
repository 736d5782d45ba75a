#!/usr/bin/env python3
"""Figures for the terminal front end, measured on a pseudo-terminal:
bytes sent for the first screen (title and menu), CPU used while the menu
waits, and the time from a key written to the terminal to its effect on the
screen. Usage: measure_terminal.py PROGRAM [TERM]"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

prog = sys.argv[1]
term = sys.argv[2] if len(sys.argv) > 2 else "xterm-256color"

pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = term
    os.execv(prog, [prog])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))


def read_until_quiet(quiet_s, limit_s=10.0):
    """Everything the program writes until it has been silent for quiet_s."""
    out = b""
    stamps = []
    end = time.monotonic() + limit_s
    last = time.monotonic()
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], 0.005)
        now = time.monotonic()
        if r:
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            out += chunk
            stamps.append(now)
            last = now
        elif out and now - last >= quiet_s:
            break
    return out, stamps


def cpu_ticks():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


first, _ = read_until_quiet(0.5)
assert b"Kies een mogelijkheid" in first, "menu not seen"
print(f"first screen (title and menu): {len(first)} bytes")

def cpu_ns():
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])  # time on a CPU, nanoseconds


hz = os.sysconf("SC_CLK_TCK")
t0, n0, w0 = cpu_ticks(), cpu_ns(), time.monotonic()
time.sleep(10)
t1, n1, w1 = cpu_ticks(), cpu_ns(), time.monotonic()
print(f"idle menu over {w1 - w0:.1f} s: utime+stime {(t1 - t0) / hz * 1000:.0f} ms, "
      f"on-CPU {(n1 - n0) / 1e6:.1f} ms ({(n1 - n0) / 1e9 / (w1 - w0) * 100:.2f} %)")


def key_latency(key, label, quiet_s=0.3):
    sent = time.monotonic()
    os.write(fd, key)
    out, stamps = read_until_quiet(quiet_s)
    if not stamps:
        print(f"{label}: no screen change")
        return out
    print(f"{label}: first byte after {(stamps[0] - sent) * 1000:.1f} ms, "
          f"screen complete after {(stamps[-1] - sent) * 1000:.1f} ms, {len(out)} bytes")
    return out


key_latency(b"2", "key 2 (first instructions page)")
key_latency(b"\x1b[6~", "Page Down (next page)")
key_latency(b"\x1b", "Esc (back to title and menu)")
key_latency(b"1", "key 1 (race screen)")
key_latency(b"a", "key A (a stake)")
key_latency(b"\x1b", "Esc (back to title and menu)")
os.write(fd, b"9")
try:
    read_until_quiet(0.3)
except OSError:
    pass  # the program has ended and closed the terminal
_, status = os.waitpid(pid, 0)
print(f"exit status after 9: {os.waitstatus_to_exitcode(status)}")
