# cmake -DSRC=<src folder> [-DRULE=climbing|sound_path] -P check_includes.cmake
# Rules the layers' include folders cannot hold on their own. Each fails,
# naming every line that breaks it.
#
# climbing (the default): the layers' include folders keep each layer to the
# headers of the layers it links; a path that climbs out of the including
# file's folder ("../game/x.hpp") would get around them.
#
# sound_path: the backends reach the tone player only through the
# sound::Source their driver is attached with: nothing under platform/
# includes the tone queue (console/tones.hpp) or the console's hooks between
# its parts (console/internal.hpp), or calls the queue.

# Fails with `why` when a line of `files` matches `regex`.
function(refuse regex why)
  set(found)
  foreach(f ${ARGN})
    file(STRINGS ${f} lines REGEX "${regex}")
    foreach(line ${lines})
      list(APPEND found "${f}: ${line}")
    endforeach()
  endforeach()
  if(found)
    list(JOIN found "\n" text)
    message(FATAL_ERROR "${why}:\n${text}")
  endif()
endfunction()

if(RULE STREQUAL "sound_path")
  file(GLOB_RECURSE files ${SRC}/platform/*.cpp ${SRC}/platform/*.hpp)
  refuse("(#[ \t]*include[ \t]*\"console/(tones|internal)\\.hpp\")|(sound::queue[ \t]*\\()"
         "A backend reaches the tone player through its sound::Source only" ${files})
else()
  file(GLOB_RECURSE files ${SRC}/*.cpp ${SRC}/*.hpp)
  refuse("^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\."
         "Include a header by its path from src/, not relative to the includer" ${files})
endif()
