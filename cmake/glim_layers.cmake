# The layers of the program, one static library each, and the only place that
# lists their sources. The native build (CMakeLists.txt), the web page build
# (src/platform/web/web.cmake) and the fuzz build (fuzz/CMakeLists.txt) all
# include this file and create their layers with the glim_add_* functions.
#
#   glim_shell ──> glim_instructions ──> glim_game ──> glim_console
#   glim_terminal, glim_headless, glim_web ──> glim_console (and its port)
#   glim_terminal ──> glim_key_decoder ──> glim_console (pure: no curses)
#   glim_terminal, glim_window, glim_device_feed, glim_sdl_audio ──> glim_native (process, clock)
#   glim_sdl_audio ──> glim_device_feed ──> glim_tone_render ──> glim_console
#   glim_web ──> glim_tone_render, glim_web_keys ──> glim_console
#   glim_window, glim_web, glim_terminal ──> glim_render ──> glim_font, glim_console
#   glim_win_console ──> glim_win_console_keys, glim_render, glim_terminal (its size notice)
#   glim_font, glim_program (the command line): no other layer
#
# The build enforces the drawing: no target has src/ on its include path.
# Each layer's public include directory is a folder of the build tree,
# include/<layer>/, holding only symlinks to that layer's own folders or
# headers (include/game/game -> src/game). A source finds "x/y.hpp" only
# through the layers it links, so including a header of any other layer does
# not compile. Headers are included by their path from src/ ("game/state.hpp"),
# never by a path relative to the including file.

set(GLIM_SRC_DIR ${CMAKE_CURRENT_LIST_DIR}/../src)
cmake_path(NORMAL_PATH GLIM_SRC_DIR)

set(glim_console_sources
    console/announcements.cpp console/attach.cpp console/clock.cpp console/cp437.cpp
    console/fault.cpp console/hold.cpp console/key_queue.cpp console/keys.cpp console/music.cpp
    console/random.cpp console/screen.cpp console/sound.cpp console/text.cpp console/tones.cpp)
set(glim_headless_sources platform/headless/headless.cpp)
set(glim_game_sources
    game/betting.cpp game/frame.cpp game/input.cpp game/payout.cpp game/race.cpp
    game/race_screen.cpp game/state.cpp)
set(glim_instructions_sources instructions/instructions.cpp instructions/pages.cpp)
set(glim_shell_sources shell/shell.cpp shell/title.cpp)
set(glim_tone_render_sources platform/audio/tone_render.cpp)
set(glim_device_feed_sources platform/audio/device_feed.cpp)
set(glim_sdl_audio_sources platform/audio/sdl_audio.cpp)
# The terminal's portable part (colours, the size notice; its key texts are
# the key decoder's layer) and the
# part that needs curses and a POSIX terminal.
set(glim_terminal_portable_sources
    platform/terminal/colours.cpp platform/terminal/eight_bit.cpp
    platform/terminal/overstrike.cpp platform/terminal/screen_size.cpp
    platform/terminal/size_notice.cpp platform/terminal/terminal_type.cpp)
set(glim_terminal_sources
    ${glim_terminal_portable_sources} platform/terminal/colour_styles.cpp
    platform/terminal/keyboard_protocol.cpp platform/terminal/library_messages.cpp
    platform/terminal/signals.cpp
    platform/terminal/terminal.cpp platform/terminal/terminal_screen.cpp
    platform/terminal/terminal_setup.cpp platform/terminal/terminfo_keys.cpp)
set(glim_key_decoder_sources
    platform/key_decoder/key_decoder.cpp platform/key_decoder/key_meaning.cpp
    platform/key_decoder/key_tokens.cpp)
set(glim_win_console_keys_sources platform/win_console/console_keys.cpp)
set(glim_win_console_sources platform/win_console/win_console.cpp)
set(glim_web_sources platform/web/web_audio.cpp platform/web/web_platform.cpp)
set(glim_web_keys_sources platform/web/web_keys.cpp)
set(glim_font_sources platform/font/vga_font_data.cpp)
set(glim_render_sources platform/render/calm_screen.cpp platform/render/cell_renderer.cpp)
set(glim_window_sources platform/window/window.cpp platform/window/window_keys.cpp
                        platform/window/renderer_choice.cpp)
set(glim_program_sources program/command_line.cpp)
# The programs' mains: the terminal one and the web page's.
set(glim_main_sources main.cpp)
set(glim_web_main_sources platform/web/web_main.cpp)

# Warnings for every target of ours (linked PRIVATE, so they never reach a
# target outside the project). GLIM_WERROR makes them errors; CI turns it on.
# Its default comes from the environment variable of the same name, so one
# export covers the native, web and fuzz builds of a clean checkout.
if(DEFINED ENV{GLIM_WERROR})
  set(glim_werror_default $ENV{GLIM_WERROR})
else()
  set(glim_werror_default OFF)
endif()
option(GLIM_WERROR "Make compiler warnings errors" ${glim_werror_default})
if(NOT TARGET glim_warnings)
  add_library(glim_warnings INTERFACE)
  target_compile_options(glim_warnings INTERFACE -Wall -Wextra -Wpedantic
                                                 $<$<BOOL:${GLIM_WERROR}>:-Werror>)
endif()

# Prefixes each path of a list with the source folder.
function(glim_sources out)
  set(result)
  foreach(f ${ARGN})
    list(APPEND result ${GLIM_SRC_DIR}/${f})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A layer's include folder: include/<name>/ in the build tree with a symlink
# for each folder or header path (relative to src/) it exposes. Returns the
# folder in <out>.
function(glim_include_dir out name)
  set(dir ${CMAKE_BINARY_DIR}/include/${name})
  foreach(path ${ARGN})
    cmake_path(GET path PARENT_PATH parent)
    file(MAKE_DIRECTORY ${dir}/${parent})
    file(CREATE_LINK ${GLIM_SRC_DIR}/${path} ${dir}/${path} SYMBOLIC)
  endforeach()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# glim_layer(<name> SOURCES <paths> EXPOSES <paths> [LINKS <targets>]
#            [PRIVATE_LINKS <targets>])
# The static library glim_<name> of the sources (relative to src/), whose
# users see the exposed folders or headers and, through LINKS, the layers it
# builds on.
function(glim_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;EXPOSES;LINKS;PRIVATE_LINKS")
  glim_sources(sources ${arg_SOURCES})
  glim_include_dir(include ${name} ${arg_EXPOSES})
  add_library(glim_${name} STATIC ${sources})
  target_include_directories(glim_${name} PUBLIC ${include})
  target_link_libraries(glim_${name} PUBLIC ${arg_LINKS} PRIVATE glim_warnings ${arg_PRIVATE_LINKS})
endfunction()

# The console core, with its port (console/port.hpp): the interface every
# platform backend implements. glim_native is what the native backends share
# beside it: how a process ends (posix_process.hpp) and the system's clocks.
function(glim_add_console)
  # The sound device's thread shares the tone queue; the web page has no
  # threads (a pthread build would need a cross-origin isolated page).
  set(threads)
  if(NOT EMSCRIPTEN)
    find_package(Threads REQUIRED)
    set(threads Threads::Threads)
  endif()
  glim_layer(console SOURCES ${glim_console_sources} EXPOSES console LINKS ${threads})
  glim_include_dir(include native platform/posix_process.hpp platform/posix_signals.hpp
                   platform/system_clock.hpp)
  add_library(glim_native INTERFACE)
  target_include_directories(glim_native INTERFACE ${include})
  target_link_libraries(glim_native INTERFACE glim_console)
endfunction()

# Virtual time, scripted keys, a readable screen: tests, benchmarks, fuzzers.
function(glim_add_headless)
  glim_layer(headless SOURCES ${glim_headless_sources} EXPOSES platform/headless
             LINKS glim_console)
endfunction()

# The game: its state, race, betting and payout (game/), the instructions
# pager, and the program's menu and title screen (shell/) on top of both.
function(glim_add_game)
  glim_layer(game SOURCES ${glim_game_sources} EXPOSES game LINKS glim_console)
  glim_layer(instructions SOURCES ${glim_instructions_sources} EXPOSES instructions
             LINKS glim_game)
  glim_layer(shell SOURCES ${glim_shell_sources} EXPOSES shell LINKS glim_game glim_instructions)
  # The title screen's credit line shows the project's version.
  target_compile_definitions(glim_shell PRIVATE GLIM_VERSION="${PROJECT_VERSION}")
endfunction()

# The tone player's samples: no SDL, shared by the sound device and the web page.
function(glim_add_tone_render)
  glim_layer(tone_render SOURCES ${glim_tone_render_sources}
             EXPOSES platform/audio/tone_render.hpp LINKS glim_console)
endfunction()

# A sound device's side of the player (time placement, rest), without the
# device: the SDL device's callback fills its buffers through it.
function(glim_add_device_feed)
  glim_layer(device_feed SOURCES ${glim_device_feed_sources}
             EXPOSES platform/audio/device_feed.hpp platform/audio/reopen_backoff.hpp
                     platform/audio/spsc_ring.hpp
             LINKS glim_tone_render glim_console PRIVATE_LINKS glim_native)
  if(WIN32)
    # WaitOnAddress (Windows 8 and later)
    target_link_libraries(glim_device_feed PRIVATE synchronization)
  endif()
endfunction()

# SDL2 in <out>: Debian's libsdl2-dev through pkg-config, or for Windows the
# static SDL2 that tools/build-windows.sh built (on CMAKE_PREFIX_PATH).
function(glim_sdl2 out)
  if(WIN32)
    find_package(SDL2 CONFIG REQUIRED)
    set(${out} SDL2::SDL2-static PARENT_SCOPE)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
    set(${out} PkgConfig::SDL2 PARENT_SCOPE)
  endif()
endfunction()

function(glim_add_sdl_audio)
  glim_sdl2(sdl2)
  glim_layer(sdl_audio SOURCES ${glim_sdl_audio_sources} EXPOSES platform/audio/sdl_audio.hpp
             LINKS glim_console glim_device_feed PRIVATE_LINKS glim_native ${sdl2})
endfunction()

# The terminal's input bytes as key texts: pure, no curses (the fuzzer links
# it alone).
function(glim_add_key_decoder)
  glim_layer(key_decoder SOURCES ${glim_key_decoder_sources} EXPOSES platform/key_decoder
             LINKS glim_console)
endfunction()

# Curses draws; the terminal's own key strings come from its terminfo entry.
# Windows has neither: there the layer is the portable part alone.
function(glim_add_terminal)
  if(WIN32)
    glim_layer(terminal SOURCES ${glim_terminal_portable_sources} EXPOSES platform/terminal
               LINKS glim_console glim_key_decoder glim_native glim_render)
    return()
  endif()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
  glim_layer(terminal SOURCES ${glim_terminal_sources} EXPOSES platform/terminal
             LINKS glim_console glim_key_decoder glim_native glim_render PkgConfig::NCURSESW)
endfunction()

# The page's side of keys (pure, so the native tests build it too), and the
# web platform.
function(glim_add_web_keys)
  glim_layer(web_keys SOURCES ${glim_web_keys_sources} EXPOSES platform/web/web_keys.hpp
             LINKS glim_console)
endfunction()

function(glim_add_web)
  glim_add_web_keys()
  glim_layer(web SOURCES ${glim_web_sources} EXPOSES platform/web
             LINKS glim_console glim_tone_render glim_render glim_web_keys)
endfunction()

# The Windows console's keys as the PC's key texts (pure, so every build
# tests it), and the Windows console front end.
function(glim_add_win_console_keys)
  glim_layer(win_console_keys SOURCES ${glim_win_console_keys_sources}
             EXPOSES platform/win_console/console_keys.hpp LINKS glim_console)
endfunction()

function(glim_add_win_console)
  glim_layer(win_console SOURCES ${glim_win_console_sources}
             EXPOSES platform/win_console/win_console.hpp
             LINKS glim_console glim_native PRIVATE_LINKS glim_win_console_keys glim_render
                                                          glim_terminal)
endfunction()

# The PC text font as a code page 437 table: no SDL, so the web build and the
# tools link it as well as the window.
function(glim_add_font)
  glim_layer(font SOURCES ${glim_font_sources} EXPOSES platform/font)
endfunction()

# The text screen as pixels: the VGA's glyphs, palette, blink and cursor in
# one place (no SDL), for the window, the web page, the screenshot tool and
# the tests.
function(glim_add_render)
  glim_layer(render SOURCES ${glim_render_sources} EXPOSES platform/render
             LINKS glim_console glim_font)
endfunction()

# The window that shows the renderer's pixels through SDL2's video and reads
# its keys.
function(glim_add_window)
  glim_sdl2(sdl2)
  glim_layer(window SOURCES ${glim_window_sources}
             EXPOSES platform/window/window.hpp platform/window/window_keys.hpp
                     platform/window/renderer_choice.hpp
             LINKS glim_render glim_console glim_native ${sdl2})
endfunction()

# The program's own parts beside main: the command line (pure, tested).
function(glim_add_program)
  glim_layer(program SOURCES ${glim_program_sources} EXPOSES program)
endfunction()
