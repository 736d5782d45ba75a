#!/usr/bin/env bash
# The README's two commands on a fresh Debian 12, as root (CI): a minimal
# bookworm made by mmdebstrap from this machine's own apt sources, the
# project cloned into it with git, then as a newcomer would:
#   bash tools/play.sh --build-only   installs what playing needs and builds
#   bash tools/test.sh                installs the test packages, runs every test
#                                     (the web page's with Debian's own Node.js)
#   bash tools/play.sh                in tmux: the game starts, 9 leaves it
# so both orders are proven: play.sh before test.sh and after it. test.sh
# runs in a network namespace of its own (its X and web servers must not meet
# this machine's), so its downloads come first, by the same install-deps.sh
# call and npm ci that test.sh makes.
#   tests/packaging/fresh_bookworm.sh [REPO]   REPO: what to clone (default: this checkout)
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=${1:-$PWD}
[ "$(id -u)" -eq 0 ] || { echo "fresh_bookworm.sh: run as root (it makes a chroot)" >&2; exit 2; }
bash tools/install-deps.sh --chroot

root=$(mktemp -d /var/tmp/glim-bookworm.XXXXXX)
sources=$(mktemp -d)
mounted=()
cleanup() {
  local p m
  # Whatever still runs inside the chroot (a tmux server, an X server).
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -9 "${p#/proc/}" 2>/dev/null
  done
  for ((m = ${#mounted[@]} - 1; m >= 0; m--)); do
    umount "${mounted[m]}" 2>/dev/null || umount -l "${mounted[m]}" || true
  done
  rm -rf --one-file-system "$root" "$sources"
}
trap cleanup EXIT
mount_in() { # mount_in TARGET ARGS...
  local target=$root$1
  shift
  mount "$@" "$target"
  mounted+=("$target")
}
step() {
  echo
  echo "== [$(date -u +%H:%M:%S), $((SECONDS - started)) s] $*"
}
started=$SECONDS

# The machine's own sources, of the bookworm suites only (a Node.js or other
# third-party source would bring in what a stock Debian 12 does not have).
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && grep -E '^\s*deb\s+(\[[^]]*\]\s+)?\S+\s+bookworm(-[a-z]+)?\s' "$f" >>"$sources/one-line.list" || true
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # deb822 stanzas, blank-line separated: keep those whose Suites are bookworm's.
  awk -v RS= -v ORS='\n\n' '/(^|\n)Suites:[ \t]*bookworm/' "$f" >>"$sources/deb822.sources"
done
mirrors=()
for f in "$sources"/*; do [ -s "$f" ] && mirrors+=("$f"); done
[ ${#mirrors[@]} -gt 0 ] || { echo "no bookworm sources in /etc/apt" >&2; exit 1; }
# A proxy the machine's apt is told to use, the chroot's apt uses too.
aptopts=()
while IFS= read -r line; do aptopts+=(--aptopt="$line"); done < <(apt-config dump | grep -E '^Acquire::[a-z]+::Proxy ' || true)

step "mmdebstrap: a minimal bookworm in $root"
mmdebstrap --variant=minbase --include=ca-certificates "${aptopts[@]}" bookworm "$root" "${mirrors[@]}"
# The certificate authorities this machine adds to Debian's (a local mirror's
# or proxy's), so that the chroot reaches the npm registry as the machine does.
if compgen -G "/usr/local/share/ca-certificates/*" >/dev/null; then
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates >/dev/null
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount_in /proc -t proc proc
mount_in /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts
mount_in /dev/shm -t tmpfs -o mode=1777 shm

step "git clone $repo"
git clone --quiet --no-hardlinks "$repo" "$root/root/glimbortuvaks"
git -C "$root/root/glimbortuvaks" log --oneline -1

# A newcomer's shell: root's usual PATH, a UTF-8 locale, nothing of this
# machine's environment but CI's own switches.
chroot_env=(env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  LANG=C.UTF-8 TERM=xterm-256color CI="${CI:-}" GLIM_WERROR="${GLIM_WERROR:-}" GLIM_JOBS="${GLIM_JOBS:-}")
in_chroot() {
  chroot "$root" "${chroot_env[@]}" bash -c "cd /root/glimbortuvaks && $1"
}
# The same in a network namespace of its own with only the loopback: the X
# servers, tmux servers and web servers of the tests inside cannot meet
# those of this machine (X's abstract sockets belong to the namespace, and
# the chroot cannot see this machine's X lock files).
in_chroot_offline() {
  unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh \
    chroot "$root" "${chroot_env[@]}" bash -c "cd /root/glimbortuvaks && $1"
}

step "bash tools/play.sh --build-only"
in_chroot "bash tools/play.sh --build-only"
in_chroot "build/glimbortuvaks --version"

# test.sh's downloads (the same install-deps.sh call it makes, and the web
# test's npm packages) over the network; then test.sh itself, which finds
# them there, offline.
step "test.sh's packages: bash tools/install-deps.sh --tests --web --packaging, npm ci"
in_chroot "bash tools/install-deps.sh --tests --web --packaging && cd tests/web && npm ci --no-audit --no-fund"
step "bash tools/test.sh"
in_chroot_offline "bash tools/test.sh"
# The web test ran with the Node.js of Debian's own package (the chroot has
# Debian's sources only).
in_chroot 'echo "node $(node --version): $(dpkg -S "$(readlink -f "$(command -v node)")")"; dpkg-query -W nodejs npm'

step "bash tools/play.sh in tmux, after test.sh: the game starts, 9 leaves it"
# (on the machine's network: the tmux server's socket is in the chroot's /tmp)
in_chroot "tmux -L fresh -f /dev/null new-session -d -x 80 -y 25 -s play \
  'bash tools/play.sh --no-sound; echo \$? >/tmp/play-status; sleep 600'"
shown=0
for ((i = 0; i < 1200; i++)); do
  if in_chroot "tmux -L fresh capture-pane -p -t play" | grep -qF "Kies een mogelijkheid"; then
    shown=1
    break
  fi
  sleep 0.1
done
[ "$shown" = 1 ] || { in_chroot "tmux -L fresh capture-pane -p -t play" >&2; echo "FAIL: play.sh showed no menu" >&2; exit 1; }
echo "ok: play.sh shows the title screen's menu"
in_chroot "tmux -L fresh send-keys -t play 9"
for ((i = 0; i < 100; i++)); do
  [ -s "$root/tmp/play-status" ] && break
  sleep 0.1
done
[ "$(cat "$root/tmp/play-status" 2>/dev/null)" = 0 ] ||
  { echo "FAIL: 9 did not end play.sh's game with status 0: '$(cat "$root/tmp/play-status" 2>/dev/null)'" >&2; exit 1; }
echo "ok: 9 ends the game, status 0"
in_chroot "tmux -L fresh kill-server" || true

step "done: the README's two commands pass on a fresh bookworm"
