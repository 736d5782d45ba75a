#!/usr/bin/env bash
# The Debian package end to end, as root on a machine it may change (CI):
# builds it (tools/build-deb.sh: dpkg-buildpackage), and again in another
# folder without running its tests (nocheck, while the checks below run) to
# compare the bytes; checks the build log for warnings, the
# program's hardening, its man page, desktop entries, metainfo, icons and
# lintian's verdict (--pedantic, no error and no warning, on the binary
# packages and on the source package made beside them); runs the package's
# autopkgtest (which installs it and plays a round from /usr/games in tmux),
# installs it with apt, runs the installed program (--version, --help, the
# desktop entry's window), purges it and checks that nothing of it is left.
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
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null 2>&1 || { echo "$0: it installs and purges the package: run it as root" >&2; exit 1; }
  sudo=(sudo)
fi

bash tools/build-deb.sh
deb=$(ls build-deb/glimbortuvaks_*.deb)
deb_version=$(dpkg-deb -f "$deb" Version)
version=${deb_version%-*}
src=build-deb/glimbortuvaks-$version
work=$(mktemp -d)
again=
cleanup() {
  [ -z "$again" ] || wait "$again" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The second build runs beside the checks up to the source package's (none
# of them installs anything). Without its tests: they leave nothing in the
# packages, and nocheck must not change what is in them.
echo "== a second build in another folder, without its tests (DEB_BUILD_OPTIONS=nocheck), beside the checks below"
GLIM_DEB_OUT="$work/again" DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" \
  bash tools/build-deb.sh >"$work/again.log" 2>&1 &
again=$!

echo "== the build log"
if grep -n -i -E 'warning[: ]' build-deb/build.log; then
  fail "the package build printed warnings (above)"
else
  pass "the package build printed no warning"
fi
grep -q -E '^100% tests passed, 0 tests failed out of [1-9]' build-deb/build.log &&
  pass "dh_auto_test: $(grep -m1 -o -E 'out of [0-9]+' build-deb/build.log | grep -o -E '[0-9]+') tests, all passed" ||
  fail "dh_auto_test ran no test or a test failed"

echo "== hardening"
dpkg-deb -x "$deb" "$work/unpacked"
bin="$work/unpacked/usr/games/glimbortuvaks"
# Each listing is read whole before it is searched: grep -q stops at the first
# match, and under pipefail the SIGPIPE that readelf then gets fails the check.
headers=$(readelf -h -l -d "$bin")
dynamic_symbols=$(readelf --dyn-syms -W "$bin")
grep -q 'Type: *DYN' <<<"$headers" && pass "position-independent executable" || fail "not a PIE"
grep -q GNU_RELRO <<<"$headers" && pass "read-only relocations" || fail "no RELRO"
grep -q -E 'BIND_NOW|FLAGS.*NOW' <<<"$headers" && pass "immediate binding" || fail "no BIND_NOW"
grep -q __stack_chk_fail <<<"$dynamic_symbols" && pass "stack protector" || fail "no stack protector"
grep -q -E '__[a-z]+_chk@' <<<"$dynamic_symbols" && pass "fortified functions" || fail "no _FORTIFY_SOURCE"

echo "== $deb"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb" | tee "$work/contents"

echo "== static checks"
# One version: the CMake project's, in the package, the changelog, the metainfo and the man page.
grep -m1 -E '^## \[[0-9]' CHANGELOG.md | grep -qF "## [$version] - " && pass "CHANGELOG.md's newest release is $version" ||
  fail "CHANGELOG.md's newest release is not $version: $(grep -m1 -E '^## \[[0-9]' CHANGELOG.md)"
grep -m1 -o '<release version="[^"]*"' packaging/*.metainfo.xml | grep -qF "\"$version\"" &&
  pass "the metainfo's newest release is $version" || fail "the metainfo's newest release is not $version"
man_page=$src/debian/build/packaging/glimbortuvaks.6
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
changes=$(ls build-deb/glimbortuvaks_*.changes)
lintian --pedantic --tag-display-limit 0 "$changes" 2>&1 | grep -v "^running with root privileges" | tee "$work/lintian" || true
if grep -q -E "^[EW]:" "$work/lintian"; then fail "lintian --pedantic reports errors or warnings"; else
  pass "lintian --pedantic $changes: no error, no warning"
fi

echo "== the source package (dpkg-source) and lintian on it"
# The upstream tarball is the committed tree without debian/, as a release
# would be; debian/ goes beside it as the package's own part.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  srcpkg="$work/source"
  mkdir -p "$srcpkg/glimbortuvaks-$version"
  git archive --format=tar --prefix="glimbortuvaks-$version/" HEAD -- . ':(exclude)debian' |
    gzip -9n >"$srcpkg/glimbortuvaks_$version.orig.tar.gz"
  tar -C "$srcpkg" -xzf "$srcpkg/glimbortuvaks_$version.orig.tar.gz"
  git archive --format=tar HEAD debian | tar -C "$srcpkg/glimbortuvaks-$version" -xf -
  if (cd "$srcpkg/glimbortuvaks-$version" && dpkg-buildpackage -S -us -uc -d) >"$work/source.log" 2>&1; then
    pass "dpkg-buildpackage -S: $(cd "$srcpkg" && ls ./*.dsc | sed 's|^\./||')"
    lintian --pedantic --tag-display-limit 0 "$srcpkg"/*.dsc 2>&1 | grep -v "^running with root privileges" |
      tee "$work/lintian-source" || true
    if grep -q -E "^[EW]:" "$work/lintian-source"; then fail "lintian --pedantic on the source: errors or warnings"; else
      pass "lintian --pedantic on the source package: no error, no warning"
    fi
  else
    cat "$work/source.log"
    fail "dpkg-buildpackage -S"
  fi
fi

echo "== the second build: the same bytes"
if wait "$again"; then
  for f in build-deb/*.deb; do
    if cmp -s "$f" "$work/again/${f##*/}"; then
      pass "${f##*/} is the same built in $work/again without its tests"
    else
      fail "${f##*/} differs when built in another folder without its tests"
    fi
  done
else
  cat "$work/again.log"
  fail "the second build"
fi
again=

echo "== autopkgtest (installs the package here)"
if autopkgtest "$deb" "$src/" -- null >"$work/autopkgtest.log" 2>&1; then
  grep -E '^(ok|FAIL):' "$work/autopkgtest.log" || true
  pass "autopkgtest: $(grep -E '^[a-z-]+ +PASS' "$work/autopkgtest.log" | sort -u | tr -s ' ' | paste -sd ',')"
else
  cat "$work/autopkgtest.log"
  fail "autopkgtest"
fi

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

# The desktop menu's entry, as a desktop starts it: its Exec line with no
# terminal, on an X display (Xvfb), the PATH a desktop session has. The
# window opens; 9 in its menu ends the game with status 0.
echo "== the desktop entry opens the window (Xvfb)"
entry=/usr/share/applications/glimbortuvaks.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$exec_line" ] && pass "the desktop entry runs: $exec_line" || fail "no Exec line in $entry"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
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
