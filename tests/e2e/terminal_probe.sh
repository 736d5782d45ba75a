#!/usr/bin/env bash
# The terminal platform itself, through a probe program: all 256 glyphs, every
# colour with and without blink and the bottom-right cell show as meant; keys
# sent by tmux arrive as the game's key texts; a console fault gives the
# terminal back and reports "Error" with status 1.
TEST_NAME=probe
source "$(dirname "$0")/terminal_lib.bash"

PROBE="$TOOLS/glim_terminal_probe"
[ -x "$PROBE" ] || { echo "missing $PROBE" >&2; exit 1; }

# Page Up, Page Down, Home, End, the arrows, Insert, Delete, F1, F10, Enter,
# Backspace, Tab, Ctrl+A, Ctrl+C, Ctrl+Z, é and Esc; Ctrl+Q ends the probe.
KEYS=(PPage NPage Home End Up Left Right Down IC DC F1 F10 Enter BSpace Tab C-a C-c C-z)
WANT="keys: 00.49 00.51 00.47 00.4f 00.48 00.4b 00.4d 00.50 00.52 00.53 00.3b 00.44 0d 08 09 01 03 1a 82 1b"

# The probe's key log, rows 20-23 as one line.
log_rows() { "${TM[@]}" capture-pane -p -N -t g | sed -n 20,23p | tr -d '\n' | sed 's/ *$//'; }

for entry in xterm-256color:256 screen-256color:256 xterm:ansi; do
  term=${entry%%:*}
  palette=${entry##*:}
  start_pane 80 25 "$term" "'$PROBE'"
  if ! wait_text "probe"; then
    fail "$term: the probe never showed"
    continue
  fi
  opts=()
  [ "$palette" = ansi ] && opts+=(--ansi)
  probe_matches() { "$PROBE" --compare "$1" "${opts[@]}"; }
  expect_screen "$WORK/probe.txt" probe_matches \
    "$term: glyphs, colours, blink and the last cell show as meant" "$term: probe screen differs" 5

  # In groups, each once the probe has logged the one before: the keyboard
  # buffer holds 15 keys, and the probe reads the keys of one burst together
  # (its blinking screen always has a deadline ahead, so its log is the sign
  # that it has taken them).
  logged() { got=$(log_rows) && [ "$(wc -w <<<"$got")" -ge $(($1 + 1)) ]; }
  keys "${KEYS[@]:0:9}"
  wait_until 10 logged 9 || fail "$term: the probe did not log the first keys ($got)"
  keys "${KEYS[@]:9}"
  wait_until 10 logged 18 || fail "$term: the probe did not log the other keys ($got)"
  keys -l "é"
  wait_until 10 logged 19 || fail "$term: the probe did not log é ($got)"
  keys Escape
  wait_until 10 logged 20
  if [ "$got" = "$WANT" ]; then
    pass "$term: every key arrives as its key text"
  else
    fail "$term: key texts differ"
    echo "  want: $WANT" >&2
    echo "  got:  $got" >&2
  fi
  "${TM[@]}" send-keys -t g C-q
  if ! wait_exit; then
    fail "$term: Ctrl+Q did not end the probe"
    continue
  fi
  [ "$(exit_status)" = 0 ] && pass "$term: probe ends with status 0" ||
    fail "$term: probe exit status $(exit_status)"
  check_restored "$term probe"
done

# A console fault: the terminal comes back, the message goes to stderr.
start_pane 80 25 xterm-256color "'$PROBE' --fault 2>'$WORK/err'"
if wait_exit; then
  [ "$(exit_status)" = 1 ] && pass "fault: exit status 1" || fail "fault: exit status $(exit_status)"
  if grep -q "^Error: row 26 outside 1..25" "$WORK/err"; then
    pass "fault: message on stderr"
  else
    fail "fault: stderr was: $(cat "$WORK/err")"
  fi
  check_restored "fault"
else
  fail "fault: the probe did not end"
fi

# A stack overflow: the fault's handler runs on a stack of its own, gives the
# terminal back, and the fault ends the program (128 + SIGSEGV).
start_pane 80 25 xterm-256color "ulimit -c 0; '$PROBE' --overflow"
if wait_exit; then
  [ "$(exit_status)" = 139 ] && pass "stack overflow: exit status 139" ||
    fail "stack overflow: exit status $(exit_status)"
  check_restored "stack overflow"
else
  fail "stack overflow: the probe did not end"
fi

finish
