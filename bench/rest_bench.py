#!/usr/bin/env python3
"""What the program costs while nothing happens, and how soon a beep sounds.

  wake-ups  wake-ups a second (context switches of all threads) and CPU
            (schedstat of all threads) while the game waits: at the menu, in
            the staking loop and behind the size notice, in a terminal
            (pseudo-terminal) and in a window (Xvfb); a shell's blocking key
            wait (bash's read) beside it as the peer
  server    a PulseAudio server (null sink, private socket, started here):
            its CPU and wake-ups with no client and with the game silent at
            its menu
  beep      key to beep, recorded from the null sink's monitor: refused keys
            at the menu, spaced so that the device has rested before each
            (after 0.3 s of silence) and spaced so that it has not
  window    resident memory and threads of the window at its menu
  exec      exec to the full title screen, against a shell's prompt (dash)
  pipewire  (only when asked for, --only pipewire) the beep as above on a
            private PipeWire server through its PulseAudio layer

Usage: rest_bench.py PROGRAM [--smoke] [--json FILE] [--game-env NAME=VALUE ...]
A part whose tool is missing (Xvfb, pulseaudio, parec) says so and is
skipped. Exits non-zero only when something is broken.
"""

import argparse
import array
import fcntl
import json
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
import pty_terminal  # noqa: E402
from private_pulse import Broken, Pulse  # noqa: E402

MENU = "Kies een mogelijkheid".encode()
PROMPT = "Geef Uw inzet".encode()
RATE = 48000


def threads(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except OSError:
        return []


def counters(pid):
    """(CPU ns, wake-ups) summed over the threads of pid."""
    cpu = wakes = 0
    for tid in threads(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                cpu += int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        wakes += int(line.split()[1])
        except OSError:
            pass
    return cpu, wakes


def idle_cost(pid, seconds):
    """CPU (% of a core) and wake-ups a second of pid over `seconds`."""
    c0, w0 = counters(pid)
    t0 = time.monotonic()
    time.sleep(seconds)
    c1, w1 = counters(pid)
    span = time.monotonic() - t0
    return {"cpu_percent": round((c1 - c0) / span / 1e7, 4), "wakeups_per_s": round((w1 - w0) / span, 2)}


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def show(label, cost):
    print(f"  {label:<44} {cost['cpu_percent']:7.3f} % of a core  {cost['wakeups_per_s']:8.2f} wake-ups/s")


# ---- the terminal ----------------------------------------------------------------


def game_pid(game):
    return game.pid


def resize(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


def terminal_costs(program, seconds, results):
    print("terminal (pseudo-terminal 80 x 25, no sound device)")
    with pty_terminal.Game(program, kitty=False) as game:
        if not game.wait_for(MENU):
            raise Broken("the menu never showed in the terminal")
        # Each cost once the game waits for a key with everything drawn.
        if not game.settle():
            raise Broken("the menu never waited for a key")
        results["terminal_menu"] = idle_cost(game.pid, seconds)
        show("menu", results["terminal_menu"])
        mark = len(game.out)
        game.write(b"1")
        if not game.wait_for(PROMPT, start=mark) or not game.settle():
            raise Broken("the staking loop never showed")
        results["terminal_staking"] = idle_cost(game.pid, seconds)
        show("staking loop", results["terminal_staking"])
        mark = len(game.out)
        resize(game.fd, 20, 70)
        # The notice names the size it needs.
        if not game.wait_for(b"80", start=mark) or not game.settle():
            raise Broken("the size notice never showed")
        results["terminal_notice"] = idle_cost(game.pid, seconds)
        show("behind the size notice", results["terminal_notice"])
        # Esc once the staking loop is drawn again and waits (behind the
        # notice it would be dropped).
        mark = len(game.out)
        resize(game.fd, 25, 80)
        if not game.wait_for(PROMPT, start=mark) or not game.settle():
            raise Broken("the staking loop did not come back after the notice")
        mark = len(game.out)
        game.write(b"\x1b")
        if not game.wait_for(MENU, start=mark) or not game.settle():
            raise Broken("Esc did not lead back to the menu")
        game.write(b"9")
        if game.finish() != 0:
            raise Broken("the game did not end with status 0")
    with pty_terminal.Game("/bin/bash", kitty=False, args=("--norc", "-c", "echo READY; read -rsn1")) as peer:
        if not peer.wait_for(b"READY") or not peer.settle():
            raise Broken("bash never started")
        results["peer_bash_read"] = idle_cost(peer.pid, seconds)
        show("peer: bash's read -n1 in the same terminal", results["peer_bash_read"])
        peer.write(b"x")
        peer.finish()


# ---- exec to the title --------------------------------------------------------


def exec_times(program, rounds, results):
    print(f"exec to the full screen (median of {rounds})")

    def one(cmd, ready, env=None):
        t0 = time.monotonic()
        game = pty_terminal.Game(cmd[0], kitty=False, args=cmd[1:], env=env)
        try:
            if not game.wait_for(ready):
                raise Broken(f"{cmd[0]} never showed {ready!r}")
            # The screen is whole once the output stops.
            last = time.monotonic()
            while game.pump(0.05):
                last = time.monotonic()
            return (last - t0) * 1000
        finally:
            os.kill(game.pid, signal.SIGKILL)
            game._reap(2)
            os.close(game.fd)

    ours = [one([program, "--terminal", "--no-sound"], MENU) for _ in range(rounds)]
    dash = [one(["/bin/sh", "-i"], b"READY", env={"PS1": "READY$ ", "ENV": ""}) for _ in range(rounds)]
    results["exec_title_ms"] = round(statistics.median(ours), 2)
    results["exec_peer_dash_prompt_ms"] = round(statistics.median(dash), 2)
    print(f"  glimbortuvaks --terminal: title and menu     {results['exec_title_ms']:7.2f} ms")
    print(f"  peer: sh -i, its prompt                      {results['exec_peer_dash_prompt_ms']:7.2f} ms")


# ---- the window -----------------------------------------------------------------


def start_x(work):
    """Xvfb on the first free display, which it picks and names itself
    (-displayfd), with openbox where there is one: the environment to reach
    it by and the processes to end, or None where no server starts."""
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        return None, []
    r, w = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                          "-nolisten", "tcp"], pass_fds=(w,),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    end = time.monotonic() + 5
    while not number.endswith(b"\n") and time.monotonic() < end:
        if not select.select([r], [], [], 0.1)[0]:
            continue
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    if not number.strip().isdigit():
        x.kill()
        return None, []
    env = dict(os.environ, DISPLAY=f":{int(number)}")
    for _ in range(50):
        if x.poll() is not None:
            break
        if subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                          capture_output=True).returncode == 0:
            procs = [x]
            if shutil.which("openbox"):
                procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                time.sleep(0.5)
            return env, procs
        time.sleep(0.1)
    x.kill()
    return None, []


def window_costs(program, seconds, results, work):
    print("window (Xvfb, no GPU, no sound device)")
    env, procs = start_x(work)
    if env is None:
        print("  skipped: Xvfb or xdotool missing, or no X server started")
        return
    game = None
    try:
        game = subprocess.Popen([program, "--window", "--no-sound"], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "^Glimbortuvaks$"], env=env,
                               capture_output=True, text=True, timeout=15)
        win = found.stdout.split()[0] if found.stdout.split() else None
        if win is None:
            raise Broken("no window")
        # Each cost once the game waits for an event with everything drawn.
        if not pty_terminal.wait_idle(game.pid, None, 15):
            raise Broken("the window's menu never waited for a key")
        results["window_menu"] = idle_cost(game.pid, seconds)
        show("menu", results["window_menu"])
        results["window_rss_kb"] = status_field(game.pid, "VmRSS")
        results["window_hwm_kb"] = status_field(game.pid, "VmHWM")
        results["window_threads"] = len(threads(game.pid))
        before = pty_terminal.ProgramLooks(game.pid, None).read_bytes()
        subprocess.run(["xdotool", "key", "--window", win, "1"], env=env)
        if not pty_terminal.wait_idle(game.pid, None, 15, before):
            raise Broken("the window's staking loop never waited for a key")
        results["window_staking"] = idle_cost(game.pid, seconds)
        show("staking loop", results["window_staking"])
        if len(procs) > 1:  # a window manager to minimise to
            subprocess.run(["xdotool", "windowminimize", win], env=env)
            time.sleep(1.5)
            results["window_minimised"] = idle_cost(game.pid, seconds)
            show("minimised (the game held)", results["window_minimised"])
        print(f"  resident memory at the menu: {results['window_rss_kb'] / 1024:.1f} MB "
              f"(peak {results['window_hwm_kb'] / 1024:.1f} MB), {results['window_threads']} threads")
    finally:
        if game is not None:
            game.kill()
            game.wait()
        for p in procs:
            p.kill()
            p.wait()


# ---- the sound server -------------------------------------------------------------


class PipeWire:
    """A private PipeWire server (Debian 12's 0.3) with its session manager
    and its PulseAudio layer, under a D-Bus session of its own, with a null
    sink: the same face as Pulse."""

    def __init__(self, work, verbose=False):
        self.dir = os.path.join(work, "pipewire")
        runtime = os.path.join(self.dir, "rt")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=self.dir, SDL_AUDIODRIVER="pulseaudio",
                        PULSE_SERVER="unix:" + os.path.join(runtime, "pulse", "native"))
        self.env.pop("PULSE_RUNTIME_PATH", None)
        if verbose:
            self.env["PIPEWIRE_DEBUG"] = "4"
        # The session manager and the pulse layer once the server's socket is there.
        script = ('pipewire & while [ ! -S "$XDG_RUNTIME_DIR/pipewire-0" ]; do sleep 0.05; done; '
                  "wireplumber & pipewire-pulse & wait")
        self.log = open(os.path.join(self.dir, "log"), "w")
        self.proc = subprocess.Popen(["dbus-run-session", "--", "sh", "-c", script], env=self.env,
                                     stdout=self.log, stderr=self.log, start_new_session=True)
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0:
                break
            time.sleep(0.05)
        else:
            self.stop()
            raise Broken("the private PipeWire server did not start")
        subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=null"], env=self.env,
                       capture_output=True)
        for _ in range(100):
            sinks = subprocess.run(["pactl", "list", "short", "sinks"], env=self.env, capture_output=True)
            if b"null" in sinks.stdout:
                return
            time.sleep(0.05)
        self.stop()
        raise Broken("the private PipeWire server has no null sink")

    def stop(self):
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


def pipewire_tools():
    return pulse_tools() and all(shutil.which(t) for t in ("pipewire", "pipewire-pulse", "wireplumber",
                                                            "dbus-run-session"))


def pulse_tools():
    return all(shutil.which(t) for t in ("pulseaudio", "pactl", "parec"))


def server_costs(program, seconds, results, work):
    print("sound server (PulseAudio, null sink, private socket)")
    if not pulse_tools():
        print("  skipped: pulseaudio, pactl or parec missing (tools/install-deps.sh --bench)")
        return
    pulse = Pulse(work)
    try:
        time.sleep(1)
        results["server_no_client"] = idle_cost(pulse.proc.pid, seconds)
        show("no client", results["server_no_client"])
        with pty_terminal.Game(program, kitty=False, env=pulse.env, args=("--terminal",)) as game:
            if not game.wait_for(MENU):
                raise Broken("the menu never showed (with sound)")
            game.quiet(0.3)
            game.write(b"x")  # a refused key: one beep, then silence
            # The beep (0.11 s), the feed's 0.3 s of silence before it rests,
            # and the stream's close: SDL's thread ends once the server asks
            # again, which a null sink that has just woken from idle does
            # only after a while.
            results["server_beep_and_close"] = idle_cost(pulse.proc.pid, 3.0)
            show("the 3 s from a beep (its rest and close)", results["server_beep_and_close"])
            results["server_game_silent"] = idle_cost(pulse.proc.pid, seconds)
            show("the game silent at its menu, after a beep", results["server_game_silent"])
            results["game_silent_with_sound"] = idle_cost(game.pid, seconds)
            show("the game itself meanwhile", results["game_silent_with_sound"])
            game.write(b"9")
            game.finish()
    finally:
        pulse.stop()


class Recorder:
    """The null sink's monitor, each read stamped with CLOCK_MONOTONIC."""

    def __init__(self, env):
        self.proc = subprocess.Popen(["parec", "--raw", "--format=s16le", "--channels=1", f"--rate={RATE}",
                                      "--latency-msec=1", "-d", "null.monitor"], env=env,
                                     stdout=subprocess.PIPE, bufsize=0)
        self.onsets = []  # monotonic ns of each sound after 5 ms of silence
        self.quiet = RATE
        self.samples = 0

    def pump(self, seconds):
        end = time.monotonic() + seconds
        fd = self.proc.stdout.fileno()
        while True:
            left = end - time.monotonic()
            r, _, _ = select.select([fd], [], [], max(left, 0))
            if not r:
                if left <= 0:
                    return
                continue
            data = os.read(fd, 65536)
            t = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
            a = array.array("h")
            a.frombytes(data[: len(data) // 2 * 2])
            for i, v in enumerate(a):
                if abs(v) > 300:
                    if self.quiet >= RATE // 200:
                        self.onsets.append(t - (len(a) - i) * 1_000_000_000 // RATE)
                    self.quiet = 0
                else:
                    self.quiet += 1
            self.samples += len(a)

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def beep_latency(program, presses, results, work, args=("--terminal",), key_env=None, server=None):
    """server: Pulse (the default) or PipeWire; PipeWire's figures are kept
    under names of their own."""
    server = server or Pulse
    name = "" if server is Pulse else "pipewire_"
    print(f"beep latency{' (PipeWire)' if name else ''}: a refused key at the menu to its sound on the null "
          f"sink's monitor ({presses} each)")
    if not (pipewire_tools() if name else pulse_tools()):
        print("  skipped: " + ("pipewire, pipewire-pulse, wireplumber or dbus-run-session missing (Debian's "
                               "packages of those names and dbus; not installed by tools/install-deps.sh)"
                               if name else
                               "pulseaudio, pactl or parec missing (tools/install-deps.sh --bench)"))
        return
    pulse = server(work)
    rec = Recorder(pulse.env)
    try:
        rec.pump(1.0)
        env = dict(pulse.env, **(key_env or {}))
        with pty_terminal.Game(program, kitty=False, env=env, args=args) as game:
            if not game.wait_for(MENU):
                raise Broken("the menu never showed (with sound)")
            game.quiet(0.3)
            for label, gap in (("after a rest (0.8 s apart)", 0.8), ("device running (0.25 s apart)", 0.25)):
                lat = []
                for i in range(presses + 1):
                    rec.onsets.clear()
                    t = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
                    game.write(b"x")
                    rec.pump(gap)
                    game.pump(0)
                    game.out.clear()
                    game.scanned = 0
                    heard = [o for o in rec.onsets if o > t]
                    if i == 0:
                        continue  # the first one only brings the device to the state wanted
                    if not heard:
                        raise Broken("a beep was never heard on the monitor")
                    lat.append((heard[0] - t) / 1e6)
                key = name + ("beep_after_rest_ms" if gap > 0.5 else "beep_running_ms")
                results[key] = {"median": round(statistics.median(lat), 2), "min": round(min(lat), 2),
                                "max": round(max(lat), 2), "n": len(lat)}
                r = results[key]
                print(f"  {label:<34} median {r['median']:6.2f} ms  ({r['min']:.2f} to {r['max']:.2f})")
            game.write(b"9")
            game.finish()
    finally:
        rec.stop()
        pulse.stop()


def short_gaps(raw):
    """Runs of 40 to 480 zero samples (0.8 to 10 ms) between sound in a
    recording: dropouts, since the game's tones meet or lie further apart."""
    a = array.array("h")
    with open(raw, "rb") as f:
        a.frombytes(f.read())
    gaps = []
    quiet = 0
    sound = False
    for v in a:
        if v == 0:
            quiet += 1
        else:
            if sound and 40 < quiet < 480:
                gaps.append(quiet)
            quiet = 0
            sound = True
    return len(a), gaps


def soak(program, minutes, work, out_dir, buffer=None, label="soak", game_env=None):
    """Races and payouts for `minutes` on a PulseAudio null sink, recorded
    from its monitor; counts the server's underruns (its log, -vvvv), the
    feed's late buffers (GLIM_SOUND_STATS) and the recording's dropouts."""
    print(f"{label}: {minutes} minutes of rounds on a PulseAudio null sink" +
          (f", {buffer}-sample buffers" if buffer else ""))
    if not pulse_tools():
        print("  skipped: pulseaudio, pactl or parec missing")
        return {}
    pulse = Pulse(work, verbose=True)
    raw = os.path.join(out_dir, f"{label}-recording.raw")
    stats = os.path.join(out_dir, f"{label}-feed.txt")
    if os.path.exists(stats):
        os.unlink(stats)
    rec = subprocess.Popen(["parec", "--raw", "--format=s16le", "--channels=1", f"--rate={RATE}",
                            "--latency-msec=5", "-d", "null.monitor", raw], env=pulse.env)
    env = dict(pulse.env, GLIM_SOUND_STATS=stats, **(game_env or {}))
    if buffer:
        env["GLIM_SOUND_BUFFER"] = str(buffer)
    game = pty_terminal.Game(program, kitty=False, env=env, args=("--terminal",))
    rounds = games = 0
    try:
        if not game.wait_for(MENU):
            raise Broken("no menu")
        end = time.monotonic() + minutes * 60
        while time.monotonic() < end:
            mark = len(game.out)
            game.write(b"1")
            games += 1
            while time.monotonic() < end:
                if not game.wait_for(PROMPT, 20, start=mark):
                    break  # the game is over (its prompt's words may come apart)
                game.quiet(0.2)
                mark = len(game.out)
                game.write(b"a")
                game.quiet(0.2)
                mark = len(game.out)
                game.write(b" ")  # the race, then its payout
                rounds += 1
                end_round = time.monotonic() + 60
                while time.monotonic() < end_round:
                    game.pump(0.1)
                    if game.out.find(PROMPT, mark) >= 0 or game.out.find("Druk op een toets".encode(), mark) >= 0:
                        break
                if game.out.find("Druk op een toets".encode(), mark) >= 0:
                    break
                # Keep the buffer of output small: only what follows matters.
                del game.out[:mark]
                game.scanned = 0
                mark = 0
            game.quiet(0.3)
            mark = len(game.out)
            game.write(b"x")  # a key after the game's end, or a refused one
            # After a lost game the title and the menu come back, drawn over
            # the cells they share with the screen before, so their words
            # need not come whole: once the output rests, the menu is there.
            # At a stake prompt, Esc leaves it (at the menu it is refused).
            if not game.wait_for(MENU, 5, start=mark):
                game.write(b"\x1b")
                game.quiet(1.0)
            game.out.clear()
            game.scanned = 0
            game.quiet(0.3)
        game.write(b"9")
        game.finish()
    finally:
        if game.status is None:
            os.kill(game.pid, signal.SIGKILL)
        rec.terminate()
        rec.wait()
        pulse.stop()
    with open(os.path.join(pulse.dir, "log"), errors="replace") as f:
        log = f.read()
    lines = log.splitlines()
    underruns = sum(1 for line in lines if "nderrun on" in line)
    implicit = sum(1 for line in lines if "Implicit underrun" in line)
    streams = sum(1 for line in lines if "Created input" in line)
    samples, gaps = short_gaps(raw)
    feed = {}
    if os.path.exists(stats):
        with open(stats) as f:
            for item in f.read().split():
                k, _, v = item.partition("=")
                feed[k] = float(v)
    r = {"rounds": rounds, "games": games, "underruns": underruns, "implicit_underruns": implicit,
         "streams_opened": streams, "recorded_minutes": round(samples / RATE / 60, 2), "dropouts": len(gaps),
         "dropout_samples": sorted(gaps) if len(gaps) <= 10 else sorted(gaps)[:5] + ["..."] + sorted(gaps)[-5:],
         "feed": feed}
    print(f"  {label}: {rounds} rounds in {games} games; server: {underruns} underruns, {implicit} implicit "
          f"underruns, {streams} streams opened; recording {r['recorded_minutes']} min, {len(gaps)} dropouts "
          f"{r['dropout_samples']}; feed: {feed}")
    shutil.copy(os.path.join(pulse.dir, "log"), os.path.join(out_dir, f"{label}-pulse.log"))
    return r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--smoke", action="store_true")
    ap.add_argument("--json")
    ap.add_argument("--only", help="comma-separated parts: terminal,window,server,beep,exec, and by hand "
                                   "pipewire (the beep on a private PipeWire server)")
    ap.add_argument("--soak", type=float, metavar="MINUTES",
                    help="only a soak of rounds on PulseAudio for MINUTES (by hand, not in run.sh)")
    ap.add_argument("--buffers", help="with --soak: buffer sizes to soak side by side, e.g. 128,256")
    ap.add_argument("--label", help="with --soak: added to the names of its files")
    ap.add_argument("--out", default=".", help="where the soak leaves its recording and log")
    ap.add_argument("--game-env", action="append", default=[], metavar="NAME=VALUE",
                    help="for the beep and the soak: set in the game's environment only (not the "
                         "recorder's), e.g. PULSE_LATENCY_MSEC=4")
    a = ap.parse_args()
    program = os.path.abspath(a.program)
    game_env = dict(item.partition("=")[::2] for item in a.game_env)
    if a.soak:
        # Each buffer size on a server of its own, side by side in one run.
        buffers = [int(b) for b in a.buffers.split(",")] if a.buffers else [None]
        results, failed = {}, []

        def one(buffer):
            label = (f"soak-{buffer}" if buffer else "soak") + (f"-{a.label}" if a.label else "")
            work = tempfile.mkdtemp(prefix="glim-soak-")
            try:
                results[label] = soak(program, a.soak, work, os.path.abspath(a.out), buffer, label,
                                      game_env)
            except Broken as e:
                print(f"{label}: broken: {e}", file=sys.stderr)
                failed.append(label)
            finally:
                shutil.rmtree(work, ignore_errors=True)

        runs = [threading.Thread(target=one, args=(b,)) for b in buffers]
        for t in runs:
            t.start()
        for t in runs:
            t.join()
        if a.json:
            with open(a.json, "w") as f:
                json.dump(results, f, indent=1)
        return 1 if failed else 0
    seconds = 2 if a.smoke else 10
    presses = 3 if a.smoke else 30
    parts = set((a.only or "terminal,window,server,beep,exec").split(","))
    results = {}
    work = tempfile.mkdtemp(prefix="glim-rest-")
    try:
        if "terminal" in parts:
            terminal_costs(program, seconds, results)
        if "window" in parts:
            window_costs(program, seconds, results, work)
        if "server" in parts:
            server_costs(program, seconds, results, work)
        if "beep" in parts:
            beep_latency(program, presses, results, work, key_env=game_env)
        if "pipewire" in parts:
            beep_latency(program, presses, results, work, key_env=game_env, server=PipeWire)
        if "exec" in parts:
            exec_times(program, 3 if a.smoke else 15, results)
    except Broken as e:
        print(f"rest bench: broken: {e}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def goal(what, ok):
        print(f"goal {what}: {'met' if ok else 'MISSED'}")

    for key, what in (("terminal_menu", "terminal at the menu"), ("terminal_staking", "terminal in the staking loop"),
                      ("terminal_notice", "terminal behind the size notice"), ("window_menu", "window at the menu")):
        if key in results:
            goal(f"{what}: at most 1 wake-up a second", results[key]["wakeups_per_s"] <= 1.0)
    if "server_game_silent" in results:
        base = results["server_no_client"]["wakeups_per_s"]
        goal("sound server with the game silent: wake-ups as with no client (+1/s)",
             results["server_game_silent"]["wakeups_per_s"] <= base + 1.0)
    if "beep_running_ms" in results:
        goal("beep heard within 10 ms (median, device running)", results["beep_running_ms"]["median"] < 10)
    if "beep_after_rest_ms" in results:
        goal("first beep after a rest within 25 ms (worst)", results["beep_after_rest_ms"]["max"] < 25)
    if "window_rss_kb" in results:
        goal("window without a GPU: under 40 MB resident", results["window_rss_kb"] < 40 * 1024)
        goal("window without a GPU: fewer than 6 threads", results["window_threads"] < 6)
    if a.json:
        with open(a.json, "w") as f:
            json.dump(results, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
