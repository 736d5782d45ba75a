#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian 12 with mingw-w64: installs what
# it needs (apt), builds SDL2 from Debian's own source package into a cache
# folder of the build tree, then glimbortuvaks.exe (static: no DLL beside it)
# and the release zip dist/glimbortuvaks-<version>-windows-x64.zip.
#   tools/build-windows.sh [--tests]   --tests also builds the tests (GoogleTest
#                                      from Debian's source) and runs them under wine
#   GLIM_WINDOWS_BUILD=DIR             the build folder (default build-windows)
#   GLIM_JOBS=N                        build with N jobs (default: every core)
# Nothing is downloaded but Debian's packages and Debian's source of SDL2.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${GLIM_WINDOWS_BUILD:-build-windows}
jobs=${GLIM_JOBS:-$(nproc)}
tests=OFF
for option in "$@"; do
  case "$option" in
    --tests) tests=ON ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
  esac
done

echo "== the packages the Windows build needs (tools/install-deps.sh --windows)"
bash tools/install-deps.sh --windows $([ "$tests" = ON ] && echo --tests)

mkdir -p "$build"
build=$(cd "$build" && pwd)
cache=$build/sdl2-cache
toolchain=$root/cmake/mingw-w64.cmake

# SDL2's source: the version of Debian's libsdl2-dev, from the archive apt
# already uses, through a private apt configuration (the system's sources
# stay as they are).
sdl_prefix=$cache/prefix
if [ ! -f "$sdl_prefix/lib/libSDL2.a" ]; then
  echo "== SDL2 from Debian's source package, built for Windows in $cache"
  rm -rf "$cache"
  mkdir -p "$cache/apt/lists/partial" "$cache/apt/archives/partial" "$cache/src"
  uri=$(python3 tools/debian-archive.py)
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  echo "deb-src [signed-by=$keyring] $uri bookworm main" >"$cache/apt/sources.list"
  apt_private=(-o Dir::Etc::SourceList="$cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o Dir::State::Lists="$cache/apt/lists" -o Dir::Cache="$cache/apt"
               -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  apt-get "${apt_private[@]}" update -qq
  version=$(dpkg-query -W -f='${source:Version}' libsdl2-dev)
  (cd "$cache/src" && apt-get "${apt_private[@]}" source -qq "libsdl2=$version" >/dev/null)
  sdl_src=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name 'libsdl2-*' | head -n1)
  # No folder of this build in the library's text: the same bytes from any.
  cmake -S "$sdl_src" -B "$cache/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdl_prefix" \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$cache=." \
    -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF >"$cache/configure.log"
  cmake --build "$cache/build" -j"$jobs" >"$cache/build.log"
  cmake --install "$cache/build" >/dev/null
  rm -rf "$cache/build" "$cache/src" "$cache/apt"
fi

# Wine runs the tests (and the build's test discovery): a prefix of the
# build tree's own, made once (its first start takes some seconds).
export WINEPREFIX=$build/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$tests" = ON ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== a wine prefix in $WINEPREFIX"
  wineboot -i >"$build/wineboot.log" 2>&1
fi

echo "== glimbortuvaks.exe in $build"
cmake -S . -B "$build/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$sdl_prefix" -DGLIM_TESTS="$tests" -DGLIM_BENCH=OFF >/dev/null
# The build runs each test program once under wine to list its tests; under a
# heavy load one such start was seen to fail with nothing printed, so a
# failed build is tried once more before it counts (a real fault fails again).
if ! cmake --build "$build/game" -j"$jobs"; then
  echo "== the build once more (a wine start in the test listing failed)"
  cmake --build "$build/game" -j"$jobs"
fi
zip=$(ls "$build"/game/dist/glimbortuvaks-*-windows-x64.zip)
cp "$zip" "$build/"
echo "== $build/$(basename "$zip")"

if [ "$tests" = ON ]; then
  echo "== the tests under wine"
  # Now and then wine does not return once a test program has ended (the
  # test printed its pass and ran into its time limit): a test is run up to
  # three times before it counts as failed, so only a test that fails each
  # time fails the stage.
  ctest --test-dir "$build/game" --output-on-failure --no-tests=error -j"$jobs" --repeat until-pass:3
fi
