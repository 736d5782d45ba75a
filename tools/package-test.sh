#!/usr/bin/env bash
# The Debian package end to end, as root on a machine it may change (CI):
# builds it (tools/build-deb.sh), checks its man page, desktop entries,
# metainfo, icons and lintian's verdict, installs it with apt, runs the
# installed program (--version, --help, a game in tmux started from
# /usr/games), purges it and checks that nothing of it is left.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8

FAILURES=0
fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}
pass() { echo "ok: $*"; }

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

bash tools/build-deb.sh
deb=$(ls build-deb/glimbortuvaks_*.deb)
deb_version=$(dpkg-deb -f "$deb" Version)
version=${deb_version%-*}
work=$(mktemp -d)
sock="glim-package-$$"
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== $deb"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb" | tee "$work/contents"

echo "== static checks"
# One version: the CMake project's, in the package, the changelog, the metainfo and the man page.
grep -m1 -E '^## \[[0-9]' CHANGELOG.md | grep -qF "## [$version] - " && pass "CHANGELOG.md's newest release is $version" ||
  fail "CHANGELOG.md's newest release is not $version: $(grep -m1 -E '^## \[[0-9]' CHANGELOG.md)"
grep -m1 -o '<release version="[^"]*"' packaging/*.metainfo.xml | grep -qF "\"$version\"" &&
  pass "the metainfo's newest release is $version" || fail "the metainfo's newest release is not $version"
man_page=build-deb/packaging/glimbortuvaks.6
grep -q "^\.TH GLIMBORTUVAKS 6 .*\"glimbortuvaks $version\"" "$man_page" && pass "the man page says $version" ||
  fail "the man page's title line: $(grep '^\.TH' "$man_page")"

out=$(mandoc -T lint -W all "$man_page" 2>&1) && [ -z "$out" ] && pass "mandoc -T lint: clean" || fail "mandoc -T lint: $out"
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null) && [ -z "$out" ] &&
  pass "man --warnings -l: clean" || fail "man --warnings -l: $out"
out=$(groff -ww -man -z "$man_page" 2>&1) && [ -z "$out" ] && pass "groff -ww: clean" || fail "groff -ww: $out"
lexgrog "$man_page" | grep -q ': "glimbortuvaks - ' && pass "lexgrog reads the NAME line" ||
  fail "lexgrog: $(lexgrog "$man_page" 2>&1)"
desktop-file-validate packaging/*.desktop && pass "desktop-file-validate: clean" || fail "desktop-file-validate"
appstreamcli validate --no-net packaging/*.metainfo.xml && pass "appstreamcli validate: accepted" ||
  fail "appstreamcli validate"
python3 tools/make-icons.py --check && pass "the icons are what tools/make-icons.py draws" || fail "the icons are stale"

echo "== lintian"
lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "^running with root privileges" | tee "$work/lintian" || true
if grep -q "^E:" "$work/lintian"; then fail "lintian reports errors"; else pass "lintian: no errors"; fi

echo "== install"
"${sudo[@]}" apt-get install -y -qq "./$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
dpkg-query -W -f='${Status} ${Version}\n' glimbortuvaks | grep -qx "install ok installed $deb_version" &&
  pass "installed $deb_version" || fail "not installed: $(dpkg-query -W glimbortuvaks 2>&1)"
prog=/usr/games/glimbortuvaks
[ -x "$prog" ] && pass "$prog is there" || fail "$prog is missing"
[ "$("$prog" --version)" = "glimbortuvaks $version" ] && pass "--version: glimbortuvaks $version" ||
  fail "--version printed: $("$prog" --version 2>&1)"
"$prog" --help | grep -q "^Usage: glimbortuvaks" && pass "--help prints the usage" || fail "--help: $("$prog" --help 2>&1)"
if "$prog" --version >/dev/full 2>/dev/null; then fail "--version >/dev/full: status 0"; else pass "--version >/dev/full fails"; fi
[ "$(man -w 6 glimbortuvaks 2>/dev/null)" = /usr/share/man/man6/glimbortuvaks.6.gz ] && pass "man 6 glimbortuvaks finds the page" ||
  fail "man -w 6 glimbortuvaks: $(man -w 6 glimbortuvaks 2>&1)"

# A game in a terminal, started from /usr/games: the menu, the instructions,
# the race screen, Esc and 9.
tm() { tmux -L "$sock" -f /dev/null "$@"; }
screen_has() {
  local i
  for ((i = 0; i < 100; i++)); do
    tm capture-pane -p -t g 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
tm new-session -d -x 80 -y 25 -s g -c /usr/games \
  "env TERM=xterm-256color ./glimbortuvaks --no-sound; echo \$? >'$work/rc'; sleep 30"
if screen_has "Kies een mogelijkheid"; then
  pass "tmux: the menu shows"
  tm send-keys -t g 2
  screen_has "In dit spel kunt U wedden" && pass "tmux: 2 opens the instructions" ||
    fail "tmux: no instructions: $(tm capture-pane -p -t g)"
  tm send-keys -t g Escape
  screen_has "Kies een mogelijkheid" && sleep 0.3
  tm send-keys -t g 1
  screen_has "Geef Uw inzet" && pass "tmux: 1 starts a game, the betting round waits" ||
    fail "tmux: no betting round: $(tm capture-pane -p -t g)"
  sleep 0.3
  tm send-keys -t g Escape
  screen_has "Kies een mogelijkheid" && sleep 0.3
  tm send-keys -t g 9
  for ((i = 0; i < 100; i++)); do [ -s "$work/rc" ] && break; sleep 0.1; done
  [ "$(cat "$work/rc" 2>/dev/null)" = 0 ] && pass "tmux: 9 ends the game, status 0" ||
    fail "tmux: status $(cat "$work/rc" 2>/dev/null || echo none); screen: $(tm capture-pane -p -t g)"
else
  fail "tmux: no menu: $(tm capture-pane -p -t g)"
fi
tm kill-server >/dev/null 2>&1 || true

# The desktop menu's entry, as a desktop starts it: its Exec line with no
# terminal, on an X display (Xvfb), the PATH a desktop session has. The
# window opens; 9 in its menu ends the game with status 0.
echo "== the desktop entry opens the window (Xvfb)"
entry=/usr/share/applications/glimbortuvaks.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$exec_line" ] && pass "the desktop entry runs: $exec_line" || fail "no Exec line in $entry"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -1 "$work/display")
# shellcheck disable=SC2086 # the Exec line is split into words, as a desktop does
(cd / && env -i HOME="$work" PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games DISPLAY="$display" \
  SDL_AUDIODRIVER=dummy $exec_line </dev/null >"$work/window.out" 2>"$work/window.err"; echo $? >"$work/window.rc") &
win=$(DISPLAY=$display timeout 10 xdotool search --sync --name '^Glimbortuvaks$' 2>/dev/null | head -1 || true)
if [ -n "$win" ]; then
  pass "the window opens"
  for ((i = 0; i < 10; i++)); do
    sleep 1
    [ -s "$work/window.rc" ] && break
    DISPLAY=$display xdotool windowfocus --sync "$win" key 9 >/dev/null 2>&1 || true
  done
  [ "$(cat "$work/window.rc" 2>/dev/null)" = 0 ] && pass "9 ends the game in the window, status 0" ||
    fail "window: status $(cat "$work/window.rc" 2>/dev/null || echo none), stderr: $(cat "$work/window.err")"
else
  fail "no window opened; stderr: $(cat "$work/window.err")"
fi
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true

echo "== purge"
"${sudo[@]}" apt-get purge -y -qq glimbortuvaks >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
dpkg-query -W -f='${Status}\n' glimbortuvaks 2>/dev/null | grep -q "install ok" && fail "still installed after purge"
left=0
while read -r mode _ _ _ _ path _; do
  path=${path#.}
  case $mode in
    d*) [[ $path == */glimbortuvaks/ ]] && [ -e "$path" ] && { fail "left behind: $path"; left=1; } ;;
    *) [ -e "$path" ] && { fail "left behind: $path"; left=1; } ;;
  esac
done <"$work/contents"
[ -e /var/lib/dpkg/info/glimbortuvaks.list ] && { fail "dpkg still lists the package's files"; left=1; }
[ "$left" = 0 ] && pass "purge leaves nothing of the package behind"

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES check(s) failed" >&2
  exit 1
fi
echo "all package checks passed"
