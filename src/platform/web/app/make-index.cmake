# Writes the page's index.html without the preloads of the modules that the
# build put into glim.js (those files are not in the page).
#   cmake -DFROM=<index.html> -DTO=<out> -DBUNDLED=<a.js,b.js,...> -P make-index.cmake
file(READ ${FROM} html)
string(REPLACE "," ";" bundled "${BUNDLED}")
foreach(name ${bundled})
  string(REPLACE "<link rel=\"modulepreload\" href=\"${name}\">\n" "" html "${html}")
endforeach()
file(WRITE ${TO} "${html}")
