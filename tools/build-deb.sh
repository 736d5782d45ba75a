#!/usr/bin/env bash
# Builds the Debian package from debian/ into build-deb/: a copy of the source
# tree in build-deb/glimbortuvaks-<version>/, built there by
# dpkg-buildpackage -us -uc -b (dh and CMake with every hardening flag, the
# unit and game tests run on the way), so the .deb, its debug symbols and
# the .changes land in build-deb/.
#   bash tools/build-deb.sh     then: sudo apt install ./build-deb/glimbortuvaks_*.deb
#   GLIM_DEB_OUT=DIR bash tools/build-deb.sh    into DIR instead of build-deb/
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --packaging

out=${GLIM_DEB_OUT:-build-deb}
upstream=$(dpkg-parsechangelog -S Version)
upstream=${upstream%-*}
src="$out/glimbortuvaks-$upstream"
echo "== copying the source to $src"
rm -rf "$out"
mkdir -p "$src"
# The files of the checkout as they stand (committed or not, never what git
# ignores); outside git, everything but the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | tar --null -T - -cf - | tar -C "$src" -xf -
else
  tar --exclude='./build*' --exclude=./web --exclude=./tests/web/node_modules -cf - . | tar -C "$src" -xf -
fi

echo "== dpkg-buildpackage -us -uc -b (the log: $out/build.log)"
if ! (cd "$src" && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log" >&2
  echo "dpkg-buildpackage failed: the whole log is $out/build.log" >&2
  exit 1
fi
ls "$out"/glimbortuvaks_*.deb "$out"/glimbortuvaks_*.changes
