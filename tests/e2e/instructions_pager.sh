#!/usr/bin/env bash
# The instructions in a real terminal: from the menu to page 1, 2, 3, back to
# 2 with Page Up, and with Esc back to the menu; the page texts are read from
# the terminal. Usage: instructions_pager.sh <path of the built program>
TEST_NAME=pager
source "$(dirname "$0")/terminal_lib.bash"
export LC_ALL=C.UTF-8

# The text at row r (1-based), from column c on (characters, not bytes).
row_from() {
  local line
  line=$(pane_text | sed -n "$1p")
  printf '%s' "${line:$(($2 - 1))}"
}

# expect_at R C TEXT: row R shows TEXT from column C on (waiting up to 5 s,
# as a page is drawn row by row).
expect_at() {
  local got
  shows_at() { got=$(row_from "$1" "$2") && [[ $got == "$3"* ]]; }
  wait_until 5 shows_at "$@" && return 0
  fail "row $1, column $2: expected '$3', got '$got'"
  pane_text >&2
  finish
}

# expect_absent TEXT: the screen no longer shows TEXT (waiting up to 5 s).
expect_absent() {
  gone_from_pane() { ! pane_shows "$1"; }
  wait_until 5 gone_from_pane "$1" && return 0
  fail "still shows: $1"
  pane_text >&2
  finish
}

# wait_for TEXT: TEXT shows and the game waits for a key there (each page
# drops the keys typed while it is drawn).
wait_for() {
  wait_text "$1" && wait_idle && return 0
  fail "never showed: $1"
  pane_text >&2
  finish
}

start_pane 80 25 xterm-256color "env SDL_AUDIODRIVER=dummy '$PROG'"

header=" INSTRUKTIES GLIMBOR-TUVAKS"
footer=" [Esc] Hoofdmenu      [PgUp] Vorige pagina      [PgDn] Volgende pagina "

expect_bars() {
  expect_at 3 5 "$header"
  expect_at 3 67 "Pagina $1"
  expect_at 22 5 "$footer"
}

wait_for "Kies een mogelijkheid"
expect_at 15 30 "1. Glimbortuvaks spelen"
"${TM[@]}" send-keys -t g 2

wait_for "Pagina 1"
expect_bars 1
expect_at 6 8 "In dit spel kunt U wedden op de uitslag van paardenraces."
expect_at 9 8 "De deelnemer moet vóór de race geld inzetten op een tweetal"
expect_at 18 8 "U kunt op één of meerdere koppels een bedrag inzetten van"
expect_at 19 8 "minimaal 1 gulden en maximaal 100 gulden."

"${TM[@]}" send-keys -t g NPage
wait_for "Pagina 2"
expect_bars 2
expect_at 6 8 "Een bedrag inzetten doet U door op de toets te drukken, die in de"
expect_at 10 8 "met één verhoogd."
expect_at 18 8 "Zodra Uw kapitaal op nul komt te staan, kunt U niet meer inzetten."
expect_at 20 8 "wordt het spel beëindigd."
expect_absent "In dit spel kunt U wedden"

"${TM[@]}" send-keys -t g NPage
wait_for "Pagina 3"
expect_bars 3
expect_at 6 8 "Na een race krijgt U automatisch het gewonnen bedrag bijgeteld"
expect_at 9 8 "U kunt dit spel woortijdig beëindigen, door tijdens het spel op"
expect_at 14 8 "Wij wensen U veel plezier met GLIMBOR-TUVAKS."
expect_absent "met één verhoogd."

"${TM[@]}" send-keys -t g PPage
wait_for "Pagina 2"
expect_bars 2
expect_at 10 8 "met één verhoogd."
expect_absent "Wij wensen U veel plezier"

"${TM[@]}" send-keys -t g Escape
wait_for "Kies een mogelijkheid"
expect_at 15 30 "1. Glimbortuvaks spelen"
expect_at 17 30 "9. Einde programma"
expect_absent "Pagina"
# The banner stands again over the menu.
expect_at 5 7 "▄▀▀  █    ▀█▀"

"${TM[@]}" send-keys -t g 9
if ! wait_exit; then
  fail "the program did not end on 9"
elif [ "$(exit_status)" = 0 ]; then
  pass "instructions paged 1, 2, 3, 2 and back to the menu"
else
  fail "the program ended with status $(exit_status)"
fi
finish
