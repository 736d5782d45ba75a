#!/usr/bin/env bash
# The game on a private PulseAudio server (a null sink, recorded from its
# monitor). Sound comes back with the server: a refused key beeps and the
# device closes once it has rested; the server is killed, a refused key finds
# no server (the device will not open), the server starts again, and a
# refused key at a later moment is heard in the new server's recording. With
# only 6 file descriptors libpulse cannot make its pipe and says so on
# standard error: none of it reaches the game's screen. The game ends with 9
# and status 0 each time, with nothing of the sound libraries on its screen.
# Usage: audio_server.sh <path of the built program>
set -u
prog=$1
for tool in python3 pulseaudio pactl parec; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (tools/install-deps.sh --tests)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/glim-audio-server.XXXXXX")
# In a sanitizer build: SDL's PulseAudio leak is known (harden_lsan.supp).
export LSAN_OPTIONS="suppressions=$(dirname "$(readlink -f "$0")")/harden_lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
trap 'rm -rf "$work"' EXIT
PYTHONPATH="$(dirname "$0")/../tools" exec python3 - "$prog" "$work" <<'PY'
import os
import subprocess
import sys
import time

import recorded_sound
from private_pulse import Broken, Pulse
from pty_terminal import MENU, Game

prog, work = sys.argv[1:3]


class Recording:
    """The null sink's monitor, written to a file as it plays."""

    def __init__(self, pulse, name):
        self.path = os.path.join(work, name)
        self.proc = subprocess.Popen(["parec", "--raw", "--format=s16le", "--channels=1", "--rate=48000",
                                      "--latency-msec=5", "-d", "null.monitor", self.path], env=pulse.env)

    def running(self):
        """True once the monitor delivers (a null sink nobody played to
        starts with one long block)."""
        return os.path.exists(self.path) and os.path.getsize(self.path) > 0

    def beeps(self):
        return recorded_sound.count(self.path, "beeps")

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def wait(game, condition, seconds, what):
    """Reads the game's output until condition() holds; Broken after `seconds`."""
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() >= end:
            raise Broken(what)
        game.pump(0.05)


def beep_until_heard(game, rec, seconds, what):
    """A refused key a few times a second until the recording holds a beep:
    the device opens for the tone, and a beep that comes out later than it
    is worth (an open held up on a loaded machine, a device tried again only
    a while after it would not open) keeps its time and goes unheard."""
    end = time.monotonic() + seconds
    while rec.beeps() < 1:
        if time.monotonic() >= end:
            raise Broken(what)
        if not game.type(b"x"):
            raise Broken("the game did not read a refused key")
        until = time.monotonic() + 0.4
        while rec.beeps() < 1 and time.monotonic() < until:
            game.pump(0.05)


def screen_clean(game):
    text = bytes(game.out).lower()
    return not any(word in text for word in (b"alsa", b"pulse", b"sdl", b"jack", b"error"))


failed = False
pulse = Pulse(work)
rec = Recording(pulse, "before.raw")
try:
    with Game(prog, kitty=False, env=pulse.env, args=("--terminal",)) as game:
        # The menu drops keys typed before it waits for one.
        if not game.wait_for(MENU) or not game.settle():
            raise Broken("the menu never showed")
        wait(game, rec.running, 10, "the recorder never started")
        beep_until_heard(game, rec, 20, "no beep was heard (20 s of refused keys)")
        # The device closes once it has rested: the server has no stream.
        wait(game, lambda: not pulse.streams(), 10, "the device never closed while the game was silent")
        rec.stop()
        pulse.kill()
        # No server: the next tone's device will not open.
        if not game.type(b"x"):
            raise Broken("the game did not read a key with the server gone")
        pulse.start()
        rec = Recording(pulse, "after.raw")
        wait(game, rec.running, 10, "the recorder never started on the new server")
        # The device is tried again at the first tone a while after it
        # would not open.
        beep_until_heard(game, rec, 20, "no beep was heard after the server came back (20 s of refused keys)")
        print("ok: a beep is heard once the sound server is back")
        game.write(b"9")
        status = game.finish()
        if status != 0:
            print(f"FAIL: exit status {status} after 9", file=sys.stderr)
            failed = True
        else:
            print("ok: 9 ends the game with status 0")
        if not screen_clean(game):
            print("FAIL: sound diagnostics on the game's screen", file=sys.stderr)
            print(bytes(game.out)[-20000:].decode(errors="replace"), file=sys.stderr)
            failed = True
    # Too few file descriptors for the sound library: it complains on
    # standard error, the game plays silently. Whatever the test runner
    # left open is closed first, so that the game has its 6 whatever runs it.
    # (A sanitizer build's runtime needs descriptors of its own: there the
    # case is left out.)
    sanitized = b"libasan" in subprocess.run(["ldd", prog], capture_output=True).stdout
    limited = os.path.join(work, "six-descriptors")
    with open(limited, "w") as f:
        f.write("#!/usr/bin/env python3\n"
                "import os, resource, sys\n"
                "os.closerange(3, 1 << 16)\n"
                "resource.setrlimit(resource.RLIMIT_NOFILE, (6, 6))\n"
                f"os.execv({prog!r}, [{prog!r}] + sys.argv[1:])\n")
    os.chmod(limited, 0o755)
    if sanitized:
        print("skipped: 6 file descriptors in a sanitizer build")
    else:
        with Game(limited, kitty=False, env=pulse.env, args=("--terminal",)) as game:
            if not game.wait_for(MENU):
                raise Broken("with 6 file descriptors the menu never showed; the game wrote "
                             + repr(bytes(game.out)[-2000:]))
            if not game.type(b"x"):
                raise Broken("with 6 file descriptors the game did not read a key")
            game.write(b"9")
            status = game.finish()
            if status != 0:
                print(f"FAIL: with 6 file descriptors: exit status {status} after 9", file=sys.stderr)
                failed = True
            elif not screen_clean(game):
                print("FAIL: with 6 file descriptors a library's message is on the game's screen",
                      file=sys.stderr)
                print(bytes(game.out)[-20000:].decode(errors="replace"), file=sys.stderr)
                failed = True
            else:
                print("ok: with 6 file descriptors nothing of the sound library reaches the screen")
except Broken as e:
    print(f"FAIL: {e}", file=sys.stderr)
    failed = True
finally:
    rec.stop()
    pulse.stop()
sys.exit(1 if failed else 0)
PY
