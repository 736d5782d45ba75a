#!/usr/bin/env bash
# The title screen with the menu shows exactly as the headless platform draws
# it (glyphs and colours), under several terminal types; a refused key
# changes nothing; 9 ends the program with status 0 and the terminal back.
TEST_NAME=screen
source "$(dirname "$0")/terminal_lib.bash"

EXPECTED="$TOOLS/glim_expected_screen"
[ -x "$EXPECTED" ] || { echo "missing $EXPECTED" >&2; exit 1; }

run_case() {
  local term=$1 palette=$2 cols=$3 rows=$4 env=$5
  local name="$term ${cols}x$rows $env"
  start_pane "$cols" "$rows" "$term" "$env '$PROG'"
  if ! wait_text "Kies een mogelijkheid"; then
    fail "$name: the menu never showed"
    pane_text >&2
    return
  fi
  wait_idle || fail "$name: the program did not settle at the menu"
  capture "$WORK/menu.txt"
  local opts=()
  [ "$palette" = ansi ] && opts+=(--ansi)
  [ "$cols" -gt 80 ] || [ "$rows" -gt 25 ] && opts+=(--outside "${cols}x$rows")
  if "$EXPECTED" --compare "$WORK/menu.txt" "${opts[@]}" >"$WORK/diff.txt"; then
    pass "$name: menu screen matches the headless one"
  else
    fail "$name: menu screen differs"
    cat "$WORK/diff.txt" >&2
  fi

  # Refused keys: a letter, Enter, Esc, Page Up, F1; the screen stays as it was.
  if ! send_keys x Enter Escape PPage F1; then
    fail "$name: the program did not read the refused keys"
    return
  fi
  capture "$WORK/after.txt"
  expect_same "$WORK/menu.txt" "$WORK/after.txt" "$name: refused keys change nothing" \
    "$name: the screen changed after refused keys"
  if [ -f "$WORK/rc" ]; then
    fail "$name: the program ended on a refused key"
    return
  fi

  "${TM[@]}" send-keys -t g 9
  if ! wait_exit; then
    fail "$name: 9 did not end the program"
    return
  fi
  local status
  status=$(exit_status)
  [ "$status" = 0 ] && pass "$name: 9 exits with status 0" || fail "$name: 9 exits with status '$status'"
  check_restored "$name"
}

run_case xterm-256color 256 80 25 ""
run_case screen-256color 256 80 25 ""
# A locale without UTF-8: the program switches to one and the glyphs still show.
run_case xterm-256color 256 80 25 "env LC_ALL=C LANG=C"
# Eight colours: the ANSI colours, bright ones bold.
run_case xterm ansi 80 25 ""
# A larger terminal: the screen at the top left, nothing else drawn.
run_case xterm-256color 256 100 30 ""
finish
