#!/usr/bin/env bash
# The program under unfriendly surroundings: no sound device, a locale
# without UTF-8, a bogus locale, an 8-colour terminal, a terminal that cannot
# place the cursor, an unknown terminal type (played as xterm-256color when
# it is one that speaks xterm's language), one whose name holds an escape
# sequence (printed as text), none at all, and too few file descriptors. Each either
# plays (menu with its glyphs, a betting round, back out, 9) or ends with one
# clear "Error: ..." line; either way the terminal is given back intact.
TEST_NAME=harden_env
source "$(dirname "$0")/terminal_lib.bash"
# Sanitizer builds: ncurses' own leak on an unknown terminal type is not ours.
export LSAN_OPTIONS="suppressions=$(readlink -f "$(dirname "$0")")/harden_lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# name | environment for the program | plays or the start of its Error line
cases=(
  "no sound device|SDL_AUDIODRIVER=nonexistent|plays"
  "no sound driver chosen|-u SDL_AUDIODRIVER AUDIODEV=/nonexistent|plays"
  "C locale|LANG=C LC_ALL=C|plays"
  "bogus locale|LC_ALL=xx_YY.bogus LANG=xx_YY.bogus|plays"
  "8-colour xterm|TERM=xterm|plays"
  "dumb terminal|TERM=dumb|Error: the terminal type \"dumb\" cannot place the cursor"
  "unknown terminal|TERM=glim-no-such-terminal|Error: the terminal type \"glim-no-such-terminal\" is unknown here: install the ncurses-term package, or start the game with TERM=xterm-256color"
  "unknown xterm-like type|TERM=xterm-glim-no-such|plays"
  "unknown 256-colour type|TERM=glim-no-such-256color|plays"
  "kitty's type|TERM=xterm-kitty|plays"
  "foot's type|TERM=foot|plays"
  "alacritty's type|TERM=alacritty|plays"
  "a TERM with an escape sequence|TERM=\"\$(printf 'xterm\\033[2J')\"|Error: the terminal type \"xterm\\x1b[2J\" is unknown here"
  "no TERM|-u TERM|Error: TERM is not set"
  "empty TERM|TERM=|Error: TERM is not set"
)

joined_text() { "${TM[@]}" capture-pane -p -J -t g; }

# expect_error WHAT LINE: the program has ended with status 1 and the one
# Error line starting with LINE, and nothing else, on the terminal.
expect_error() {
  local what=$1 outcome=$2 lines
  # A long Error line wraps on the terminal: read it joined.
  if wait_exit 10 && joined_text | grep -qF -- "$outcome"; then
    pass "$what: $(joined_text | grep -F -- "Error" | head -1)"
  else
    fail "$what: no \"$outcome\" line"
    pane_text | head -5 >&2
  fi
  lines=$(joined_text | grep -v '^$' | grep -vc -e 'after-the-game' -e '^shell>' -e '^Error: ')
  [ "$lines" = 0 ] && pass "$what: nothing but the Error line" ||
    fail "$what: $lines other lines on the terminal"
  check_ended "$what" 1
}

for c in "${cases[@]}"; do
  IFS='|' read -r what environment outcome <<<"$c"
  harden_pane 80 25 "env $environment '$PROG'"
  if [ "$outcome" = plays ]; then
    if reach_menu && pane_text | sed -n 2p | grep -q '░░░╔═══'; then
      pass "$what: the menu, glyphs right"
    else
      fail "$what: no menu or wrong glyphs"
      pane_text | head -5 >&2
    fi
    keys 1
    wait_text "Geef Uw inzet" 10 && pass "$what: a betting round" || fail "$what: no betting round"
    keys Escape
    reach_menu || fail "$what: Esc did not lead back to the menu"
    keys 9
    check_ended "$what" 0
  else
    expect_error "$what" "$outcome"
  fi
done

# Five file descriptors: the terminal's three and the signal pipe's two
# leave none to read the terminal's description with; the Error line says
# so, not that the type is unknown.
# (Not in a sanitizer build: UBSan's own checks need descriptors too, and
# without them report the program's way out as a fault.)
if ldd "$PROG" | grep -q libubsan; then
  echo "skipped: 5 file descriptors (a sanitizer build)"
else
  harden_pane 80 25 "(ulimit -n 5; exec '$PROG')"
  expect_error "5 file descriptors" "Error: cannot read the description of the terminal type \"xterm-256color\": no file descriptor is free"
fi
finish
