#!/usr/bin/env bash
# The keyboard through a real terminal (tmux writes the bytes in one go):
# in the betting round a byte that is no UTF-8 in front of "abc" loses none
# of the three stakes; Alt+A (Esc a) gives one beep and the round goes on;
# focus and mouse reports change nothing; pasted "de" stakes D and E; a lone
# Esc still ends the round. At the menu a burst of 100 refused keys leaves no
# backlog: once the beeps of the 15 that fit the keyboard buffer have played,
# 2 opens the instructions with nothing before it. The sound, recorded through
# SDL's disk driver, holds the beeps: one for Alt+A and 15 for the burst.
TEST_NAME=keys
source "$(dirname "$0")/terminal_lib.bash"
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed" >&2; exit 1; }
export LC_ALL=C.UTF-8

raw="$WORK/out.raw"
start_pane 80 25 xterm-256color "env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$raw' '$PROG'"

hex_of() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' ' '; }

# The pair table, the capital and the message box.
round_state() { pane_text | sed -n 14,24p; }

reach_menu || { fail "the menu never showed"; finish; }
send_keys 1 || fail "the program did not read 1"
wait_text "Geef Uw inzet" || { fail "the betting prompt never showed"; finish; }
# The opening tones play out, so that a beep stands alone in the recording.
wait_sound "$raw" openings 1 || fail "the opening tones never played"

send_hex ff 61 62 63 || fail "the program did not read ff a b c"
wait_stakes "1 1 1 0 0 0 0 0 0 0 " && pass "ff a b c stakes A, B and C" ||
  fail "after ff a b c the stakes are $(stakes)"

wait_text "Inzetten (A-J)" 5 || fail "after ff a b c no prompt for more stakes"
before=$(round_state)
send_keys M-a || fail "the program did not read Alt+A"
wait_sound "$raw" beeps 1 || fail "Alt+A did not beep"
[ "$(round_state)" = "$before" ] && pane_text | grep -qF "Inzetten (A-J)" &&
  pass "Alt+A changes nothing and the round goes on" || fail "Alt+A changed the round"

# Focus in and out, an X10 and an SGR mouse report.
send_hex $(hex_of $'\e[I\e[O\e[M !!\e[<0;10;5M\e[<0;10;5m') || fail "the program did not read the reports"
[ "$(round_state)" = "$before" ] && pane_text | grep -qF "Inzetten (A-J)" &&
  pass "focus and mouse reports change nothing" || fail "a report changed the round"

send_hex $(hex_of $'\e[200~de\e[201~') || fail "the program did not read the paste"
wait_stakes "1 1 1 1 1 0 0 0 0 0 " && pass "pasted de stakes D and E" ||
  fail "after the paste the stakes are $(stakes)"

"${TM[@]}" send-keys -t g Escape
wait_text "Kies een mogelijkheid" 5 && pass "a lone Esc ends the round" ||
  fail "Esc did not end the round"
wait_idle 10 || fail "the program did not settle at the menu"

# 100 refused keys at once: 15 fit the buffer and beep (1.65 s), the rest
# are lost. Once those beeps have played, nothing is queued before the 2: a
# backlog would beep on (the recording's count below) and hold the 2 back.
send_hex $(printf '78 %.0s' {1..100}) || fail "the program did not read the burst"
wait_sound "$raw" beeps 16 || fail "the burst's beeps did not play"
"${TM[@]}" send-keys -t g 2
wait_text "Pagina 1" 5 && pass "after the burst's beeps, 2 opens the instructions" ||
  fail "2 did not open the instructions after the burst"
leave_by_menu "the instructions"

# The beeps in the recording: 100 Hz stretches, 64 tone units each.
if beeps=$(PYTHONPATH="$PYTOOLS" python3 - "$raw" <<'PY'
import sys
from recorded_sound import beeps, samples, stretches
s = samples(sys.argv[1])
print(beeps(s, stretches(s)))
PY
); then
  [ "$beeps" = 16 ] && pass "the recording holds 16 beeps: Alt+A and the 15 keys that fit" ||
    fail "the recording holds $beeps beeps, want 16 (1 for Alt+A, 15 for the burst)"
else
  fail "the recording could not be read"
fi
finish
