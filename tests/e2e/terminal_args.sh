#!/usr/bin/env bash
# The command line: --help and --version print and exit 0, anything else is
# a usage error (2) that names the wrong argument; --no-sound plays without
# a sound device; without a terminal the program says so and fails.
TEST_NAME=args
source "$(dirname "$0")/terminal_lib.bash"

expect_status() {
  local what=$1 want=$2
  shift 2
  "$@" >"$WORK/out" 2>"$WORK/err" </dev/null
  local got=$?
  [ "$got" = "$want" ] && pass "$what: status $want" || fail "$what: status $got, want $want"
}

expect_status "--help" 0 "$PROG" --help
grep -q "^Usage: " "$WORK/out" && pass "--help prints the usage" || fail "--help printed: $(cat "$WORK/out")"
expect_status "--version" 0 "$PROG" --version
grep -qE "^glimbortuvaks [0-9]+\.[0-9]+" "$WORK/out" && pass "--version prints the version" ||
  fail "--version printed: $(cat "$WORK/out")"
for bad in --bogus -h x; do
  expect_status "argument $bad" 2 "$PROG" "$bad"
  grep -q "Usage: " "$WORK/err" && pass "argument $bad: usage on stderr" || fail "argument $bad: stderr $(cat "$WORK/err")"
  [ -s "$WORK/out" ] && fail "argument $bad: wrote to stdout"
done
expect_status "two arguments" 2 "$PROG" --help --version

# Every argument error names the argument at fault, not the good one before it.
expect_status "--help extra" 2 "$PROG" --help extra
grep -q "^glimbortuvaks: unexpected argument 'extra'$" "$WORK/err" && pass "--help extra: names 'extra'" ||
  fail "--help extra: stderr $(cat "$WORK/err")"
grep -q "'--help'" "$WORK/err" && fail "--help extra: blames --help: $(head -1 "$WORK/err")"
[ -s "$WORK/out" ] && fail "--help extra: wrote to stdout"

# A write error on stdout (a full disk) is a failure, said on stderr.
for option in --help --version; do
  "$PROG" "$option" >/dev/full 2>"$WORK/err" </dev/null
  status=$?
  [ "$status" = 1 ] && pass "$option >/dev/full: status 1" || fail "$option >/dev/full: status $status, want 1"
  grep -q "write error" "$WORK/err" && pass "$option >/dev/full: says so" ||
    fail "$option >/dev/full: stderr $(cat "$WORK/err")"
done

# --no-sound plays without opening the sound device: SDL's disk driver,
# which writes a file as soon as a device opens, leaves none behind.
start_pane 80 25 xterm-256color \
  "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$WORK/sound.raw' '$PROG' --no-sound 2>'$WORK/err3'"
if reach_menu; then
  pass "--no-sound: the menu shows"
  "${TM[@]}" send-keys -t g x 9
  if wait_exit; then
    [ "$(exit_status)" = 0 ] && pass "--no-sound: status 0 after 9" || fail "--no-sound: status $(exit_status)"
    [ -e "$WORK/sound.raw" ] && fail "--no-sound: a sound device was opened"
    [ -s "$WORK/err3" ] && fail "--no-sound: stderr $(cat "$WORK/err3")"
    check_restored "--no-sound"
  else
    fail "--no-sound: the program did not end after 9"
  fi
else
  fail "--no-sound: no menu; pane: $(pane_text)"
fi

# No terminal at all: one "Error:" line on stderr, non-zero status, no output.
"$PROG" </dev/null >"$WORK/out" 2>"$WORK/err"
status=$?
[ "$status" -ne 0 ] && pass "no terminal: status $status" || fail "no terminal: status 0"
if [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q "^Error: " "$WORK/err"; then
  pass "no terminal: one Error line"
else
  fail "no terminal: stderr was: $(cat "$WORK/err")"
fi
[ -s "$WORK/out" ] && fail "no terminal: wrote to stdout: $(head -c 100 "$WORK/out" | od -c | head -3)"

# A terminal for input but not for output.
start_pane 80 25 xterm-256color "'$PROG' >'$WORK/out2' 2>'$WORK/err2'"
if wait_exit; then
  [ "$(exit_status)" != 0 ] && pass "stdout not a terminal: status $(exit_status)" ||
    fail "stdout not a terminal: status 0"
  grep -q "^Error: " "$WORK/err2" && pass "stdout not a terminal: Error line" ||
    fail "stdout not a terminal: stderr was: $(cat "$WORK/err2")"
  check_restored "stdout not a terminal"
else
  fail "stdout not a terminal: the program did not end"
fi
finish
