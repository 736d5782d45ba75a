# cmake -DSRC=<src folder> -P check_includes.cmake
# The layers' include folders keep each layer to the headers of the layers it
# links; a path that climbs out of the including file's folder ("../game/x.hpp")
# would get around them. Fails, naming each such include.
file(GLOB_RECURSE files ${SRC}/*.cpp ${SRC}/*.hpp)
set(found)
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\.")
  foreach(line ${lines})
    list(APPEND found "${f}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "Include a header by its path from src/, not relative to the includer:\n${text}")
endif()
