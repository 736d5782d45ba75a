# Cross build for 64-bit Windows with Debian's mingw-w64 (GCC, posix thread
# model, so that std::thread and std::mutex are there). tools/build-windows.sh
# uses it for SDL2 and for the game; CMAKE_FIND_ROOT_PATH may name more
# prefixes (the SDL2 it built) before the project is configured.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(glim_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${glim_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${glim_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${glim_mingw}-windres)
set(CMAKE_AR ${glim_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${glim_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${glim_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run on Linux under wine: ctest and the tests' discovery.
find_program(GLIM_WINE NAMES wine wine64)
if(GLIM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GLIM_WINE})
endif()
