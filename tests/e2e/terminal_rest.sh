#!/usr/bin/env bash
# A game that waits for a key sleeps until one comes: its main thread waits in
# ppoll with no timeout at the menu, in the staking loop and behind the size
# notice, so nothing periodic wakes it.
TEST_NAME=rest
source "$(dirname "$0")/terminal_lib.bash"

# The main thread's system call: "number arg1 arg2 arg3 ..." (hex), or
# "running" while it runs.
main_syscall() { local p; p=$(program_pid); cat "/proc/$p/task/$p/syscall" 2>/dev/null; }
# ppoll (271 on x86-64, 73 on arm64) with no timeout: its third argument is
# a null pointer.
waits_without_timeout() {
  local call
  read -r -a call <<<"$(main_syscall)"
  [ "${#call[@]}" -ge 4 ] || return 1
  case "${call[0]}" in 271 | 73) ;; *) return 1 ;; esac
  [ "${call[3]}" = 0x0 ]
}
check_rest() {
  if wait_until 10 waits_without_timeout; then
    pass "$1: the game waits in ppoll with no timeout"
  else
    fail "$1: the game's main thread is in: $(main_syscall)"
  fi
}

case "$(uname -m)" in
  x86_64 | aarch64) ;;
  *) echo "skip: system call numbers known for x86-64 and arm64 only"; exit 0 ;;
esac

start_pane 80 25 xterm-256color "'$PROG' --no-sound"
wait_text "Kies een mogelijkheid" 10 || fail "no menu"
check_rest "the menu"
send_keys 1 || fail "the program did not read 1"
wait_text "Geef Uw inzet" 10 || fail "no staking loop"
check_rest "the staking loop"
"${TM[@]}" resize-window -t g -x 70 -y 20
wait_text "Maak het venster" 10 || fail "no size notice"
check_rest "behind the size notice"
"${TM[@]}" resize-window -t g -x 80 -y 25
wait_text "Geef Uw inzet" 10 || fail "the staking loop did not come back"
keys Escape
reach_menu || fail "Esc did not lead back to the menu"
keys 9
wait_exit 10 || fail "9 did not end the program"
finish
