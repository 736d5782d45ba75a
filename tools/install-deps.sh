#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, where missing.
#   tools/install-deps.sh          what building and playing needs
#   tools/install-deps.sh --tests  also what the tests need
set -euo pipefail

packages=(cmake g++ make pkg-config libncurses-dev libsdl2-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev googletest tmux sox python3 valgrind
             clang libclang-rt-14-dev)
fi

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
