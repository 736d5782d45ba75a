#!/usr/bin/env bash
# The game in a real window on a private X server (Xvfb, with openbox as the
# window manager so that full screen works as on a desktop), typed at with
# xdotool and read back from window captures cell by cell:
# - the title screen is the golden screen, every cell, at scale 1 and, in a
#   larger window, at scale 2;
# - a round: stakes on all ten pairs (one of them wins), Space, the race
#   moving, the winning row blinking, the payout counted into the capital;
# - Ctrl+9 at the menu does not quit but beeps as a refused key, and Alt+A is
#   refused with one beep (SDL's disk sound driver records both) and stakes
#   nothing;
# - Alt+Enter goes full screen and back, and no key reaches the game;
# - a minimised window holds the race;
# - closing the window ends the program with status 0;
# - full screen on a 1366x768 display fills its height; a window another
#   program destroys, and a display no server answers on, give one Error line.
TEST_NAME=window_play
source "$(dirname "$0")/terminal_lib.bash"
source "$(dirname "$0")/window_lib.bash"
# In a sanitizer build the program's end runs LeakSanitizer (closing the
# window ends it through SDL's teardown): the libraries' known leaks are
# suppressed (harden_lsan.supp).
supp="$(dirname "$(readlink -f "$0")")/harden_lsan.supp"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
GOLDEN=$(cd "$(dirname "$0")/../golden" && pwd)
# The library's pass, fail and clean-up (KILL_AT_EXIT for the programs, its
# X servers) and its start_x_server; window_lib.bash reads the game's window.

give_up() {
  fail "$*"
  finish
}

for tool in Xvfb xdotool import openbox; do
  command -v "$tool" >/dev/null || give_up "$tool is missing (bash tools/install-deps.sh --tests installs it)"
done
[ -x "$TOOLS/glim_x11_close" ] || give_up "glim_x11_close was not built (libx11-dev)"

start_x_server 1920x1200 || give_up "no X server started (Xvfb)"

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sound.raw" "$PROG" --window \
  </dev/null >"$WORK/out" 2>"$WORK/err" &
game=$!
KILL_AT_EXIT+=("$game")
win=$(timeout 10 xdotool search --sync --name '^Glimbortuvaks$' | head -1)
[ -n "$win" ] || give_up "no window appeared; stderr: $(cat "$WORK/err")"

# The title screen with the menu, square pixels (F12) so each cell reads back
# exactly; the window opens in the PC's 4:3 shape. (key, capture, text,
# shows, wait_window_text, wait_golden and not_black are window_lib.bash's.)
# drawn: true once a capture of the window shows anything but black (10 s).
drawn() { wait_until 10 not_black; }
size() { xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}'; }
# wait_size WANT: until the window is WANT (15 s).
wait_size() { wait_until 15 size_is "$1"; }
size_is() { [ "$(size)" = "$1" ]; }
drawn || give_up "the window never showed the game"
key F12
wait_golden title && pass "title screen: all 2000 cells as the golden screen" ||
  fail "title screen differs: $(head -5 "$WORK/title.txt")"

# At the menu the game waits for an event with no timeout: its main thread
# sleeps in poll (7 on x86-64; ppoll, 73, on arm64) with a timeout of -1.
waits_for_events() {
  local call
  read -r -a call <"/proc/$game/task/$game/syscall" 2>/dev/null || return 1
  case "${call[0]}" in
    7) [ "${call[3]:-}" = 0xffffffff ] || [ "${call[3]:-}" = 0xffffffffffffffff ] ;;
    73) [ "${call[3]:-}" = 0x0 ] ;;
    *) return 1 ;;
  esac
}
x86_or_arm=""
[[ $(uname -m) == x86_64 || $(uname -m) == aarch64 ]] && x86_or_arm=1
if [ -n "$x86_or_arm" ]; then
  wait_until 10 waits_for_events && pass "the menu: the game waits for an event with no timeout" ||
    fail "the menu: the main thread is in $(cat "/proc/$game/task/$game/syscall")"
fi

# A larger window shows the picture twice the size, still crisp: every pixel
# a 2 x 2 block, every cell as before.
xdotool windowsize "$win" 1500 850
wait_golden big "scale 2" && pass "a 1500x850 window: the title screen at scale 2, every cell" ||
  fail "a 1500x850 window: $(head -3 "$WORK/big.txt")"
xdotool windowsize "$win" 720 540
wait_size 720x540 || fail "the window did not go back to 720x540: $(size)"

# Ctrl+9 is no 9 (the PC
# gives nothing for it; here a key every screen refuses, not a quit), so the
# 1 after it still starts a game.
key ctrl+9
# Its refusal beep played out before the game starts, so that it stands
# alone in the recording.
wait_sound "$WORK/sound.raw" beeps 1 || fail "Ctrl+9 at the menu: no refusal beep recorded"
key 1
wait_window_text 22 41 "  Geef Uw inzet" && pass "Ctrl+9 at the menu does not quit; 1 starts a game" ||
  give_up "no stake prompt after Ctrl+9 and 1 ($(kill -0 "$game" 2>/dev/null && echo running || echo ended))"
# The three opening tones played out, so that the beep stands alone in the
# recording.
python3 "$(dirname "$0")/../tools/recorded_sound.py" wait "$WORK/sound.raw" openings 1 ||
  fail "the round's opening tones were not recorded"

# Alt+A: a key of its own (0, 30), no pair key: a beep, nothing staked; the
# A after it stakes one guilder on pair A.
key alt+a
key a
if wait_window_text 16 64 "      99"; then
  [ "$(text now 15 22 3)" = "  1" ] && [ "$(text now 16 22 3)" = "  0" ] &&
    pass "Alt+A stakes nothing (then A stakes one)" ||
    fail "Alt+A and A: stakes '$(text now 15 22 3)' '$(text now 16 22 3)'"
else
  fail "Alt+A and A: capital '$(text now 16 64 8)', want 99"
fi

# A guilder on every pair.
for k in b c d e f g h i j; do key "$k"; done
wait_window_text 16 64 "      90" && pass "ten stakes: capital 90" || fail "capital after ten stakes: '$(text now 16 64 8)'"
window_stakes_read

# Alt+Enter: full screen and back; the Enter never reaches the game (it would
# start the race now that something is staked): once the full screen is
# drawn (the capital reads at its new size), the message box is still there.
windowed=$(size)
key alt+Return
wait_size 1920x1200 && pass "Alt+Enter: full screen (1920x1200)" || fail "Alt+Enter: window is $(size)"
wait_window_text 16 64 "      90" || fail "the full screen never showed the capital"
[ "$(text now 21 41 16)" = "  Inzetten (A-J)" ] && pass "Alt+Enter: the game saw no Enter" ||
  fail "Alt+Enter reached the game: message box '$(text now 21 41 17)'"
key alt+Return
wait_size "$windowed" && pass "Alt+Enter again: back to $windowed" || fail "Alt+Enter again: window is $(size)"

window_race_started

# A minimised window holds the race: out of sight the game waits for an
# event with no timeout, so no step of the race is taken, and once in view
# again the leader stands where the moments in view took it. A race steps
# every 0.07 s and moves a horse at most one column a step, so that is no
# more than a column for each 0.07 s of the time from the capture before to
# the capture after, less the 2.5 s minimised; a race running on unseen
# would move it some 30 columns more.
# leader NAME: the column of the foremost horse's number in the capture NAME.
leader() {
  for r in 3 5 7 9 11; do text "$1" "$r" 1 80; done |
    python3 -c 'import sys; print(max(max(l.find(d) for d in "12345") for l in sys.stdin))'
}
looked=$(now_us)
capture before_min
xdotool windowminimize "$win"
if [ -n "$x86_or_arm" ]; then
  wait_until 10 waits_for_events && pass "minimised mid-race: the game waits for an event with no timeout" ||
    fail "minimised mid-race: the main thread is in $(cat "/proc/$game/task/$game/syscall")"
fi
hold 2.5
xdotool windowactivate "$win" 2>/dev/null || xdotool windowmap "$win"
# In view again once a capture shows the horses (a window just mapped again
# is black until the game has drawn it).
horses_shown() { capture after_min 2>/dev/null && [ "$(leader after_min)" -ge 0 ]; }
wait_until 15 horses_shown
in_view_ms=$((($(now_us) - looked) / 1000 - 2500))
steps=$((in_view_ms > 0 ? in_view_ms / 70 + 1 : 1))
ran=$(($(leader after_min) - $(leader before_min)))
[ "$ran" -ge 0 ] && [ "$ran" -le "$steps" ] &&
  pass "minimised for 2.5 s mid-race: the leader ran $ran columns (at most $steps in view)" ||
  fail "minimised for 2.5 s mid-race: the leader ran $ran columns, $steps at most in $in_view_ms ms in view"

# The payout: the winning pair's row blinks (its letter gone in half the
# looks once the counting has begun), the winnings are counted into the
# capital, then the next round's stake prompt shows; with a guilder on every
# pair the capital is 90 plus one pair's payout.
window_payout_checked

# Closing the window (as a window manager's close button) ends the program.
"$TOOLS/glim_x11_close" "$win"
end_status "$game"
[ "$status" = 0 ] && pass "closing the window: status 0" || fail "closing the window: status '${status:-still running}'"
[ -s "$WORK/err" ] && fail "stderr: $(head -3 "$WORK/err")"

# The recorded sound (48000 Hz, 16-bit mono): exactly two stretches of 100 Hz,
# the refusal beep of 2 ticks (about 110 ms), from Ctrl+9 and Alt+A. Stretches count from
# 30 ms: a 10 ms window across the change from one tone to the next can
# count about 100 Hz, and the game's other tones are far from it.
beeps=$(
  python3 - "$WORK/sound.raw" <<'PY'
import array, sys
s = array.array("h", open(sys.argv[1], "rb").read())
rate, win = 48000, 480  # 10 ms windows
beeps, run = [], 0
for start in range(0, len(s) - win, win):
    w = s[start:start + win]
    loud = max(abs(v) for v in w) > 1000
    crossings = sum(1 for a, b in zip(w, w[1:]) if (a < 0) != (b < 0))
    hz = crossings / 2 / (win / rate)
    if loud and 60 <= hz <= 140:
        run += 1
    else:
        if run:
            beeps.append(run)
        run = 0
print(len([r for r in beeps if 8 <= r <= 13]), len([r for r in beeps if r >= 3]))
PY
)
[ "$beeps" = "2 2" ] && pass "two refusal beeps of about 110 ms (Ctrl+9 at the menu, Alt+A)" ||
  fail "100 Hz stretches (of the right length, all): $beeps, want 2 2"

# With a sound device open and gone quiet (its callback never waits: it
# renders silence), closing the window and a signal still end the program at
# once: 0 for the close, 128 + 15 for SIGTERM.
for how in close TERM; do
  SDL_AUDIODRIVER=dummy "$PROG" --window </dev/null >"$WORK/out" 2>"$WORK/err" &
  quiet=$!
  KILL_AT_EXIT+=("$quiet")
  qwin=$(timeout 10 xdotool search --sync --pid "$quiet" --name '^Glimbortuvaks$' | head -1)
  [ -n "$qwin" ] || { fail "quiet device: no window"; continue; }
  wait_until 15 sound_device_runs "$quiet" || fail "quiet device, $how: no sound device thread"
  if [ "$how" = close ]; then
    "$TOOLS/glim_x11_close" "$qwin"
    want=0
  else
    kill -TERM "$quiet"
    want=143
  fi
  end_status "$quiet"
  [ "$status" = "$want" ] && pass "quiet device, $how: status $want" ||
    fail "quiet device, $how: status '${status:-still running}', want $want ($(head -2 "$WORK/err"))"
  kill -9 "$quiet" 2>/dev/null
done

# Full screen on a 1366x768 display: the 4:3 picture as large as it fits,
# 1024x768, the whole height (the title screen's first row is green from its
# first pixel row and starts 171 pixels from the left; its last row and
# column are black, so the picture is found by where it starts). Then
# another program destroys the
# window: one Error line, status 1.
main_display=$DISPLAY
geometry=""
if start_x_server 1366x768 && geometry=$(xdotool getdisplaygeometry 2>&1) && [ "$geometry" = "1366 768" ]; then
  SDL_AUDIODRIVER=dummy "$PROG" --window </dev/null >"$WORK/out" 2>"$WORK/err" &
  small=$!
  KILL_AT_EXIT+=("$small")
  swin=$(timeout 10 xdotool search --sync --pid "$small" --name '^Glimbortuvaks$' | head -1)
  if [ -n "$swin" ]; then
    xdotool key --window "$swin" F11
    trim=""
    # picture_centred: a capture of the full screen whose picture starts at 171,0.
    picture_centred() {
      import -window "$swin" "png:$WORK/small.png" 2>"$WORK/import.err" || return 1
      trim=$(convert "$WORK/small.png" -format '%w %h %@' info: 2>>"$WORK/import.err")
      case $trim in "1366 768 "*"+171+0") return 0 ;; *) return 1 ;; esac
    }
    wait_until 15 picture_centred
    # Centred, from x 171 the picture is 1024 wide, so 768 high.
    case $trim in
      "1366 768 "*"+171+0") pass "full screen on 1366x768: the picture starts at 171,0 (1024x768)" ;;
      *) fail "full screen on 1366x768 ($DISPLAY): capture and picture '$trim', want 1366 768 ...+171+0; $(head -2 "$WORK/import.err")" ;;
    esac
    "$TOOLS/glim_x11_close" --destroy "$swin"
    end_status "$small"
    lines=$(wc -l <"$WORK/err")
    if [ "$status" = 1 ] && [ "$lines" = 1 ] && grep -q "destroyed by another program" "$WORK/err"; then
      pass "a window destroyed by another program: one Error line, status 1"
    else
      fail "a destroyed window: status '${status:-still running}', stderr: $(head -8 "$WORK/err")"
    fi
  else
    fail "no window on the 1366x768 display"
  fi
else
  fail "no free X display of 1366x768 (got '$DISPLAY', geometry '$geometry')"
fi
export DISPLAY=$main_display

# A display no server answers on: one Error line that names it.
if [ ! -e /tmp/.X11-unix/X119 ]; then
  one_error_line "DISPLAY=:119 with no server" "DISPLAY=:119" env DISPLAY=:119 "$PROG" --window
fi

finish
