#!/usr/bin/env bash
# Builds the Debian package into build-deb/: the program with Debian's
# hardening flags, its man page, desktop entries, icons, metainfo and docs,
# packed by cpack with the dependencies of the libraries it links.
#   bash tools/build-deb.sh     then: sudo apt install ./build-deb/glimbortuvaks_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --packaging

# The compiler and linker flags Debian builds its packages with (CMake reads
# no CPPFLAGS, so they go with the compiler's).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

rm -f build-deb/glimbortuvaks_*.deb
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=None -DGLIM_TESTS=OFF -DGLIM_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB)
ls build-deb/glimbortuvaks_*.deb
