#!/usr/bin/env bash
# Stopped and resumed from a real shell's job control: SIGSTOP (no warning to
# the program) and SIGTSTP, each followed by the shell's fg. Afterwards the
# game's terminal modes are back (a key acts at once, no Enter needed, nothing
# echoed) and the screen is the one before the stop, colours included. And
# where the shell's prompt lands after a stop asked for: below what the shell
# printed meanwhile, not back where the game first started.
TEST_NAME=harden_stop_resume
source "$(dirname "$0")/terminal_lib.bash"

for sig in STOP TSTP; do
  what="SIG$sig, then fg"
  start_pane 80 25 xterm-256color "PS1='shell> ' bash --norc --noprofile -i"
  wait_text "shell>" 5 || fail "$what: no shell prompt"
  keys -l "'$PROG'"
  keys Enter
  if ! reach_menu; then
    fail "$what: no menu"
    continue
  fi
  # The game, child of the shell that the pane's sh runs.
  pid=$(program_pid)
  wait_idle || fail "$what: the game did not settle at the menu"
  capture "$WORK/before"
  kill -s "$sig" "$pid"
  if wait_text "Stopped" 5; then
    pass "$what: the shell has the job stopped"
  else
    fail "$what: the shell did not report the stop"
    pane_text >&2
  fi
  keys -l fg
  keys Enter
  same_as_before() { cmp -s "$WORK/before" "$1"; }
  if wait_capture "$WORK/after" same_as_before 5; then
    pass "$what: the screen is the one before"
  else
    fail "$what: the screen differs from before the stop"
    diff <("$TOOLS/glim_capture_cells" "$WORK/before") <("$TOOLS/glim_capture_cells" "$WORK/after") | head -10 >&2
  fi
  wait_idle || fail "$what: the game did not wait for a key after fg"
  keys 1
  if wait_text "Geef Uw inzet" 5; then
    pass "$what: a key acts at once"
  else
    fail "$what: the key did not act (the terminal is not in the game's modes)"
    pane_text >&2
  fi
  keys Escape
  reach_menu 5 || fail "$what: Esc did not lead back to the menu"
  keys 9
  gone() { ! kill -0 "$pid" 2>/dev/null; }
  if ! wait_until 5 gone; then
    fail "$what: 9 did not end the game"
    kill -9 "$pid"
  else
    pass "$what: 9 ended the game"
  fi
  keys -l exit
  keys Enter
  if wait_exit 5; then
    check_restored "$what"
  else
    fail "$what: the shell did not exit"
  fi
done

# echo A; the game; SIGTSTP from elsewhere; fg; 9. The shell's lines stay as
# it printed them: A, the stop, fg, and the prompt after the game below them.
start_pane 80 25 xterm-256color "PS1='shell> ' bash --norc --noprofile -i"
wait_text "shell>" 5 || fail "prompt after a stop: no shell prompt"
keys -l "echo A; '$PROG'"
keys Enter
if reach_menu; then
  pid=$(program_pid)
  wait_idle || fail "prompt after a stop: the game did not settle at the menu"
  kill -s TSTP "$pid"
  wait_text "Stopped" 5 || fail "prompt after a stop: the shell did not report the stop"
  keys -l fg
  keys Enter
  reach_menu || fail "prompt after a stop: no menu after fg"
  keys 9
  # The shell's lines, numbered: the one that says A, the stop, the prompt
  # with fg, and the last prompt, which must come after all of them.
  prompt_after_game() {
    pane_text | awk '/^shell> *$/ { last = NR } END { exit !(last > 0) }' &&
      pane_text | grep -q "^shell> fg"
  }
  if wait_until 10 prompt_after_game; then
    rows=$(pane_text | awk '
      $0 == "A" && !a { a = NR }
      /Stopped/ && !stop { stop = NR }
      /^shell> fg/ && !fg { fg = NR }
      /^shell> *$/ { last = NR }
      END { print a + 0, stop + 0, fg + 0, last + 0 }')
    read -r a stop fg last <<<"$rows"
    if [ "$a" -gt 0 ] && [ "$stop" -gt "$a" ] && [ "$fg" -gt "$stop" ] && [ "$last" -gt "$fg" ]; then
      pass "prompt after a stop: A, the stop, fg, then the prompt (lines $rows)"
    else
      fail "prompt after a stop: the shell's lines out of order (A, stop, fg, prompt at lines $rows)"
      pane_text >&2
    fi
  else
    fail "prompt after a stop: no prompt after 9"
    pane_text >&2
  fi
else
  fail "prompt after a stop: no menu"
fi
finish
