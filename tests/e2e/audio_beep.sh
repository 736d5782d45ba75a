#!/usr/bin/env bash
# The refusal beep as it leaves the sound device: the program runs in tmux
# with SDL's disk audio driver, a refused key is pressed at the menu, 9 ends
# the program, and the recorded samples must hold one beep of 64 tone units
# (2048 / 1193182 s each) at 100 Hz. A second run with a sound driver that
# finds no device must play on silently, with nothing written over the screen.
# Usage: audio_beep.sh <path of the built program>
TEST_NAME=audio
source "$(dirname "$0")/terminal_lib.bash"
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed" >&2; exit 1; }
export LC_ALL=C.UTF-8

# run_menu ENV...: starts the program with the given environment (in a
# subshell after the shell commands in BEFORE, if any: a limit set there
# stays the program's), refuses a key at the menu, quits with 9 and checks
# the exit status and the screen. False when the program cannot be driven
# that far.
run_menu() {
  local what="${BEFORE:-}$*"
  start_pane 80 25 xterm-256color "${BEFORE:+(${BEFORE} }env $* '$PROG'${BEFORE:+)}"
  if ! reach_menu; then
    fail "$what: the menu never showed"
    pane_text >&2
    return 1
  fi
  send_keys x || { fail "$what: the program did not read the refused key"; return 1; }
  "${TM[@]}" send-keys -t g 9
  wait_exit || { fail "$what: the program did not end after 9"; return 1; }
  [ "$(exit_status)" = 0 ] || fail "$what: exit status $(exit_status)"
  if pane_text | grep -qiE 'alsa|sdl|pulse|jack'; then fail "$what: sound diagnostics on the screen"; fi
}

raw="$WORK/out.raw"
run_menu SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE='$raw'" || finish
[ -s "$raw" ] || { fail "the disk driver wrote nothing"; finish; }
echo "sox stat of the recording:"
sox -t raw -r 48000 -e signed -b 16 -c 1 "$raw" -n stat 2>&1 | sed 's/^/  /' || true

if PYTHONPATH="$(dirname "$0")/../tools" python3 - "$raw" <<'PY'; then
import sys
from recorded_sound import RATE as rate, UNIT as unit, samples, stretches
s = samples(sys.argv[1])
spans = stretches(s)
print("sounding stretches (samples):", spans)
if len(spans) != 1:
    sys.exit("expected one beep, found %d stretches" % len(spans))
a, b = spans[0]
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
  pass "the disk recording holds one 64-unit 100 Hz beep"
else
  fail "the recorded beep is wrong"
fi

# A recording that reaches the file size limit ends; the game does not (no
# SIGXFSZ ends it): at a limit of nothing, and at 8 KiB, where the recording
# stops part way into the program's first buffers.
for blocks in 0 8; do
  limited="$WORK/limited-$blocks.raw"
  BEFORE="ulimit -f $blocks;" run_menu SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE='$limited'" &&
    pass "with a file size limit of $blocks KiB the recording ends and the game plays on to its end"
  [ "$(stat -c %s "$limited" 2>/dev/null || echo missing)" -le $((blocks * 1024)) ] ||
    fail "the limited recording ($blocks KiB) is larger than the limit"
done

# No device behind the driver: the game runs silently with the same timing.
run_menu SDL_AUDIODRIVER=alsa AUDIODEV=glim-no-such-device &&
  pass "without a sound device the menu beeps silently and 9 ends the program"
# With a device open, SIGTERM still ends the program (SDL installs no
# signal handlers of its own).
start_pane 80 25 xterm-256color "env SDL_AUDIODRIVER=dummy '$PROG'"
if ! wait_text "Kies een mogelijkheid"; then
  fail "dummy driver: the menu never showed"
  finish
fi
pid=$(program_pid)
[ -n "$pid" ] || { fail "no program process"; finish; }
kill -TERM "$pid"
if ! wait_exit 5; then
  fail "SIGTERM did not end the program with a sound device open"
elif [ "$(exit_status)" = 143 ]; then
  pass "with a sound device open SIGTERM ends the program (status 143)"
else
  fail "SIGTERM: exit status $(exit_status), want 143"
fi
finish
