# Fresh Debian 12 systems for the packaging checks (sourced, as root): a
# minimal bookworm made once by mmdebstrap from this machine's own apt
# sources, unpacked as often as a check needs a system of its own, each with
# /proc, /dev/pts and /dev/shm mounted, the project cloned into /root; all of
# it taken down when the script ends (a subshell that makes systems takes
# them down itself: trap chroot_teardown EXIT in it).
#   chroot_setup                 once: mmdebstrap's tarball (needs tools/install-deps.sh --chroot)
#   chroot_new NAME REPO [COMMIT]  a fresh system in $CHROOT_ROOT[NAME], REPO cloned into /root/glimbortuvaks
#   in_chroot NAME COMMAND       COMMAND in it, in the project's folder, as a newcomer's root shell
# The downloaded .deb files are kept in one cache beside the systems, which
# every system's apt uses: each package comes from the mirror once, but is
# installed in each system as on a machine that never had it.
#   GLIM_CHROOT_CACHE=DIR   the tarball and the cache kept in DIR, for the
#                           next script that makes systems (CI's stages);
#                           a tarball there already is used as it is

CHROOT_WORK=$(mktemp -d /var/tmp/glim-bookworm.XXXXXX)
CHROOT_CACHE=${GLIM_CHROOT_CACHE:-$CHROOT_WORK}
declare -A CHROOT_ROOT=()
CHROOT_MOUNTS=()
# chroot_teardown: the systems made here (in this shell or subshell) go:
# whatever still runs inside them (a tmux server, an X server), their mounts,
# their files.
chroot_teardown() {
  local p m root
  for root in "${CHROOT_ROOT[@]}"; do
    for p in /proc/[0-9]*; do
      [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -9 "${p#/proc/}" 2>/dev/null
    done
  done
  for ((m = ${#CHROOT_MOUNTS[@]} - 1; m >= 0; m--)); do
    umount "${CHROOT_MOUNTS[m]}" 2>/dev/null || umount -l "${CHROOT_MOUNTS[m]}" || true
  done
  for root in "${CHROOT_ROOT[@]}"; do rm -rf --one-file-system "$root"; done
  CHROOT_ROOT=() CHROOT_MOUNTS=()
}
trap 'chroot_teardown; rm -rf --one-file-system "$CHROOT_WORK"' EXIT

# chroot_mount ROOT TARGET MOUNT-ARGUMENTS...
chroot_mount() {
  local target=$1$2
  shift 2
  mount "$@" "$target"
  CHROOT_MOUNTS+=("$target")
}

chroot_setup() {
  local f sources=$CHROOT_WORK/sources line
  mkdir -p "$sources" "$CHROOT_CACHE/debs"
  if [ -s "$CHROOT_CACHE/bookworm.tar" ]; then
    echo "the minimal bookworm made earlier: $CHROOT_CACHE/bookworm.tar"
    return 0
  fi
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
  local mirrors=()
  for f in "$sources"/*; do [ -s "$f" ] && mirrors+=("$f"); done
  [ ${#mirrors[@]} -gt 0 ] || { echo "no bookworm sources in /etc/apt" >&2; return 1; }
  # A proxy the machine's apt is told to use, the systems' apt uses too.
  local aptopts=()
  while IFS= read -r line; do aptopts+=(--aptopt="$line"); done < <(apt-config dump | grep -E '^Acquire::[a-z]+::Proxy ' || true)
  mmdebstrap --variant=minbase --include=ca-certificates "${aptopts[@]}" bookworm "$CHROOT_WORK/bookworm.tar" "${mirrors[@]}"
  [ "$CHROOT_CACHE" = "$CHROOT_WORK" ] || mv "$CHROOT_WORK/bookworm.tar" "$CHROOT_CACHE/bookworm.tar"
}

# chroot_new NAME REPO [COMMIT]: REPO cloned with git into /root/glimbortuvaks
# of a fresh system, at COMMIT (default: its HEAD).
chroot_new() {
  local name=$1 repo=$2 commit=${3:-} root=$CHROOT_WORK/$1
  mkdir "$root"
  CHROOT_ROOT[$name]=$root
  tar -C "$root" -xf "$CHROOT_CACHE/bookworm.tar"
  # The certificate authorities this machine adds to Debian's (a local
  # mirror's or proxy's), so that the system reaches the npm registry as the
  # machine does.
  if compgen -G "/usr/local/share/ca-certificates/*" >/dev/null; then
    cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
    chroot "$root" update-ca-certificates >/dev/null
  fi
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  chroot_mount "$root" /proc -t proc proc
  chroot_mount "$root" /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts
  chroot_mount "$root" /dev/shm -t tmpfs -o mode=1777 shm
  chroot_mount "$root" /var/cache/apt/archives --bind "$CHROOT_CACHE/debs"
  git clone --quiet --no-hardlinks "$repo" "$root/root/glimbortuvaks"
  [ -z "$commit" ] || git -C "$root/root/glimbortuvaks" checkout --quiet "$commit"
  echo "$name: a fresh bookworm in $root, $(git -C "$root/root/glimbortuvaks" log --oneline -1)"
}

# in_chroot NAME COMMAND: COMMAND (a bash command line) in the project's folder
# of system NAME, with a newcomer's environment: root's usual PATH, a UTF-8
# locale, a terminal type, and nothing of this machine's (CI's switches
# included: the commands run as a newcomer runs them).
in_chroot() {
  chroot "${CHROOT_ROOT[$1]}" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=xterm-256color bash -c "cd /root/glimbortuvaks && $2"
}
