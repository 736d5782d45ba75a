#!/usr/bin/env bash
# One version: the CMake project's, which the program's --version, the man
# page, CHANGELOG.md's newest release, the metainfo's newest release and the
# upstream part of debian/changelog's newest entry must all name. Usage: one_version.sh PROGRAM VERSION SOURCE_DIR MAN_PAGE
set -u
prog=$1 version=$2 src=$3 man_page=$4
failures=0
check() {
  local what=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then
    echo "ok: $what: $got"
  else
    echo "FAIL: $what: '$got', want '$want'" >&2
    failures=$((failures + 1))
  fi
}
check "--version" "$("$prog" --version)" "glimbortuvaks $version"
check "CHANGELOG.md's newest release" \
  "$(grep -m1 -E '^## \[[0-9]' "$src/CHANGELOG.md" | sed -E 's/^## \[([^]]*)\].*/\1/')" "$version"
check "the metainfo's newest release" \
  "$(grep -m1 -o '<release version="[^"]*"' "$src"/packaging/*.metainfo.xml | sed -E 's/.*"(.*)"/\1/')" "$version"
check "debian/changelog's newest entry" \
  "$(sed -n -E '1s/^glimbortuvaks \(([^)-]*)-[^)]*\).*/\1/p' "$src/debian/changelog")" "$version"
check "the man page's footer" "$(sed -n -E 's/^\.TH .*"glimbortuvaks ([^"]*)".*/\1/p' "$man_page")" "$version"
exit $((failures != 0))
