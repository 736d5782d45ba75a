#!/usr/bin/env bash
# The Windows program in its window under wine, on a private X server (Xvfb
# with openbox), typed at with xdotool and read back from window captures
# cell by cell with the Linux window test's checker:
# - the title screen is the golden screen, every cell;
# - a round with no sound device (the game plays silently): 1, a guilder on
#   every pair, Space, the race moving, the winning row blinking, the payout
#   counted into the capital, the next round; Esc back to the menu, 9 ends
#   the program with status 0, nothing on stderr;
# - a second round, its screens not looked at while it plays (captures cost
#   wine's game the time it needs on a small machine), drawn by SDL's software
#   renderer and recorded by SDL's disk sound driver: every tone on the unit grid, the flashes and count tones
#   64 units apart to the sample, as the Linux audio test measures them;
# - a video driver that is not there gives one Error line and status 1.
# Usage: window_play.sh PROGRAM.exe NATIVE_BUILD_DIR
#   (the native build has glim_window_check)
TEST_NAME=windows_window_play
source "$(dirname "$0")/../e2e/terminal_lib.bash"
source "$(dirname "$0")/../e2e/window_lib.bash"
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

# start_game ENV...: the program in its window with the environment ENV,
# once its window shows the game (in `win`).
start_game() {
  env "$@" wine "$PROG" --window </dev/null >"$WORK/out" 2>"$WORK/err" &
  game=$!
  KILL_AT_EXIT+=("$game")
  wait_until 60 found || give_up "no window appeared; stderr: $(cat "$WORK/err")"
  wait_until 20 not_black || give_up "the window never showed the game"
  # Square pixels (F12), so that each cell reads back exactly.
  key F12
}
# found: the game's window is there (in `win`). Wine makes and drops windows
# of its own while it starts (some seconds on a fresh prefix), so a search
# that meets one just dropped is tried again.
found() {
  win=$(xdotool search --name '^Glimbortuvaks$' 2>/dev/null | head -1)
  [ -n "$win" ]
}
# ended_by_9 WHAT: Esc from the round, 9 at the menu: status 0, no stderr.
ended_by_9() {
  key Escape
  wait_window_text 20 30 "Kies een mogelijkheid" || fail "$1: Esc did not leave the game"
  key 9
  end_status "$game" 20
  [ "$status" = 0 ] && [ ! -s "$WORK/err" ] && pass "$1: Esc, then 9 at the menu: status 0" ||
    fail "$1: status '${status:-still running}' after Esc and 9, stderr: $(head -3 "$WORK/err")"
}
# (key, capture, text, shows, wait_window_text, is_golden and not_black:
# window_lib.bash's, on the window in `win`.)

start_game SDL_AUDIODRIVER=nosuchdriver
wait_until 10 is_golden title && pass "title screen: all 2000 cells as the golden screen" ||
  fail "title screen differs: $(head -5 "$WORK/title.txt")"
key 1
wait_window_text 22 41 "  Geef Uw inzet" && pass "1 starts a game: the stake prompt" ||
  give_up "no stake prompt after 1"
for k in a b c d e f g h i j; do key "$k"; done
wait_window_text 16 64 "      90" && pass "ten stakes: capital 90" || fail "capital after ten stakes: '$(text now 16 64 8)'"
window_stakes_read
window_race_started
# The payout: the winning row blinks while the winnings are counted, then
# the next round's prompt shows with the capital 90 plus one pair's payout.
window_payout_checked
ended_by_9 "no sound device"

# The round's sound, as the device played it. SDL's software renderer draws
# here: Direct3D under wine on Xvfb is Mesa's llvmpipe, whose threads on a
# small, busy machine hold the game's up by milliseconds (seen with a busy
# loop on one of two cores; the software renderer kept every tone there).
raw="$WORK/sound.raw"
start_game SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$(winepath -w "$raw" 2>/dev/null)"
wait_until 10 is_golden sound_title || fail "the sound run: no title screen"
key 1
# The opening tones played out before the stakes' clicks; the next round's
# once the payout is over.
wait_sound "$raw" openings 1 20 || fail "the round's opening tones were not recorded"
for k in a b c d e f g h i j; do key "$k"; done
wait_window_text 16 64 "      90" || fail "the sound run: capital after ten stakes '$(text now 16 64 8)'"
key space
wait_sound "$raw" openings 2 90 || fail "the next round's opening tones never played"
ended_by_9 "the sound run"
[ -s "$raw" ] || fail "the disk driver wrote nothing"
python3 "$PYTOOLS/recorded_sound.py" grid "$raw" &&
  pass "the round's sound: every tone on the unit grid, flashes and count tones 64 units apart" ||
  fail "the recorded round is off the unit grid"

# A video driver that is not there: one Error line, status 1.
one_error_line "no such video driver" "Error: no window can be opened with SDL_VIDEODRIVER=nosuchdriver" \
  env SDL_VIDEODRIVER=nosuchdriver wine "$PROG" --window

finish
