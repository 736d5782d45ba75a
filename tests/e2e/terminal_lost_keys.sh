#!/usr/bin/env bash
# Keys that start something the terminal never finishes lose no key, through
# a real terminal (tmux writes each group of bytes in one go), under
# ESCDELAY=200. In the betting round: Alt+Esc (Esc Esc) and Esc before 0xFC
# (Alt+ü on a Latin-1 keyboard) are refused and the round goes on with the
# next stake; Alt+] (the start of a string that never ends) followed by five
# stakes 100 ms apart stakes all five; invalid UTF-8 before an 8-bit CSI A
# stakes nothing; a stake typed into a string that an arrow ends counts. At
# the menu the 8-bit CSI answer
# 9B ?62;9c, an SOS string with a 9 in it, a PM string with a 2 and 8-bit
# OSC and DCS strings change nothing; after them 2 still opens the
# instructions and Esc, 9 ends the program with status 0.
TEST_NAME=lost_keys
source "$(dirname "$0")/terminal_lib.bash"
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed" >&2; exit 1; }
export LC_ALL=C.UTF-8

start_pane 80 25 xterm-256color "env ESCDELAY=200 SDL_AUDIODRIVER=dummy '$PROG'"

round_on() { pane_text | grep -qE "Inzetten \(A-J\)|Geef Uw inzet"; }
running() { [ ! -f "$WORK/rc" ] && [ -n "$(program_pid)" ]; }

reach_menu || { fail "the menu never showed"; finish; }
send_keys 1 || fail "the program did not read 1"
wait_text "Geef Uw inzet" || { fail "the betting prompt never showed"; finish; }

# Alt+Esc, then a stake: Esc Esc followed by a within the escape delay or
# after it, the round goes on and A is staked.
send_hex 1b 1b || fail "the program did not read Esc Esc"
send_keys a || fail "the program did not read a"
if wait_stakes "1 0 0 0 0 0 0 0 0 0 " && round_on; then
  pass "Alt+Esc keeps the round and the next stake counts"
else
  fail "after Alt+Esc and a the stakes are $(stakes) (round on: $(round_on && echo yes || echo no))"
fi

send_hex 1b fc || fail "the program did not read Esc 0xFC"
send_keys b || fail "the program did not read b"
if wait_stakes "1 1 0 0 0 0 0 0 0 0 " && round_on; then
  pass "Esc before 0xFC keeps the round and the next stake counts"
else
  fail "after Esc 0xFC and b the stakes are $(stakes)"
fi

# Alt+] begins an OSC string that never ends; the stakes come 100 ms apart.
"${TM[@]}" send-keys -t g -H 1b 5d
for k in c d e f g; do
  hold 0.1
  "${TM[@]}" send-keys -t g "$k"
done
if wait_stakes "1 1 1 1 1 1 1 0 0 0 "; then
  pass "Alt+] then five stakes 100 ms apart under ESCDELAY=200 stakes all five"
else
  fail "after Alt+] and five stakes the stakes are $(stakes), want C..G staked"
fi
round_on || fail "the round did not go on after Alt+] and the stakes"

# Invalid UTF-8 (ED takes 80..9F only, so BF is no part of it), then a raw
# 8-bit CSI: CSI A is the Up arrow, refused; nothing is staked on A.
send_hex ed bf bf 9b 41 || fail "the program did not read ED BF BF 9B A"
send_keys h || fail "the program did not read h"
if wait_stakes "1 1 1 1 1 1 1 1 0 0 " && round_on; then
  pass "invalid UTF-8 before an 8-bit CSI stakes nothing"
else
  fail "after ED BF BF 9B A and h the stakes are $(stakes), want A..H one each"
fi

# Alt+], a stake typed into the string it begins, then an arrow that ends
# the string before its delay is up: the stake counts.
"${TM[@]}" send-keys -t g -H 1b 5d
hold 0.05
"${TM[@]}" send-keys -t g i
hold 0.05
"${TM[@]}" send-keys -t g -H 1b 5b 41
if wait_stakes "1 1 1 1 1 1 1 1 1 0 "; then
  pass "a stake typed into a half-typed string and an arrow after it: the stake counts"
else
  fail "after Alt+], i and an arrow the stakes are $(stakes), want I staked"
fi
round_on || fail "the round did not go on after Alt+], i and the arrow"

"${TM[@]}" send-keys -t g Escape
wait_text "Kies een mogelijkheid" 5 || fail "Esc did not end the round"
wait_idle 10 || fail "the program did not settle at the menu"

# at_menu WHAT: the menu still shows, the instructions did not open and the
# program still runs.
at_menu() {
  if running && pane_text | grep -qF "Kies een mogelijkheid" && ! pane_text | grep -qF "Pagina"; then
    pass "$1 at the menu changes nothing"
  else
    fail "$1 at the menu changed something (running: $(running && echo yes || echo no))"
  fi
}
send_hex 9b 3f 36 32 3b 39 63 || fail "the program did not read 9B ?62;9c"
at_menu "the 8-bit CSI answer 9B ?62;9c"
send_hex c2 9b 3f 36 32 3b 39 63 || fail "the program did not read C2 9B ?62;9c"
at_menu "the 8-bit CSI answer as UTF-8"
send_hex 1b 58 39 1b 5c || fail "the program did not read ESC X 9 ESC \\"
at_menu "the SOS string ESC X 9 ESC \\"
send_hex 1b 5e 32 1b 5c || fail "the program did not read ESC ^ 2 ESC \\"
at_menu "the PM string ESC ^ 2 ESC \\"
send_hex 9d 32 07 c2 90 39 c2 9c 98 32 9c || fail "the program did not read the 8-bit strings"
at_menu "8-bit OSC, DCS and SOS strings with digits in them"

# Nothing was left open: 2 opens the instructions.
send_keys 2 || fail "the program did not read 2"
wait_text "Pagina 1" 5 && pass "after the strings 2 still opens the instructions" ||
  fail "2 did not open the instructions after the strings"
leave_by_menu "the instructions"
finish
