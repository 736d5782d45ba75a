# Shared by the fault and soak end-to-end tests (sourced; not a test itself).
# Builds on terminal_lib.bash: a private tmux server per pane on the socket
# glim-<pid>-<test>-<n>, removed on every way out.

source "$(dirname "${BASH_SOURCE[0]}")/terminal_lib.bash"

# harden_pane COLS ROWS COMMAND: a pane that runs COMMAND under
# xterm-256color and then becomes an interactive shell (see start_pane).
harden_pane() { start_pane "$1" "$2" xterm-256color "$3" shell; }

keys() { "${TM[@]}" send-keys -t g "$@"; }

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

# The furthest horse's column.
leader_column() { horse_columns | tr ' ' '\n' | sort -n | tail -1; }

# How many horses stand at the end of the track (number in column 78).
finished_horses() { horse_columns | tr ' ' '\n' | grep -cx 78; }

# Up to the main menu, then into a race with one guilder on pair A.
reach_menu() { wait_text "Kies een mogelijkheid" 10; }
reach_race() {
  reach_menu || return 1
  keys 1
  wait_text "Geef Uw inzet" 10 || return 1
  keys a
  wait_text "Inzetten (A-J)" 5 || return 1
  keys Space
  local i
  for ((i = 0; i < 60; i++)); do
    [ "$(leader_column)" -gt 2 ] && return 0
    sleep 0.05
  done
  return 1
}
# Until two horses have reached the end of the track: the payout runs.
reach_payout() {
  reach_race || return 1
  local i
  for ((i = 0; i < 300; i++)); do
    [ "$(finished_horses)" -ge 2 ] && return 0
    sleep 0.05
  done
  return 1
}
