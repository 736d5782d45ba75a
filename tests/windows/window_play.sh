#!/usr/bin/env bash
# The Windows program in its window under wine, on a private X server (Xvfb
# with openbox), typed at with xdotool and read back from window captures
# cell by cell with the Linux window test's checker:
# - the title screen is the golden screen, every cell;
# - a round: 1, a guilder on every pair, Space, the race moving, the winning
#   row blinking, the payout counted into the capital, the next round;
# - Esc back to the menu, 9 ends the program with status 0;
# - SDL's disk sound driver records the round with every tone on the unit
#   grid and the flashes and count tones 64 units apart (as on Linux);
# - with no sound device the game plays silently; a video driver that is not
#   there gives one Error line and status 1.
# Usage: window_play.sh PROGRAM.exe NATIVE_BUILD_DIR
#   (the native build has glim_window_check)
TEST_NAME=windows_window_play
source "$(dirname "$0")/../e2e/terminal_lib.bash"
TOOLS=$(readlink -f "$2")
GOLDEN=$(cd "$(dirname "$0")/../golden" && pwd)
# A wine prefix of the test's own: wine's desktop belongs to the X display
# its prefix first ran on, so two tests on two servers never share one. Its
# wine server ends with the test.
export WINEPREFIX=$WORK/wine WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null; cleanup' EXIT

give_up() {
  fail "$*"
  finish
}

for tool in Xvfb xdotool import openbox wine; do
  command -v "$tool" >/dev/null || give_up "$tool is missing (bash tools/install-deps.sh --tests --windows)"
done
[ -x "$TOOLS/glim_window_check" ] || give_up "no glim_window_check in $TOOLS (the native build with libpng)"

start_x_server 1920x1200 || give_up "no X server started (Xvfb)"
wineboot -i >"$WORK/wineboot.log" 2>&1 || give_up "no wine prefix: $(tail -3 "$WORK/wineboot.log")"

raw="$WORK/sound.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$(winepath -w "$raw" 2>/dev/null)" wine "$PROG" --window \
  </dev/null >"$WORK/out" 2>"$WORK/err" &
game=$!
KILL_AT_EXIT+=("$game")
# Wine starts its own services first: some seconds on a fresh prefix.
win=$(timeout 60 xdotool search --sync --name '^Glimbortuvaks$' | head -1)
[ -n "$win" ] || give_up "no window appeared; stderr: $(cat "$WORK/err")"

# key, capture, text, shows, wait_window_text, is_golden and not_black: the
# library's, on this window.
wait_until 20 not_black || give_up "the window never showed the game"

# Square pixels (F12), so that each cell reads back exactly.
key F12
wait_until 10 is_golden title && pass "title screen: all 2000 cells as the golden screen" ||
  fail "title screen differs: $(head -5 "$WORK/title.txt")"

key 1
wait_window_text 22 41 "  Geef Uw inzet" && pass "1 starts a game: the stake prompt" ||
  give_up "no stake prompt after 1"
# The opening tones played out before the stakes' clicks.
wait_sound "$raw" openings 1 || fail "the round's opening tones were not recorded"
for k in a b c d e f g h i j; do key "$k"; done
wait_window_text 16 64 "      90" && pass "ten stakes: capital 90" || fail "capital after ten stakes: '$(text now 16 64 8)'"
window_stakes_read

window_race_started

# The payout: the winning row blinks while the winnings are counted, then
# the next round's prompt shows with the capital 90 plus one pair's payout.
window_payout_checked

# Esc once the next round's opening tones have played out, then 9.
wait_sound "$raw" openings 2 30 || fail "the next round's opening tones never played"
key Escape
wait_window_text 20 30 "Kies een mogelijkheid" && pass "Esc: back to the menu" || fail "Esc did not leave the game"
key 9
end_status "$game" 20
[ "$status" = 0 ] && pass "9 at the menu: status 0" || fail "9 at the menu: status '${status:-still running}'"
[ -s "$WORK/err" ] && fail "stderr: $(head -3 "$WORK/err")"

[ -s "$raw" ] || fail "the disk driver wrote nothing"
python3 "$PYTOOLS/recorded_sound.py" grid "$raw" &&
  pass "the round's sound: every tone on the unit grid, flashes and count tones 64 units apart" ||
  fail "the recorded round is off the unit grid"

# No sound device: the game plays, silently (the title, then 9 ends it).
SDL_AUDIODRIVER=nosuchdriver wine "$PROG" --window </dev/null >"$WORK/out" 2>"$WORK/err" &
quiet=$!
KILL_AT_EXIT+=("$quiet")
win=$(timeout 60 xdotool search --sync --name '^Glimbortuvaks$' | head -1)
if [ -n "$win" ] && wait_until 20 not_black; then
  key F12
  wait_until 10 is_golden quiet && key 9
  end_status "$quiet" 20
  [ "$status" = 0 ] && [ ! -s "$WORK/err" ] &&
    pass "no sound device: the title screen, 9 ends with status 0, nothing on stderr" ||
    fail "no sound device: status '${status:-still running}', stderr: $(head -3 "$WORK/err")"
else
  fail "no sound device: no window ($(head -3 "$WORK/err"))"
fi

# A video driver that is not there: one Error line, status 1.
SDL_VIDEODRIVER=nosuchdriver wine "$PROG" --window </dev/null >"$WORK/out" 2>"$WORK/err"
status=$?
if [ "$status" = 1 ] && [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q '^Error: no window can be opened' "$WORK/err"; then
  pass "no such video driver: $(cat "$WORK/err")"
else
  fail "no such video driver: status $status, stderr: $(head -5 "$WORK/err")"
fi

finish
