#!/usr/bin/env bash
# The refusal beep as it leaves the sound device: the program runs in tmux
# with SDL's disk audio driver, a refused key is pressed at the menu, 9 ends
# the program, and the recorded samples must hold one beep of 64 tone units
# (2048 / 1193182 s each) at 100 Hz. A second run with a sound driver that
# finds no device must play on silently, with nothing written over the screen.
# Usage: audio_beep.sh <path of the built program>
set -euo pipefail

prog=$(readlink -f "${1:?usage: audio_beep.sh <program>}")
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed" >&2; exit 1; }

export LC_ALL=C.UTF-8
work=$(mktemp -d)
# One private tmux server per run (a fresh socket each, so a server that is
# still going away is never reused).
run=0
sock="glim-$$-audio-$run"
t() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  local dir="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)"
  for ((i = 0; i <= run; i++)); do
    tmux -L "glim-$$-audio-$i" kill-server 2>/dev/null || true
    rm -f "$dir/glim-$$-audio-$i"
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  t capture-pane -p -t audio >&2 2>/dev/null || true
  exit 1
}

screen() { t capture-pane -p -t audio; }

wait_for() {
  for _ in $(seq 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "never showed: $1"
}

wait_exit() {
  for _ in $(seq 100); do
    [ -f "$work/rc" ] && return 0
    sleep 0.1
  done
  fail "the program did not end after 9"
}

# run_menu ENV...: starts the program with the given environment, refuses a
# key at the menu, quits with 9 and checks the exit status and the screen.
run_menu() {
  rm -f "$work/rc"
  t kill-server 2>/dev/null || true
  run=$((run + 1))
  sock="glim-$$-audio-$run"
  t new-session -d -s audio -x 80 -y 25 \
    "env TERM=xterm-256color $* '$prog'; echo \$? >'$work/rc'; sleep 30"
  t set -g escape-time 0
  wait_for "Kies een mogelijkheid"
  t send-keys -t audio x
  sleep 0.5
  t send-keys -t audio 9
  wait_exit
  [ "$(cat "$work/rc")" = 0 ] || fail "exit status $(cat "$work/rc")"
  if screen | grep -qiE 'alsa|sdl|pulse|jack'; then fail "sound diagnostics on the screen"; fi
}

raw="$work/out.raw"
run_menu SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE='$raw'"
[ -s "$raw" ] || fail "the disk driver wrote nothing"
echo "sox stat of the recording:"
sox -t raw -r 48000 -e signed -b 16 -c 1 "$raw" -n stat 2>&1 | sed 's/^/  /' || true

python3 - "$raw" <<'PY' || fail "the recorded beep is wrong"
import struct, sys
data = open(sys.argv[1], "rb").read()
s = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
rate = 48000
# Stretches of sound: nonzero samples closer than 10 ms to each other.
spans, start, last = [], None, None
for i, v in enumerate(s):
    if v != 0:
        if start is None:
            start = i
        elif i - last > rate // 100:
            spans.append((start, last + 1))
            start = i
        last = i
if start is not None:
    spans.append((start, last + 1))
print("sounding stretches (samples):", spans)
if len(spans) != 1:
    sys.exit("expected one beep, found %d stretches" % len(spans))
a, b = spans[0]
unit = 2048 * rate / 1193182
length = b - a
print("beep: %d samples = %.2f tone units (ideal 64 units = %.1f samples)" % (length, length / unit, 64 * unit))
# The first sample of a tone is at phase 0 and the ramps end near zero:
# allow two samples at each end.
if not (64 * unit - 4 <= length <= 64 * unit + 1):
    sys.exit("beep lasts %d samples, not 64 units" % length)
crossings = []
for i in range(a + 1, b):
    if (s[i - 1] < 0) != (s[i] < 0) and s[i - 1] != 0 and s[i] != 0:
        crossings.append(i - 1 + s[i - 1] / (s[i - 1] - s[i]))
freq = (len(crossings) - 1) / 2 / ((crossings[-1] - crossings[0]) / rate)
print("beep frequency: %.3f Hz (ideal %.3f Hz)" % (freq, 1193182 / 11931))
if abs(freq - 1193182 / 11931) > 0.5:
    sys.exit("beep at %.3f Hz, not 100 Hz" % freq)
peak = max(abs(v) for v in s[a:b])
print("beep peak: %d (%.2f of full scale)" % (peak, peak / 32767))
if not (0.2 <= peak / 32767 <= 0.35):
    sys.exit("beep peak %.2f of full scale, not about a quarter" % (peak / 32767))
PY
echo "ok: the disk recording holds one 64-unit 100 Hz beep"

# No device behind the driver: the game runs silently with the same timing.
run_menu SDL_AUDIODRIVER=alsa AUDIODEV=glim-no-such-device
echo "ok: without a sound device the menu beeps silently and 9 ends the program"
# With a device open, SIGTERM still ends the program (SDL installs no
# signal handlers of its own).
rm -f "$work/rc"
t kill-server 2>/dev/null || true
run=$((run + 1))
sock="glim-$$-audio-$run"
t new-session -d -s audio -x 80 -y 25 \
  "env TERM=xterm-256color SDL_AUDIODRIVER=dummy '$prog'; echo \$? >'$work/rc'; sleep 30"
wait_for "Kies een mogelijkheid"
pid=$(pgrep -P "$(t display-message -p -t audio '#{pane_pid}')" | head -1)
[ -n "$pid" ] || fail "no program process"
kill -TERM "$pid"
for _ in $(seq 50); do
  [ -f "$work/rc" ] && break
  sleep 0.1
done
[ -f "$work/rc" ] || fail "SIGTERM did not end the program with a sound device open"
[ "$(cat "$work/rc")" = 143 ] || fail "SIGTERM: exit status $(cat "$work/rc"), want 143"
echo "ok: with a sound device open SIGTERM ends the program (status 143)"
echo "all checks passed"
