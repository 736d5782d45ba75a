#!/usr/bin/env bash
# The Windows release built twice from scratch, SDL2 included, in two
# folders: the two zips are the same bytes.
# Usage: tests/windows/reproducible.sh [FIRST_BUILD_DIR]   (default build-windows,
#        built by tools/build-windows.sh first)
set -euo pipefail
cd "$(dirname "$0")/../.."
first=${1:-build-windows}
second=$(mktemp -d "$PWD/build-windows-again.XXXXXX")
trap 'rm -rf "$second"' EXIT
GLIM_WINDOWS_BUILD=$second bash tools/build-windows.sh >"$second/build.log" 2>&1 ||
  { tail -20 "$second/build.log"; echo "FAIL: the second build failed" >&2; exit 1; }
a=$(ls "$first"/glimbortuvaks-*-windows-x64.zip)
b=$second/$(basename "$a")
if cmp "$a" "$b"; then
  echo "ok: two builds, the same zip ($(basename "$a"), $(stat -c %s "$a") bytes, sha256 $(sha256sum <"$a" | cut -c1-16))"
else
  unzip -lv "$a"
  unzip -lv "$b"
  echo "FAIL: two builds gave different zips" >&2
  exit 1
fi
