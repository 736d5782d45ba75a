#!/usr/bin/env bash
# A terminal smaller than 80x25 shows a notice in place of the screen; once it
# is large enough the screen comes back whole, and the game goes on.
TEST_NAME=resize
source "$(dirname "$0")/terminal_lib.bash"

EXPECTED="$TOOLS/glim_expected_screen"

resize() { "${TM[@]}" resize-window -t g -x "$1" -y "$2"; }

check_menu() {
  local what=$1
  shift
  local opts=("$@")
  menu_matches() { "$EXPECTED" --compare "$1" "${opts[@]}"; }
  expect_screen "$WORK/menu.txt" menu_matches "$what: the whole menu screen is back" "$what: menu screen differs" 5
}

check_notice() {
  local what=$1 size=$2
  if wait_text "nu $size" 5 && pane_text | tr '\n' ' ' | grep -q "Maak het venster minstens 80 x 25 tekens groot"; then
    pass "$what: notice names 80 x 25 and the size $size"
  else
    fail "$what: no notice"
    pane_text >&2
  fi
}

start_pane 80 24 xterm-256color "'$PROG'"
check_notice "started at 80x24" "80 x 24"
# Keys typed behind the notice are dropped: 9 does not end the program, 1
# does not start a game.
send_keys 9 1 || fail "80x24: the program did not read 9 1"
resize 80 25
wait_text "Kies een mogelijkheid" 5 || fail "80x25: the menu did not come back"
check_menu "grown to 80x25"

resize 79 25
check_notice "shrunk to 79x25" "79 x 25"
resize 40 10
check_notice "shrunk to 40x10" "40 x 10"
resize 100 30
wait_text "Kies een mogelijkheid" 5 || fail "100x30: the menu did not come back"
check_menu "grown to 100x30" --outside 100x30

# The game goes on afterwards: the menu takes its keys.
wait_idle || fail "100x30: the menu does not wait for a key"
"${TM[@]}" send-keys -t g 9
if wait_exit; then
  [ "$(exit_status)" = 0 ] && pass "9 after the resizes exits with 0" ||
    fail "exit status $(exit_status) after the resizes"
  check_restored "after the resizes"
else
  fail "9 did not end the program after the resizes"
fi
finish
