# The game as a web page (emcmake cmake): the portable console and game with
# the web platform (layers of cmake/glim_layers.cmake), linked with Asyncify
# so the game's waits yield to the browser. Everything the page needs lands in ${CMAKE_BINARY_DIR}/web.
include(${CMAKE_SOURCE_DIR}/cmake/glim_layers.cmake)
# Every visitor fetches the module: a release is built for size (-Oz, from
# the compiler through wasm-opt at the link), which takes about an eighth
# off the gzipped wasm; the page's draws stay far inside a frame
# (docs/performance.md).
foreach(lang C CXX)
  string(REGEX REPLACE "-O[0-9s]" "-Oz" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()
glim_add_console()
glim_add_game()
glim_add_tone_render()
# The page shows the picture of the same cell renderer as the window.
glim_add_font()
glim_add_render()
glim_add_web()

set(GLIM_WEB_DIR ${CMAKE_BINARY_DIR}/web)
glim_sources(web_main_sources ${glim_web_main_sources})
add_executable(glimbortuvaks ${web_main_sources})
target_link_libraries(glimbortuvaks PRIVATE glim_shell glim_web glim_render glim_font glim_warnings)
target_compile_definitions(glimbortuvaks PRIVATE GLIM_VERSION="${PROJECT_VERSION}")
set_target_properties(glimbortuvaks PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${GLIM_WEB_DIR})
# The folder may have been cleared since configuring (tools/build-web.sh does).
add_custom_command(TARGET glimbortuvaks PRE_LINK COMMAND ${CMAKE_COMMAND} -E make_directory ${GLIM_WEB_DIR})
target_link_options(glimbortuvaks PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  -sMODULARIZE=1 -sEXPORT_NAME=createGlim -sENVIRONMENT=web
  -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=callMain,UTF8ToString
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=8388608 -sTOTAL_STACK=1048576)

# The page's own files, its icons for the home screen (made from the game's
# icon by tools/make-icons.py) and the picture that sharing the page shows.
file(GLOB GLIM_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/page/*)
set(GLIM_PAGE_SOURCES)
foreach(f ${GLIM_PAGE_FILES})
  get_filename_component(name ${f} NAME)
  list(APPEND GLIM_PAGE_SOURCES "${f}=${name}")
endforeach()
foreach(size 32 192 512)
  list(APPEND GLIM_PAGE_SOURCES "${CMAKE_SOURCE_DIR}/packaging/icons/glimbortuvaks-${size}.png=icon-${size}.png")
endforeach()
list(APPEND GLIM_PAGE_SOURCES "${CMAKE_SOURCE_DIR}/docs/screenshots/title.png=title.png")
# With Debian's esbuild the page's scripts are minified on the way (names
# shortened, dead code dropped), and glim.js comes with the modules it
# imports in one file (their preloads left out of index.html), which the
# browser loads and starts sooner than a graph of a dozen small modules;
# the sources stay one job each. Without esbuild every file is copied as it
# is. glim-load.js (a classic script in the head), glim-app.js and the
# sound's worklet stay files of their own.
find_program(GLIM_ESBUILD esbuild)
if(NOT GLIM_ESBUILD)
  message(STATUS "esbuild not found: the page's scripts are not minified (tools/install-deps.sh --web installs it)")
endif()
set(GLIM_PAGE_ENTRY glim.js)
set(GLIM_PAGE_OWN_SCRIPTS glim.js glim-load.js glim-app.js glim-audio.js)
set(GLIM_PAGE_BUNDLED)
set(GLIM_PAGE_MODULES)
foreach(pair ${GLIM_PAGE_SOURCES})
  if(pair MATCHES "=(.*[.]js)$" AND NOT CMAKE_MATCH_1 IN_LIST GLIM_PAGE_OWN_SCRIPTS)
    list(APPEND GLIM_PAGE_BUNDLED ${CMAKE_MATCH_1})
    string(REGEX REPLACE "=.*" "" from "${pair}")
    list(APPEND GLIM_PAGE_MODULES ${from})
  endif()
endforeach()
set(GLIM_INDEX_SCRIPT ${CMAKE_SOURCE_DIR}/src/platform/web/app/make-index.cmake)
set(GLIM_PAGE_OUTPUTS)
foreach(pair ${GLIM_PAGE_SOURCES})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 name)
  set(to ${GLIM_WEB_DIR}/${name})
  if(GLIM_ESBUILD AND name IN_LIST GLIM_PAGE_BUNDLED)
    continue()
  elseif(GLIM_ESBUILD AND name STREQUAL GLIM_PAGE_ENTRY)
    add_custom_command(OUTPUT ${to}
      COMMAND ${GLIM_ESBUILD} ${from} --bundle --format=esm --minify --log-level=warning --outfile=${to}
      DEPENDS ${from} ${GLIM_PAGE_MODULES} VERBATIM)
  elseif(GLIM_ESBUILD AND name MATCHES "[.]js$")
    add_custom_command(OUTPUT ${to}
      COMMAND ${GLIM_ESBUILD} ${from} --minify --log-level=warning --outfile=${to} DEPENDS ${from} VERBATIM)
  elseif(GLIM_ESBUILD AND name STREQUAL "index.html")
    string(REPLACE ";" "," bundled "${GLIM_PAGE_BUNDLED}")
    add_custom_command(OUTPUT ${to}
      COMMAND ${CMAKE_COMMAND} -DFROM=${from} -DTO=${to} -DBUNDLED=${bundled} -P ${GLIM_INDEX_SCRIPT}
      DEPENDS ${from} ${GLIM_INDEX_SCRIPT} VERBATIM)
  else()
    add_custom_command(OUTPUT ${to} COMMAND ${CMAKE_COMMAND} -E copy ${from} ${to} DEPENDS ${from} VERBATIM)
  endif()
  list(APPEND GLIM_PAGE_OUTPUTS ${to})
endforeach()

# The service worker that keeps all of them for offline play, named after a
# hash of them all: written once everything else is in place.
set(GLIM_SW_TEMPLATE ${CMAKE_SOURCE_DIR}/src/platform/web/app/sw.js.in)
set(GLIM_SW_SCRIPT ${CMAKE_SOURCE_DIR}/src/platform/web/app/make-sw.cmake)
add_custom_command(OUTPUT ${GLIM_WEB_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DDIR=${GLIM_WEB_DIR} -DTEMPLATE=${GLIM_SW_TEMPLATE} -DVERSION=${PROJECT_VERSION}
          -P ${GLIM_SW_SCRIPT}
  DEPENDS ${GLIM_PAGE_OUTPUTS} ${GLIM_SW_TEMPLATE} ${GLIM_SW_SCRIPT} glimbortuvaks
          $<TARGET_FILE:glimbortuvaks>
  VERBATIM)
add_custom_target(glim_page ALL DEPENDS ${GLIM_PAGE_OUTPUTS} ${GLIM_WEB_DIR}/sw.js)
