# Writes the page's service worker (sw.js) from its template: the list of the
# page's files and a build name made of the version and a hash of all of
# them, so that every change to any file makes a new worker and a new cache:
# a new build served brings a new worker, which fetches the new files into a
# fresh cache while the old one still serves, then takes over and drops the
# old cache.
#   cmake -DDIR=<web folder> -DTEMPLATE=<sw.js.in> -DVERSION=<x.y.z> -P make-sw.cmake
file(GLOB files RELATIVE ${DIR} ${DIR}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(all "")
set(quoted "")
foreach(f ${files})
  if(IS_DIRECTORY ${DIR}/${f})
    continue()
  endif()
  file(SHA256 ${DIR}/${f} h)
  string(APPEND all "${f} ${h}\n")
  list(APPEND quoted "\"${f}\"")
endforeach()
string(SHA256 digest "${all}")
string(SUBSTRING ${digest} 0 16 digest)
set(GLIM_WEB_BUILD "${VERSION}-${digest}")
list(JOIN quoted ", " GLIM_WEB_FILES)
configure_file(${TEMPLATE} ${DIR}/sw.js @ONLY)
