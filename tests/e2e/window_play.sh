#!/usr/bin/env bash
# The game in a real window on a private X server (Xvfb, with openbox as the
# window manager so that full screen works as on a desktop), typed at with
# xdotool and read back from window captures cell by cell:
# - the title screen is the golden screen, every cell, at scale 1 and, in a
#   larger window, at scale 2;
# - a round: stakes on all ten pairs (one of them wins), Space, the race
#   moving, the winning row blinking, the payout counted into the capital;
# - Alt+A is refused with one beep (SDL's disk sound driver records it) and
#   stakes nothing;
# - Alt+Enter goes full screen and back, and no key reaches the game;
# - a minimised window holds the race;
# - closing the window ends the program with status 0.
TEST_NAME=window_play
source "$(dirname "$0")/terminal_lib.bash"
GOLDEN=$(cd "$(dirname "$0")/../golden" && pwd)

give_up() {
  fail "$*"
  finish
}

for tool in Xvfb xdotool import openbox; do
  command -v "$tool" >/dev/null || give_up "$tool is missing (bash tools/install-deps.sh --tests installs it)"
done
[ -x "$TOOLS/glim_x11_close" ] || give_up "glim_x11_close was not built (libx11-dev)"

start_x_server || give_up "no free X display among :91 to :94"

sound="$WORK/sound.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound" "$PROG" --window \
  </dev/null >"$WORK/out" 2>"$WORK/err" &
game=$!
KILL_AT_EXIT+=("$game")
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Glimbortuvaks$' | head -1)
[ -n "$win" ] || give_up "no window appeared; stderr: $(cat "$WORK/err")"

key() { xdotool key --window "$win" "$@"; }
shot() { import -window "$win" "png:$WORK/$1.png"; }
# text NAME ROW COL LEN: the characters the capture NAME shows there.
text() { "$TOOLS/glim_window_check" "$WORK/$1.png" --text "$2" "$3" "$4"; }
# wait_cells ROW COL WANT: captures "now" until the window shows WANT there
# (10 s).
shows_cells() { shot now && [ "$(text now "$1" "$2" "${#3}")" = "$3" ]; }
wait_cells() { wait_until 10 shows_cells "$@"; }

# The title screen with the menu, square pixels (F12) so each cell reads back
# exactly; the window opens in the PC's 4:3 shape.
# wait_golden NAME [REPORTED]: captures NAME until every cell is the title
# golden screen's (and the check's report holds REPORTED), 20 s at most.
golden_shown() {
  shot "$1" && "$TOOLS/glim_window_check" "$WORK/$1.png" --golden "$GOLDEN/title_menu.txt" >"$WORK/$1.txt" &&
    { [ -z "${2:-}" ] || grep -q "$2" "$WORK/$1.txt"; }
}
wait_golden() { wait_until 20 golden_shown "$@"; }
# The game waits at the title screen before it is typed at.
wait_program_idle "$game" || fail "the game did not settle at the title screen"
key F12
wait_golden title && pass "title screen: all 2000 cells as the golden screen" ||
  fail "title screen differs: $(head -5 "$WORK/title.txt")"

# A larger window shows the picture twice the size, still crisp: every pixel
# a 2 x 2 block, every cell as before.
xdotool windowsize "$win" 1500 850
wait_golden big "scale 2" && pass "a 1500x850 window: the title screen at scale 2, every cell" ||
  fail "a 1500x850 window: $(head -3 "$WORK/big.txt")"
size() { xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}'; }
# wait_size WANT: until the window is WANT (5 s).
size_is() { [ "$(size)" = "$1" ]; }
wait_size() { wait_until 5 size_is "$1"; }
xdotool windowsize "$win" 720 540
wait_size 720x540 || fail "the window is $(size), not 720x540"
wait_program_idle "$game" || fail "the game did not settle after the resize"

# Sound so far: none of the refusal beep's 100 Hz.
key 1
wait_cells 22 41 "  Geef Uw inzet" && pass "1 starts a game: the stake prompt shows" ||
  give_up "no stake prompt after 1"
wait_sound "$sound" openings 1 || fail "the three opening tones did not play"

# Alt+A: a key of its own (0, 30), no pair key: a beep, nothing staked.
key alt+a
wait_sound "$sound" beeps 1 || fail "Alt+A did not beep"
shot alt_a
[ "$(text alt_a 15 22 3)" = "  0" ] && [ "$(text alt_a 16 64 8)" = "     100" ] &&
  pass "Alt+A stakes nothing" || fail "Alt+A: stake '$(text alt_a 15 22 3)', capital '$(text alt_a 16 64 8)'"

# A guilder on every pair.
key a b c d e f g h i j
wait_cells 16 64 "      90" && pass "ten stakes: capital 90" || fail "capital after ten stakes: '$(text now 16 64 8)'"
shot staked
payouts=()
for row in $(seq 15 24); do
  [ "$(text staked "$row" 22 3)" = "  1" ] || fail "pair of row $row: stake '$(text staked "$row" 22 3)'"
  payouts+=("$(text staked "$row" 30 3 | tr -d ' ')")
done

# Alt+Enter: full screen and back; the Enter never reaches the game (it would
# start the race now that something is staked).
windowed=$(size)
key alt+Return
wait_size 1920x1200 && pass "Alt+Enter: full screen (1920x1200)" || fail "Alt+Enter: window is $(size)"
wait_program_idle "$game" || fail "the game did not settle in full screen"
shot full
[ "$(text full 21 41 16)" = "  Inzetten (A-J)" ] && pass "Alt+Enter: the game saw no Enter" ||
  fail "Alt+Enter reached the game: message box '$(text full 21 41 17)'"
key alt+Return
wait_size "$windowed" && pass "Alt+Enter again: back to $windowed" || fail "Alt+Enter again: window is $(size)"

# The race: the message box empties, then the track changes between two
# looks.
track() { for r in 3 5 7 9 11; do text "$1" "$r" 1 80; done; }
key space
wait_cells 22 41 "                 " || fail "the message box stayed after Space"
shot race1
track1=$(track race1)
track_moved() { shot race2 && [ "$(track race2)" != "$track1" ]; }
wait_until 5 track_moved && pass "Space starts the race: the horses move" || fail "no race moving after Space"

# A minimised window holds the race: 2.5 s out of sight move the leader a few
# columns at most (the moments around it in view), where a race running on
# unseen would carry it some 40 columns.
# leader NAME: the column of the foremost horse's number in the capture NAME.
# -1 where the capture shows no horse (or there is no capture).
leader() {
  for r in 3 5 7 9 11; do text "$1" "$r" 1 80; done 2>/dev/null |
    python3 -c 'import sys; print(max([max(l.find(d) for d in "12345") for l in sys.stdin] or [-1]))'
}
# track_shown NAME: a capture NAME of the window that shows the horses.
track_shown() { shot "$1" 2>/dev/null && [ "$(leader "$1")" -ge 0 ]; }
# The captures first, the reading after: the race runs on while it is read.
shot before_min
xdotool windowminimize "$win"
hold 2.5 # out of sight this long
xdotool windowactivate "$win" 2>/dev/null || xdotool windowmap "$win"
wait_until 5 track_shown after_min || fail "the window did not come back from minimised"
[ "$(leader before_min)" -ge 0 ] || fail "mid-race: no horses on the track before minimising"
ran=$(($(leader after_min) - $(leader before_min)))
[ "$ran" -le 12 ] && pass "minimised for 2.5 s mid-race: the leader ran $ran columns" ||
  fail "minimised for 2.5 s mid-race: the leader ran $ran columns unseen"

# The payout: the winning pair's row blinks (its letter gone in half the
# looks once the counting has begun), the winnings are counted into the
# capital, then the next round's stake prompt shows; with a guilder on every
# pair the capital is 90 plus one pair's payout.
hidden=0
next_round=""
for _ in $(seq 200); do
  shot now
  if [ "$(text now 22 41 15)" = "  Geef Uw inzet" ]; then
    next_round=1
    break
  fi
  if [ "$(text now 16 64 8)" != "      90" ]; then
    for row in $(seq 15 24); do
      [ "$(text now "$row" 1 4)" = "|   " ] && hidden=$((hidden + 1))
    done
  fi
  sleep 0.05
done
[ "$hidden" -gt 0 ] && pass "payout: the winning row blinks ($hidden looks with its letter hidden)" ||
  fail "payout: no blinking row seen"
if [ -n "$next_round" ]; then
  capital=$(text now 16 64 8 | tr -d ' ')
  won=$((capital - 90))
  found=""
  for p in "${payouts[@]}"; do [ "$p" = "$won" ] && found=1; done
  [ -n "$found" ] && pass "payout: capital $capital = 90 + a pair's payout ($won)" ||
    fail "payout: capital $capital, payouts were ${payouts[*]}"
else
  fail "no next round after the race"
fi

# Closing the window (as a window manager's close button) ends the program.
# end_status PID: sets status to PID's exit status once it ends (5 s), or
# leaves it empty.
end_status() {
  status=""
  gone() { ! kill -0 "$1" 2>/dev/null; }
  wait_until 5 gone "$1" || return
  wait "$1"
  status=$?
}
"$TOOLS/glim_x11_close" "$win"
end_status "$game"
[ "$status" = 0 ] && pass "closing the window: status 0" || fail "closing the window: status '${status:-still running}'"
[ -s "$WORK/err" ] && fail "stderr: $(head -3 "$WORK/err")"

# The recorded sound (48000 Hz, 16-bit mono): exactly one stretch of 100 Hz,
# the refusal beep of 2 ticks (about 110 ms), from Alt+A. Stretches count from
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
[ "$beeps" = "1 1" ] && pass "one refusal beep of about 110 ms (Alt+A)" || fail "100 Hz stretches (of the right length, all): $beeps"

# With a sound device that has gone quiet (its thread rests in the device's
# callback), closing the window and a signal still end the program at once:
# 0 for the close, 128 + 15 for SIGTERM.
for how in close TERM; do
  SDL_AUDIODRIVER=dummy "$PROG" --window </dev/null >"$WORK/out" 2>"$WORK/err" &
  quiet=$!
  KILL_AT_EXIT+=("$quiet")
  qwin=$(timeout 10 xdotool search --sync --pid "$quiet" --name '^Glimbortuvaks$' | head -1)
  [ -n "$qwin" ] || { fail "quiet device: no window"; continue; }
  wait_until 5 sound_rests "$quiet" || fail "quiet device, $how: the sound device never rested"
  if [ "$how" = close ]; then
    "$TOOLS/glim_x11_close" "$qwin"
    want=0
  else
    kill -TERM "$quiet"
    want=143
  fi
  end_status "$quiet"
  [ "$status" = "$want" ] && pass "quiet device, $how: status $want" ||
    fail "quiet device, $how: status '${status:-still running}', want $want"
  kill -9 "$quiet" 2>/dev/null
done

finish
