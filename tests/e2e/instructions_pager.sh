#!/usr/bin/env bash
# The instructions in a real terminal: from the menu to page 1, 2, 3, back to
# 2 with Page Up, and with Esc back to the menu; the page texts are read from
# the terminal. Usage: instructions_pager.sh <path of the built program>
set -euo pipefail

prog=${1:?usage: instructions_pager.sh <program>}
export LC_ALL=C.UTF-8
sock="glim-$$-pager"
t() { tmux -L "$sock" "$@"; }
work=$(mktemp -d)
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  t capture-pane -p -t pager >&2 || true
  exit 1
}

# A private server with an 80 x 25 window. The program's exit status goes to
# a file; the pane stays after it ends.
t -f /dev/null -u new-session -d -s pager -x 80 -y 25 \
  "env SDL_AUDIODRIVER=dummy '$prog'; echo \$? > '$work/status'" \; \
  set -g remain-on-exit on \; set -g escape-time 0

screen() { t capture-pane -p -t pager; }

# Waits until the screen shows `text` somewhere (up to 10 s).
wait_for() {
  local text=$1
  for _ in $(seq 100); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "never showed: $text"
}

# The text at row r (1-based), from column c on (characters, not bytes).
row_from() {
  local line
  line=$(screen | sed -n "$1p")
  printf '%s' "${line:$(($2 - 1))}"
}

# Row r holds `text` from column c on.
expect_at() {
  local got
  got=$(row_from "$1" "$2")
  [[ $got == "$3"* ]] || fail "row $1, column $2: expected '$3', got '$got'"
}

expect_absent() {
  if screen | grep -qF -- "$1"; then fail "still shows: $1"; fi
}

header=" INSTRUKTIES GLIMBOR-TUVAKS"
footer=" [Esc] Hoofdmenu      [PgUp] Vorige pagina      [PgDn] Volgende pagina "

expect_bars() {
  expect_at 3 5 "$header"
  expect_at 3 67 "Pagina $1"
  expect_at 22 5 "$footer"
}

wait_for "Kies een mogelijkheid"
expect_at 15 30 "1. Glimbortuvaks spelen"
t send-keys -t pager 2

wait_for "Pagina 1"
expect_bars 1
expect_at 6 8 "In dit spel kunt U wedden op de uitslag van paardenraces."
expect_at 9 8 "De deelnemer moet vóór de race geld inzetten op een tweetal"
expect_at 18 8 "U kunt op één of meerdere koppels een bedrag inzetten van"
expect_at 19 8 "minimaal 1 gulden en maximaal 100 gulden."

t send-keys -t pager NPage
wait_for "Pagina 2"
expect_bars 2
expect_at 6 8 "Een bedrag inzetten doet U door op de toets te drukken, die in de"
expect_at 10 8 "met één verhoogd."
expect_at 18 8 "Zodra Uw kapitaal op nul komt te staan, kunt U niet meer inzetten."
expect_at 20 8 "wordt het spel beëindigd."
expect_absent "In dit spel kunt U wedden"

t send-keys -t pager NPage
wait_for "Pagina 3"
expect_bars 3
expect_at 6 8 "Na een race krijgt U automatisch het gewonnen bedrag bijgeteld"
expect_at 9 8 "U kunt dit spel woortijdig beëindigen, door tijdens het spel op"
expect_at 14 8 "Wij wensen U veel plezier met GLIMBOR-TUVAKS."
expect_absent "met één verhoogd."

t send-keys -t pager PPage
wait_for "Pagina 2"
expect_bars 2
expect_at 10 8 "met één verhoogd."
expect_absent "Wij wensen U veel plezier"

t send-keys -t pager Escape
wait_for "Kies een mogelijkheid"
expect_at 15 30 "1. Glimbortuvaks spelen"
expect_at 17 30 "9. Einde programma"
expect_absent "Pagina"
# The banner stands again over the menu.
expect_at 5 7 "▄▀▀  █    ▀█▀"

t send-keys -t pager 9
for _ in $(seq 100); do
  [[ -s $work/status ]] && break
  sleep 0.1
done
[[ -s $work/status ]] || fail "the program did not end on 9"
status=$(<"$work/status")
[[ $status == 0 ]] || fail "the program ended with status $status"
echo "PASS: instructions paged 1, 2, 3, 2 and back to the menu"
