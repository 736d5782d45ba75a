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
      packages+=(emscripten chromium firefox-esr python3)
      # Node.js may come from elsewhere with its own npm; only add Debian's when none is there.
      command -v npm >/dev/null 2>&1 || packages+=(nodejs npm) ;;
    --packaging)
      # The package's Build-Depends (debian/control), its tools and checkers.
      packages+=(dpkg-dev debhelper libgtest-dev libgmock-dev lintian autopkgtest man-db mandoc groff-base
                 appstream desktop-file-utils librsvg2-bin python3 tmux xvfb xdotool) ;;
    --bench)
      packages+=(pulseaudio pulseaudio-utils) ;;
    --chroot)
      packages+=(mmdebstrap git ca-certificates iproute2) ;;
    --windows)
      packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools wine wine64
                 dpkg-dev icoutils python3 cmake make) ;;
    *) echo "usage: $0 [--tests] [--web] [--packaging] [--bench] [--chroot] [--windows]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
