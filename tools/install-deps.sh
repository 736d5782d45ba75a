#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, where missing.
#   tools/install-deps.sh          what building and playing needs
#   tools/install-deps.sh --tests  also what the native tests need (a private
#                                  PulseAudio server and its recorder among them)
#   tools/install-deps.sh --web    what the web page and its browser test need
#   tools/install-deps.sh --packaging  what the Debian package and its checks need
#   tools/install-deps.sh --bench  what bench/run.sh needs beyond the tests' packages
#                                  (a private PulseAudio server, its recorder)
#   tools/install-deps.sh --chroot     what CI's test on a fresh bookworm needs
#   tools/install-deps.sh --windows    what the Windows cross build needs (mingw-w64,
#                                      wine to run it, dpkg-dev for SDL2's Debian source)
set -euo pipefail

packages=(cmake g++ make pkg-config libncurses-dev libsdl2-dev)
for option in "$@"; do
  case "$option" in
    --tests)
      packages+=(libgtest-dev libgmock-dev libbenchmark-dev googletest tmux sox python3 valgrind
                 clang libclang-rt-14-dev clang-format console-setup-linux
                 libpng-dev libx11-dev libxtst-dev xvfb xdotool imagemagick openbox
                 pulseaudio pulseaudio-utils) ;;
    --web)
      packages+=(emscripten esbuild chromium firefox-esr python3)
      # Node.js may come from elsewhere with its own npm; only add Debian's when none is there.
      command -v npm >/dev/null 2>&1 || packages+=(nodejs npm) ;;
    --packaging)
      # The package's Build-Depends (debian/control), its tools and checkers.
      packages+=(dpkg-dev debhelper libgtest-dev libgmock-dev appstream console-setup-linux desktop-file-utils
                 libpng-dev mandoc python3 valgrind-if-available
                 lintian autopkgtest man-db groff-base librsvg2-bin tmux xvfb xdotool) ;;
    --bench)
      packages+=(pulseaudio pulseaudio-utils) ;;
    --chroot)
      packages+=(mmdebstrap git ca-certificates) ;;
    --windows)
      packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools wine wine64
                 dpkg-dev icoutils python3 cmake make) ;;
    *) echo "usage: $0 [--tests] [--web] [--packaging] [--bench] [--chroot] [--windows]" >&2; exit 2 ;;
  esac
done

missing=()
# Each package once (the lists share some).
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

# As root, apt-get itself; else through sudo; with neither, say what to run.
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "$0: missing packages and no sudo here; as root, run: apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo env DEBIAN_FRONTEND=noninteractive)
fi
# apt's and dpkg's own output goes to a log, a line here for each step; the
# log's end and its path when a step fails. Another apt run on this machine is
# waited for, not failed on.
log=$(mktemp "${TMPDIR:-/tmp}/glim-install-deps.XXXXXX.log")
export DEBIAN_FRONTEND=noninteractive
apt_get=("${sudo[@]}" apt-get -y -o DPkg::Lock::Timeout=600)
step() { # step WHAT COMMAND...: runs COMMAND into the log
  local what=$1
  shift
  echo "  $what"
  if ! "$@" >>"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "$0: $what failed; apt's whole output: $log" >&2
    exit 1
  fi
}
echo "Installing ${#missing[@]} Debian packages and what they need: ${missing[*]} (apt's output: $log)"
step "apt-get update: the package lists" "${apt_get[@]}" update
step "downloading the packages" "${apt_get[@]}" install --download-only --no-install-recommends "${missing[@]}"
step "unpacking and setting them up" "${apt_get[@]}" install --no-install-recommends "${missing[@]}"
echo "Installed."
