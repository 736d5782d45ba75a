# cmake -DSRC=<src folder> -P check_sound_path.cmake
# The backends reach the tone player only through the sound::Source their
# driver is attached with: nothing under platform/ includes the tone queue
# (console/tones.hpp), the console's hooks between its parts
# (console/internal.hpp), or calls the queue. Fails, naming each such line.
file(GLOB_RECURSE files ${SRC}/platform/*.cpp ${SRC}/platform/*.hpp)
set(found)
foreach(f ${files})
  file(STRINGS ${f} lines REGEX
       "(#[ \t]*include[ \t]*\"console/(tones|internal)\\.hpp\")|(sound::queue[ \t]*\\()")
  foreach(line ${lines})
    list(APPEND found "${f}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "A backend reaches the tone player through its sound::Source only:\n${text}")
endif()
