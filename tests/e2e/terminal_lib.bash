# The end-to-end tests' one library (sourced; not a test itself). A test sets
# TEST_NAME and sources this file with the program's path as its first
# argument; it gets a private tmux server per pane (socket
# glim-<pid>-<test>-<n>) and a scratch directory WORK, both removed on every
# way out, and from here: panes and keys; waits for what the program shows or
# does (never a fixed sleep before a check); the checks of a terminal given
# back; what the sound device recorded; the game's own milestones; a private
# X server for the window's tests (and its benchmark).

set -u
# No display for the terminal tests: without a terminal the program would
# open a window instead of saying it has none.
unset DISPLAY WAYLAND_DISPLAY
PROG=$(readlink -f "$1")
TOOLS=$(dirname "$PROG")
# The tests' Python helpers (pty_terminal.py, recorded_sound.py).
PYTOOLS=$(readlink -f "$(dirname "${BASH_SOURCE[0]}")/../tools")
WORK=$(mktemp -d)
# One private server per pane (a new socket each time: a server just killed
# may still hold its socket for a moment).
PANES=0
SOCK="glim-$$-${TEST_NAME:-terminal}-$PANES"
TM=(tmux -L "$SOCK" -f /dev/null)
FAILURES=0

SOCKDIR="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)"

# Ends the current server and removes its socket.
stop_server() {
  "${TM[@]}" kill-server >/dev/null 2>&1 || true
  rm -f "$SOCKDIR/$SOCK"
}

# Processes to end on the way out: KILL for the programs under test (one that
# hangs on its way out must not hang the test too), TERM for servers (so
# that an X server removes its lock file).
KILL_AT_EXIT=()
TERM_AT_EXIT=()

# (Each step may fail without ending the clean-up, under set -e too.)
cleanup() {
  local pid
  for pid in "${KILL_AT_EXIT[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  stop_server
  for pid in "${TERM_AT_EXIT[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

pass() { echo "ok: $*"; }

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# ---- Waiting

# now_us: the time of day in microseconds.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }

# wait_until SECONDS COMMAND...: true as soon as COMMAND succeeds (tried every
# 50 ms), false once SECONDS (whole) have passed without that.
wait_until() {
  local end=$(($(now_us) + $1 * 1000000))
  shift
  while :; do
    "$@" && return 0
    [ "$(now_us)" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# hold SECONDS: lets time pass with nothing typed, as the scene a test plays
# asks (a window left small for a while, a key a moment after another, as a
# person types). Never a wait for something to happen: that is wait_until's.
hold() { sleep "$1"; }

# ---- Panes

# start_pane COLS ROWS TERM COMMAND [shell]: a fresh server with one pane in
# which sh runs COMMAND under that TERM, noting the tty modes before and after
# and COMMAND's exit status. Then sh lingers a few seconds, so the terminal's
# state can be read while the pane is still alive; with "shell" it prints a
# marker line and becomes an interactive shell instead, so a test can see
# whether the terminal is still usable after the program. Once COMMAND has
# ended, sh sets the pane's title to "glim-ended" (a title changes nothing on
# the screen): when tmux shows that title, it has read all COMMAND wrote.
start_pane() {
  local cols=$1 rows=$2 term=$3 command=$4 marker="" after="sleep 5"
  if [ "${5:-}" = shell ]; then
    marker="echo after-the-game"
    after="PS1='shell> ' exec sh -i"
  fi
  stop_server
  PANES=$((PANES + 1))
  SOCK="glim-$$-${TEST_NAME:-terminal}-$PANES"
  TM=(tmux -L "$SOCK" -f /dev/null)
  rm -f "$WORK"/rc "$WORK"/stty.* "$WORK"/shpid
  cat >"$WORK/run.sh" <<RUN
echo \$\$ >"$WORK/shpid"
stty -g >"$WORK/stty.before"
$command
echo \$? >"$WORK/rc.tmp"
stty -g >"$WORK/stty.after"
$marker
printf '\033]2;glim-ended\033\\\\'
mv "$WORK/rc.tmp" "$WORK/rc"
$after
RUN
  "${TM[@]}" new-session -d -x "$cols" -y "$rows" -s g "sleep 600"
  "${TM[@]}" set-option -g remain-on-exit on
  "${TM[@]}" set-option -g status off
  "${TM[@]}" respawn-pane -k -t g "env TERM=$term sh $WORK/run.sh"
}

# harden_pane COLS ROWS COMMAND: a pane that runs COMMAND under
# xterm-256color and then becomes an interactive shell (see start_pane).
harden_pane() { start_pane "$1" "$2" xterm-256color "$3" shell; }

# keys KEY...: tmux send-keys to the pane, nothing more (send_keys also waits
# until the program has read them).
keys() { "${TM[@]}" send-keys -t g "$@"; }

# The process id of the program the pane's sh runs: sh's child, or that one's
# only child where it runs the program in turn (setsid, an interactive shell).
program_pid() {
  local pid next
  pid=$(pgrep -P "$(cat "$WORK/shpid" 2>/dev/null)" | head -1)
  while [ -n "$pid" ]; do
    next=$(pgrep -P "$pid")
    [ -n "$next" ] && [ "$(printf '%s\n' "$next" | wc -l)" = 1 ] || break
    pid=$next
  done
  printf '%s\n' "$pid"
}

# Prints the pane's text.
pane_text() { "${TM[@]}" capture-pane -p -t g; }

pane_format() { "${TM[@]}" display-message -p -t g "$1"; }

# pane_shows TEXT: the pane shows TEXT now.
pane_shows() { pane_text | grep -qF -- "$1"; }

# wait_text TEXT [SECONDS]: true once TEXT shows in the pane.
wait_text() { wait_until "${2:-10}" pane_shows "$1"; }

# capture FILE: the pane with colours, trailing blanks kept.
capture() { "${TM[@]}" capture-pane -p -e -N -t g >"$1"; }

# wait_capture FILE CHECK [SECONDS]: captures the pane into FILE until
# `CHECK FILE` succeeds; false if it still fails after SECONDS (10), with
# FILE the last capture.
wait_capture() {
  captured_passes() { capture "$1" && "$2" "$1"; }
  wait_until "${3:-10}" captured_passes "$1" "$2"
}

# expect_screen FILE CHECK PASS FAIL [SECONDS]: passes PASS once
# wait_capture FILE CHECK does (10 s); fails FAIL otherwise, with what the
# last CHECK printed.
expect_screen() {
  local screen_check=$2
  check_noted() { "$screen_check" "$1" >"$WORK/check.out" 2>&1; }
  if wait_capture "$1" check_noted "${5:-10}"; then
    pass "$3"
  else
    fail "$4"
    cat "$WORK/check.out" >&2
  fi
}

# expect_same BEFORE AFTER PASS FAIL: passes PASS when the two files are the
# same; fails FAIL otherwise, with their first differences.
expect_same() {
  if cmp -s "$1" "$2"; then
    pass "$3"
  else
    fail "$4"
    diff "$1" "$2" | head -20 >&2
  fi
}

# ---- The program's end

ended() { [ -f "$WORK/rc" ] && [ "$(pane_format '#{pane_title}')" = glim-ended ]; }

# wait_exit [SECONDS]: true once the command has ended, its status noted and
# all it wrote read by tmux (the pane's title, see start_pane).
wait_exit() { wait_until "${1:-10}" ended; }

exit_status() { cat "$WORK/rc" 2>/dev/null; }

# The terminal is given back: main screen, cursor shown, cursor keys normal,
# the tty modes as they were before the program started.
check_restored() {
  local what=$1
  local state
  state=$(pane_format '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')
  if [ "$state" = "0 1 0" ]; then
    pass "$what: main screen back, cursor visible"
  else
    fail "$what: terminal not restored (alternate_on cursor_flag keypad_cursor_flag = $state)"
  fi
  if cmp -s "$WORK/stty.before" "$WORK/stty.after"; then
    pass "$what: tty modes restored"
  else
    fail "$what: tty modes differ after the program ($(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after"))"
  fi
}

# The line after the program is in the terminal's default colours, and the
# shell that follows reads a typed line and runs it.
check_usable_shell() {
  local what=$1 line
  line=$("${TM[@]}" capture-pane -p -e -t g | grep -a 'after-the-game' | tail -1)
  if [ "$line" = "after-the-game" ]; then
    pass "$what: colours reset"
  else
    fail "$what: the line after the program is not in plain colours: $(printf '%q' "$line")"
  fi
  keys -l 'echo usable-$((6 * 7))'
  keys Enter
  if wait_text "usable-42" 5; then
    pass "$what: the shell takes typed lines"
  else
    fail "$what: the shell does not take typed lines"
    pane_text | tail -5 >&2
  fi
}

# All the checks of a program that has ended: its status, the terminal's
# modes, colours and shell.
check_ended() {
  local what=$1 want_status=$2
  if ! wait_exit 10; then
    fail "$what: the program did not end"
    return 1
  fi
  [ "$(exit_status)" = "$want_status" ] && pass "$what: status $want_status" ||
    fail "$what: status $(exit_status), want $want_status"
  check_restored "$what"
  check_usable_shell "$what"
}

# ---- What the program has read

# The bytes the program has read so far (its rchar).
program_read_bytes() { awk '/^rchar:/ {print $2}' "/proc/$(program_pid)/io" 2>/dev/null; }

# wait_idle [SECONDS] [READ_BEFORE]: true once the program waits for a key
# with all it was sent read: it has read more than READ_BEFORE bytes (when
# given), no byte waits in the pane's terminal for it, and two looks 0.1 s
# apart find its main thread blocked in a wait with no deadline, nothing read
# in between. The game waits so only with its keyboard buffer empty and
# nothing due (no tone waiting for room, no delay, no Esc waiting to see
# whether more follows), so every key sent before has been handled and
# drawn, and the next ones find the whole buffer free. A program that always
# has a deadline ahead (the race, a blinking screen) is never idle: wait for
# what it shows instead (see pty_terminal.py's wait_idle).
wait_idle() {
  local pid
  pid=$(program_pid)
  [ -n "$pid" ] || return 1
  python3 "$PYTOOLS/pty_terminal.py" idle "$pid" "$(pane_format '#{pane_tty}')" "${1:-10}" "${2:--1}"
}

# wait_polling [SECONDS]: for the game without a controlling terminal, whose
# key wait is a loop of polls (it looks at the size every 250 ms): true once
# it has nothing left to read and has slept in poll twice since the last
# look with nothing read (see pty_terminal.py's wait_polling). Only for a
# screen that waits for a key (a race polls too).
wait_polling() {
  local pid
  pid=$(program_pid)
  [ -n "$pid" ] || return 1
  python3 "$PYTOOLS/pty_terminal.py" polling "$pid" "$(pane_format '#{pane_tty}')" "${1:-10}"
}

# wait_program_idle PID [SECONDS]: the same for a program without a terminal
# (the window, whose events it reads from the X server's socket).
wait_program_idle() { python3 "$PYTOOLS/pty_terminal.py" idle "$1" - "${2:-10}"; }

# send_keys KEY...: tmux send-keys to the pane, then true once the program has
# read and handled them and waits for a key again (see wait_idle). Fifteen
# keys at most (the keyboard buffer's size), unless losing the rest is the
# point.
send_keys() {
  local before
  before=$(program_read_bytes)
  [ -n "$before" ] || return 1
  keys "$@"
  wait_idle 10 "$before"
}

# send_hex BYTE...: the bytes in one write, then true once the program has
# read them and waits again.
send_hex() {
  local before
  before=$(program_read_bytes)
  [ -n "$before" ] || return 1
  "${TM[@]}" send-keys -t g -H "$@"
  wait_idle 10 "$before"
}

# ---- What the sound device recorded (SDL's disk driver)

# wait_sound FILE WHAT COUNT [SECONDS]: true once the recording FILE holds
# COUNT of WHAT, each played out (silence after it): "openings" (a round's
# three opening tones) or "beeps" (the refusal beep); see recorded_sound.py.
wait_sound() {
  python3 "$PYTOOLS/recorded_sound.py" wait "$1" "$2" "$3" "${4:-10}"
}

# sound_device_runs PID: the program has its sound device's thread (SDL's).
sound_device_runs() {
  local t
  for t in /proc/"$1"/task/*; do
    [[ $(cat "$t/comm" 2>/dev/null) == SDLAudio* ]] && return 0
  done
  return 1
}

# ---- A private X server, for the window

# start_x_server [WIDTHxHEIGHT]: Xvfb (1920x1200 by default) on a display
# number it picks itself, the first free one (-displayfd: two tests starting
# servers at once never end up on one display), with openbox as its window
# manager, so that full screen and minimising work as on a desktop; exports
# DISPLAY once openbox manages the screen. False when no server starts. Both
# servers end with the test.
start_x_server() {
  local xvfb numbered
  numbered=$(mktemp "$WORK/display.XXXXXX")
  x_numbered() { [[ $(head -1 "$numbered") =~ ^[0-9]+$ ]]; }
  x_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }
  Xvfb -displayfd 3 -screen 0 "${1:-1920x1200}x24" -nolisten tcp \
    3>"$numbered" >"$numbered.log" 2>&1 &
  xvfb=$!
  TERM_AT_EXIT+=("$xvfb")
  # (Limits for a loaded machine: each wait ends as soon as its server is up.)
  if ! wait_until 30 x_numbered; then
    echo "start_x_server: Xvfb gave no display number: $(tail -3 "$numbered.log")" >&2
    return 1
  fi
  export DISPLAY=":$(head -1 "$numbered")"
  if ! wait_until 30 x_answers; then
    echo "start_x_server: nothing answers on $DISPLAY: $(tail -3 "$numbered.log")" >&2
    return 1
  fi
  openbox --sm-disable >"$numbered.openbox.log" 2>&1 &
  TERM_AT_EXIT+=($!)
  # The number of desktops is openbox's to tell.
  x_managed() { xdotool get_num_desktops >/dev/null 2>&1; }
  wait_until 30 x_managed && return 0
  echo "start_x_server: openbox does not manage $DISPLAY: $(tail -3 "$numbered.openbox.log")" >&2
  return 1
}

# one_error_line WHAT TEXT COMMAND...: COMMAND (the program, with nowhere
# to play) ends with status 1 and one line on stderr that holds TEXT.
one_error_line() {
  local what=$1 want=$2 status
  shift 2
  "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  status=$?
  if [ "$status" = 1 ] && [ "$(wc -l <"$WORK/err")" = 1 ] && grep -qF -- "$want" "$WORK/err"; then
    pass "$what: $(cat "$WORK/err")"
  else
    fail "$what: status $status, stderr: $(head -5 "$WORK/err")"
  fi
}

# ---- The game's screens, for tests that play it

# The column (1..80) of each horse's number on the track, horses 1 to 5, as
# the pane shows them; 0 where a number is missing.
horse_columns() {
  pane_text | python3 -c '
import sys
lines = sys.stdin.read().split("\n")
cols = []
for h in range(1, 6):
    row = lines[2 * h] if len(lines) > 2 * h else ""
    cols.append(str(row.find(str(h)) + 1 if str(h) in row[:80] else 0))
print(" ".join(cols))'
}

# The stake column of the pair table, pairs A..J.
stakes() { pane_text | sed -n 15,24p | awk -F'|' '{gsub(/ /, "", $4); printf "%s ", $4}'; }
# wait_stakes WANT [SECONDS]: true once the stake column reads WANT (5 s).
wait_stakes() { wait_until "${2:-5}" stakes_read "$1"; }
stakes_read() { [ "$(stakes)" = "$1" ]; }

# The furthest horse's column.
leader_column() { horse_columns | tr ' ' '\n' | sort -n | tail -1; }

# How many horses stand at the end of the track (number in column 78).
finished_horses() { horse_columns | tr ' ' '\n' | grep -cx 78; }

# The race is under way: the leader has left the start.
race_running() { [ "$(leader_column)" -gt 2 ]; }
# The race is over: two horses have reached the end of the track.
race_over() { [ "$(finished_horses)" -ge 2 ]; }

# reach_menu [SECONDS]: up to the main menu (shown within SECONDS, 10, and
# the game waiting at it: it drops keys typed before); then into a race with
# one guilder on pair A.
reach_menu() { wait_text "Kies een mogelijkheid" "${1:-10}" && wait_idle; }
reach_race() {
  reach_menu || return 1
  keys 1
  wait_text "Geef Uw inzet" 10 && wait_idle || return 1
  keys a
  wait_text "Inzetten (A-J)" 5 && wait_idle || return 1
  keys Space
  wait_until 5 race_running
}
# leave_by_menu WHERE: Esc from WHERE to the menu, 9 there, and the program
# ends with status 0.
leave_by_menu() {
  keys Escape
  reach_menu 5 || fail "$1: Esc did not lead back to the menu"
  keys 9
  wait_exit || fail "$1: 9 did not end the program"
  [ "$(exit_status)" = 0 ] || fail "$1: exit status $(exit_status), want 0"
}
# Until two horses have reached the end of the track: the payout runs.
reach_payout() {
  reach_race || return 1
  wait_until 30 race_over
}
