# The Windows program's own parts (included when cross-building for Windows):
# its resources (the icon of packaging/icons, the per-monitor DPI manifest,
# the version of this project) and the release zip.
#
#   cmake --build <dir> --target glim_windows_zip   dist/glimbortuvaks-<v>-windows-x64.zip

set(glim_win_dir ${CMAKE_SOURCE_DIR}/packaging/windows)
set(glim_win_out ${CMAKE_BINARY_DIR}/windows)
file(MAKE_DIRECTORY ${glim_win_out})

# The icon: the sizes Windows shows (the 256 one stored as PNG).
find_program(GLIM_ICOTOOL icotool REQUIRED)
set(GLIM_ICO ${glim_win_out}/glimbortuvaks.ico)
set(glim_icons ${CMAKE_SOURCE_DIR}/packaging/icons/glimbortuvaks)
add_custom_command(OUTPUT ${GLIM_ICO}
  COMMAND ${GLIM_ICOTOOL} -c -o ${GLIM_ICO} ${glim_icons}-16.png ${glim_icons}-32.png
          ${glim_icons}-48.png ${glim_icons}-64.png ${glim_icons}-128.png --raw=${glim_icons}-256.png
  DEPENDS ${glim_icons}-16.png ${glim_icons}-32.png ${glim_icons}-48.png ${glim_icons}-64.png
          ${glim_icons}-128.png ${glim_icons}-256.png VERBATIM)

set(GLIM_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(GLIM_MANIFEST ${glim_win_out}/glimbortuvaks.exe.manifest)
configure_file(${glim_win_dir}/glimbortuvaks.exe.manifest ${GLIM_MANIFEST} @ONLY)
configure_file(${glim_win_dir}/glimbortuvaks.rc.in ${glim_win_out}/glimbortuvaks.rc @ONLY)
set_source_files_properties(${glim_win_out}/glimbortuvaks.rc PROPERTIES
                            OBJECT_DEPENDS "${GLIM_ICO};${GLIM_MANIFEST}")
target_sources(glimbortuvaks PRIVATE ${glim_win_out}/glimbortuvaks.rc)

# The zip: the program, LEESMIJ.txt and LICENSE.txt with CRLF line ends, the
# same bytes from every build (tools/make-windows-zip.py).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
configure_file(${glim_win_dir}/LEESMIJ.txt ${glim_win_out}/LEESMIJ.txt @ONLY)
set(GLIM_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/dist/glimbortuvaks-${PROJECT_VERSION}-windows-x64.zip)
add_custom_command(OUTPUT ${GLIM_WINDOWS_ZIP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make-windows-zip.py ${GLIM_WINDOWS_ZIP}
          $<TARGET_FILE:glimbortuvaks> ${glim_win_out}/LEESMIJ.txt ${CMAKE_SOURCE_DIR}/LICENSE
  DEPENDS glimbortuvaks ${glim_win_out}/LEESMIJ.txt ${CMAKE_SOURCE_DIR}/LICENSE
          ${CMAKE_SOURCE_DIR}/tools/make-windows-zip.py VERBATIM)
add_custom_target(glim_windows_zip ALL DEPENDS ${GLIM_WINDOWS_ZIP})
