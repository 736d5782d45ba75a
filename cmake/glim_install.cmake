# Installing the game the way Debian's games are installed, and the Debian
# package (cpack -G DEB). Included at the end of the top-level CMakeLists.txt,
# once the program's target exists.
#
#   cmake --install build [--prefix /usr]    the files below under the prefix
#   cd build && cpack -G DEB                 glimbortuvaks_<version>_<arch>.deb
#
# The man page and the changelog are compressed at build time (gzip -9n, as
# Debian wants them); gzip is part of every Debian system.

include(GNUInstallDirs)

# GNUInstallDirs has no games directory; Debian's games live in /usr/games.
set(GLIM_INSTALL_GAMESDIR "games" CACHE STRING "Where the program is installed, under the prefix")

set(GLIM_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(GLIM_GENERATED_DIR ${CMAKE_BINARY_DIR}/packaging)
set(GLIM_APPSTREAM_ID nl.glimbortuvaks.glimbortuvaks)
file(MAKE_DIRECTORY ${GLIM_GENERATED_DIR})

set(CPACK_PACKAGE_CONTACT "The Glimbortuvaks authors <maintainers@users.noreply.c-seed-3a23f57b.example>")
# The package's own revision: 1 for the first package of each version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(GLIM_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

# The release's date is that of the newest entry of CHANGELOG.md; the package's
# changelog says it in the form Debian's changelogs use.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md GLIM_NEWEST_RELEASE REGEX "^## \\[[0-9]" LIMIT_COUNT 1)
if(GLIM_NEWEST_RELEASE MATCHES "^## \\[([^]]+)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])")
  set(GLIM_CHANGELOG_VERSION ${CMAKE_MATCH_1})
  set(GLIM_RELEASE_DATE ${CMAKE_MATCH_2})
else()
  message(FATAL_ERROR "CHANGELOG.md: no release heading like '## [1.2.3] - 2026-01-31'")
endif()
if(NOT GLIM_CHANGELOG_VERSION VERSION_EQUAL PROJECT_VERSION)
  message(STATUS "Note: CHANGELOG.md's newest release is ${GLIM_CHANGELOG_VERSION}, the project's version ${PROJECT_VERSION}")
endif()
execute_process(COMMAND date -u -R -d "${GLIM_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE GLIM_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${GLIM_PACKAGING_DIR}/changelog.Debian.in ${GLIM_GENERATED_DIR}/changelog.Debian @ONLY)

# The man page carries the version. The desktop entries start the program
# by name: Debian's PATH holds /usr/games (and /usr/local/games).
configure_file(${GLIM_PACKAGING_DIR}/glimbortuvaks.6.in ${GLIM_GENERATED_DIR}/glimbortuvaks.6 @ONLY)

find_program(GLIM_GZIP gzip REQUIRED)
set(GLIM_GZIPPED)
foreach(pair "glimbortuvaks.6|${GLIM_GENERATED_DIR}/glimbortuvaks.6" "changelog|${CMAKE_SOURCE_DIR}/CHANGELOG.md"
             "changelog.Debian|${GLIM_GENERATED_DIR}/changelog.Debian")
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
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${GLIM_PACKAGING_DIR}/copyright ${GLIM_GENERATED_DIR}/changelog.gz
              ${GLIM_GENERATED_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${GLIM_PACKAGING_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME glimbortuvaks)

# ---- The Debian package -----------------------------------------------------
set(CPACK_PACKAGE_NAME glimbortuvaks)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Glimbortuvaks authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "horse-race betting game for the colour text screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Glimbortuvaks is a horse-race betting game in Dutch for the PC's 80 by 25
colour text screen. Five horses race across the top of the screen; before
each race you stake guilders on pairs of horses, and when the two horses of
your pair finish first and second, the pair pays its listed amount for every
guilder staked on it.

The game plays in a window of its own, in the PC's 9 by 16 glyphs and
sixteen colours, or in a terminal of at least 80 by 25, with the PC
speaker's tones through SDL.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY glimbortuvaks)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the shared libraries the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
