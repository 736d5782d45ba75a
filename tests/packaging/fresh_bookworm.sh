#!/usr/bin/env bash
# The README's commands on fresh Debian 12 systems, as a newcomer runs them
# (as root: CI). Each system is a minimal bookworm (mmdebstrap, this
# machine's own apt sources, tests/packaging/chroot_lib.bash) with nothing
# installed beyond it and the project cloned into it; nothing of this
# machine's environment goes in (CI's variables included).
#   test-first   bash tools/test.sh: it installs every package and the web
#                tests' npm modules itself and runs every test (the web page's
#                with Debian's own Node.js); then bash tools/play.sh in tmux:
#                the game starts, 9 leaves it
#   play-first   bash tools/play.sh --build-only: installs what playing needs
#                and builds the game; then bash tools/test.sh, which turns
#                play.sh's build/ into a build of every test: it installs,
#                configures and builds all as in test-first, then runs the
#                tests labelled unit and game (test-first ran every test on a
#                fresh system already; what this order adds is test.sh's
#                install, configure and build after play.sh's, and that the
#                tests it built run)
#   deb          the README's package build by hand: apt-get build-dep ./ (the
#                Build-Depends alone), dpkg-buildpackage -us -uc -b; its tests
#                must be the ones the package build runs here, none skipped
#                that is not skipped here (build-deb/build.log, which
#                tools/package-test.sh or tools/build-deb.sh left, of the same
#                source: CI's package stage)
# The systems are made one after the other (each a whole CPU's work), from
# one mmdebstrap tarball, and share one cache of downloaded .deb files: each
# package is fetched once and installed in each system afresh. CI runs
# test-first in its tests stage, the other two in its fresh stage, with the
# tarball and the cache kept between them (GLIM_CHROOT_CACHE, chroot_lib.bash). The tests'
# servers meet nothing of this machine's: tmux sockets and X lock files are
# in each system's /tmp, the X servers pick a display number no one holds
# (-displayfd) and the web servers a free port.
#   tests/packaging/fresh_bookworm.sh [SYSTEM...]   default: all three
#   GLIM_FRESH_REPO=PATH   what to clone (default: this checkout)
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" -eq 0 ] || { echo "fresh_bookworm.sh: run as root (it makes chroots)" >&2; exit 2; }
systems=("$@")
[ ${#systems[@]} -gt 0 ] || systems=(test-first play-first deb)
for s in "${systems[@]}"; do
  case $s in test-first | play-first | deb) ;; *) echo "usage: $0 [test-first] [play-first] [deb]" >&2; exit 2 ;; esac
done
repo=${GLIM_FRESH_REPO:-$PWD}
# Every system gets the same commit, whatever lands in REPO meanwhile.
commit=$(git -C "$repo" rev-parse HEAD)
bash tools/install-deps.sh --chroot
# shellcheck source=tests/packaging/chroot_lib.bash
source tests/packaging/chroot_lib.bash

started=$SECONDS
step() {
  echo
  echo "== [$(date -u +%H:%M:%S), $((SECONDS - started)) s] $*"
}
step "mmdebstrap: a minimal bookworm"
chroot_setup

# play_in_tmux NAME: play.sh in tmux in system NAME: the menu shows, 9 ends
# the game with status 0.
play_in_tmux() {
  local root=${CHROOT_ROOT[$1]} shown=0 i
  in_chroot "$1" "tmux -L fresh -f /dev/null new-session -d -x 80 -y 25 -s play \
    'bash tools/play.sh --no-sound; echo \$? >/tmp/play-status; sleep 600'"
  for ((i = 0; i < 1200; i++)); do
    if in_chroot "$1" "tmux -L fresh capture-pane -p -t play" | grep -qF "Kies een mogelijkheid"; then
      shown=1
      break
    fi
    sleep 0.1
  done
  [ "$shown" = 1 ] ||
    { in_chroot "$1" "tmux -L fresh capture-pane -p -t play" >&2; echo "FAIL: $1: play.sh showed no menu" >&2; return 1; }
  echo "ok: $1: play.sh shows the title screen's menu"
  in_chroot "$1" "tmux -L fresh send-keys -t play 9"
  for ((i = 0; i < 300; i++)); do  # 30 s at most: a loaded 2-core machine
    [ -s "$root/tmp/play-status" ] && break
    sleep 0.1
  done
  [ "$(cat "$root/tmp/play-status" 2>/dev/null)" = 0 ] ||
    { echo "FAIL: $1: 9 did not end play.sh's game with status 0: '$(cat "$root/tmp/play-status" 2>/dev/null)'" >&2; return 1; }
  echo "ok: $1: 9 ends the game, status 0"
  in_chroot "$1" "tmux -L fresh kill-server" || true
}

# The tests a Debian package build's log names as not run, one a line.
not_run() {
  sed -n '/^The following tests did not run:/,/^$/p' "$1" | grep -E '^\s+[0-9]+ - ' | sed -E 's/^\s+[0-9]+ - //' | sort
}

# Each system on its own: one that fails does not keep the next from running.
failed=()
for s in "${systems[@]}"; do
  set +e
  (
    set -e
    trap chroot_teardown EXIT
    case $s in
      test-first)
        step "test-first: a fresh system"
        chroot_new test-first "$repo" "$commit"
        step "test-first: bash tools/test.sh"
        in_chroot test-first "bash tools/test.sh"
        # The web tests ran with the Node.js of Debian's own package (the
        # system has Debian's sources only).
        in_chroot test-first 'echo "node $(node --version): $(dpkg -S "$(readlink -f "$(command -v node)")")"'
        step "test-first: bash tools/play.sh in tmux, after test.sh: the game starts, 9 leaves it"
        play_in_tmux test-first
        ;;
      play-first)
        step "play-first: a fresh system"
        chroot_new play-first "$repo" "$commit"
        step "play-first: bash tools/play.sh --build-only"
        in_chroot play-first "bash tools/play.sh --build-only && build/glimbortuvaks --version"
        step "play-first: bash tools/test.sh, after play.sh (the tests labelled unit and game)"
        in_chroot play-first "bash tools/test.sh -L '^(unit|game)\$'"
        ;;
      deb)
        step "deb: a fresh system"
        chroot_new deb "$repo" "$commit"
        step "deb: apt-get build-dep ./ (the Build-Depends alone), dpkg-buildpackage -us -uc -b -J$(nproc)"
        in_chroot deb "apt-get update -qq && apt-get build-dep -y -qq ./ >/tmp/build-dep.log 2>&1 ||
                       { cat /tmp/build-dep.log; exit 1; }
                       dpkg-buildpackage -us -uc -b -J$(nproc) >/tmp/build.log 2>&1 || { tail -n 80 /tmp/build.log; exit 1; }"
        log=${CHROOT_ROOT[deb]}/tmp/build.log
        grep -E '^[0-9]+% tests passed' "$log"
        mapfile -t skipped < <(not_run "$log")
        echo "deb: the tests that did not run there: ${skipped[*]:-none}"
        if [ -f build-deb/build.log ]; then
          mapfile -t skipped_here < <(not_run build-deb/build.log)
          here=$(grep -m1 -o -E 'out of [0-9]+' build-deb/build.log)
          there=$(grep -m1 -o -E 'out of [0-9]+' "$log")
          if [ "$here" != "$there" ] || [ "${skipped[*]}" != "${skipped_here[*]}" ]; then
            echo "FAIL: deb: with the Build-Depends alone, tests $there (not run: ${skipped[*]:-none});" \
              "here $here (not run: ${skipped_here[*]:-none}; build-deb/build.log of" \
              "$(date -u -r build-deb/build.log '+%F %H:%M UTC'), for $commit?)" >&2
            exit 1
          fi
          echo "ok: deb: the same tests as the package build here, $there, not run: ${skipped[*]:-none}"
        fi
        ;;
    esac
  )
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $s (status $status)" >&2
    failed+=("$s")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  step "failed: ${failed[*]} (of ${systems[*]})"
  exit 1
fi
step "done: ${systems[*]}"
