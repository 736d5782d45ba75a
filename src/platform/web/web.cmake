# The game as a web page (emcmake cmake): the portable console and game with
# the web platform (layers of cmake/glim_layers.cmake), linked with Asyncify
# so the game's waits yield to the browser. Everything the page needs lands in ${CMAKE_BINARY_DIR}/web.
include(${CMAKE_SOURCE_DIR}/cmake/glim_layers.cmake)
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
target_link_options(glimbortuvaks PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  -sMODULARIZE=1 -sEXPORT_NAME=createGlim -sENVIRONMENT=web
  -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=callMain,UTF8ToString
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=8388608 -sTOTAL_STACK=1048576)

# The page's own files.
file(GLOB GLIM_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/page/*)
set(GLIM_PAGE_OUTPUTS)
foreach(f ${GLIM_PAGE_FILES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${GLIM_WEB_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${GLIM_WEB_DIR}/${name} DEPENDS ${f} VERBATIM)
  list(APPEND GLIM_PAGE_OUTPUTS ${GLIM_WEB_DIR}/${name})
endforeach()
add_custom_target(glim_page ALL DEPENDS ${GLIM_PAGE_OUTPUTS})
