#!/usr/bin/env bash
# The kitty keyboard protocol through a pseudo-terminal that answers the
# game's query as such a terminal does (tests/tools/pty_terminal.py): flag 1
# pushed once answered, the protocol's forms of Alt+A, Ctrl+C and Esc taken
# as the PC's keys, the flags popped when 9 ends the game and when SIGTERM
# does; a terminal that does not answer gets nothing pushed and its lone Esc
# still ends the round.
set -u
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed" >&2; exit 1; }
exec python3 "$(dirname "$0")/../tools/pty_terminal.py" check "$1"
