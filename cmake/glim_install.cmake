# Installing the game the way Debian's games are installed. Included at the
# end of the top-level CMakeLists.txt, once the program's target exists.
#
#   cmake --install build [--prefix /usr/local]   the files below under the prefix
#
# The Debian package (debian/, dpkg-buildpackage) installs the same files
# through these rules, with GLIM_INSTALL_DOCS=OFF: there debhelper installs
# the docs itself.
#
# The man page and the changelog are compressed at build time (gzip -9n, as
# Debian wants them); gzip is part of every Debian system.

include(GNUInstallDirs)

# GNUInstallDirs has no games directory; Debian's games live in /usr/games.
set(GLIM_INSTALL_GAMESDIR "games" CACHE STRING "Where the program is installed, under the prefix")
option(GLIM_INSTALL_DOCS "Install the README with its screenshots, the copyright and the changelog" ON)

set(GLIM_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(GLIM_GENERATED_DIR ${CMAKE_BINARY_DIR}/packaging)
set(GLIM_APPSTREAM_ID nl.glimbortuvaks.glimbortuvaks)
file(MAKE_DIRECTORY ${GLIM_GENERATED_DIR})

# The man page carries the version. The desktop entries start the program
# by name: Debian's PATH holds /usr/games (and /usr/local/games).
configure_file(${GLIM_PACKAGING_DIR}/glimbortuvaks.6.in ${GLIM_GENERATED_DIR}/glimbortuvaks.6 @ONLY)

find_program(GLIM_GZIP gzip REQUIRED)
set(GLIM_GZIPPED)
foreach(pair "glimbortuvaks.6|${GLIM_GENERATED_DIR}/glimbortuvaks.6" "changelog|${CMAKE_SOURCE_DIR}/CHANGELOG.md")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  add_custom_command(OUTPUT ${GLIM_GENERATED_DIR}/${name}.gz
    COMMAND ${GLIM_GZIP} -9 -n -c ${source} > ${GLIM_GENERATED_DIR}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND GLIM_GZIPPED ${GLIM_GENERATED_DIR}/${name}.gz)
endforeach()
add_custom_target(glim_packaging_files ALL DEPENDS ${GLIM_GZIPPED})

install(TARGETS glimbortuvaks RUNTIME DESTINATION ${GLIM_INSTALL_GAMESDIR})
install(FILES ${GLIM_GENERATED_DIR}/glimbortuvaks.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${GLIM_PACKAGING_DIR}/glimbortuvaks.desktop ${GLIM_PACKAGING_DIR}/glimbortuvaks-terminal.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GLIM_PACKAGING_DIR}/${GLIM_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${GLIM_PACKAGING_DIR}/icons/glimbortuvaks.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${GLIM_PACKAGING_DIR}/icons/glimbortuvaks-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME glimbortuvaks.png)
endforeach()
if(GLIM_INSTALL_DOCS)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/debian/copyright ${GLIM_GENERATED_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The README's screenshots, where its links look for them.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
          FILES_MATCHING PATTERN "*.png")
endif()
