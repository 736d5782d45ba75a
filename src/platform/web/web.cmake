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
# The page's scripts are minified on the way (Debian's terser: names
# shortened, dead code dropped), about half their gzipped size; without
# terser they are copied as they are. Every script but glim-load.js (a
# classic script in the head) is a module.
find_program(GLIM_TERSER terser)
if(NOT GLIM_TERSER)
  message(STATUS "terser not found: the page's scripts are not minified (tools/install-deps.sh --web installs it)")
endif()
set(GLIM_PAGE_CLASSIC_SCRIPTS glim-load.js)
set(GLIM_PAGE_OUTPUTS)
foreach(pair ${GLIM_PAGE_SOURCES})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 name)
  if(GLIM_TERSER AND name MATCHES "[.]js$")
    set(module --module)
    if(name IN_LIST GLIM_PAGE_CLASSIC_SCRIPTS)
      set(module)
    endif()
    # Debian's terser finds its own modules through NODE_PATH when Node.js
    # is not Debian's.
    add_custom_command(OUTPUT ${GLIM_WEB_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
              ${GLIM_TERSER} ${from} ${module} --compress --mangle --output ${GLIM_WEB_DIR}/${name}
      DEPENDS ${from} VERBATIM)
  else()
    add_custom_command(OUTPUT ${GLIM_WEB_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${from} ${GLIM_WEB_DIR}/${name} DEPENDS ${from} VERBATIM)
  endif()
  list(APPEND GLIM_PAGE_OUTPUTS ${GLIM_WEB_DIR}/${name})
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
