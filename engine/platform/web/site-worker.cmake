# The site's service worker, page/sw.js.in made into FOLDER/sw.js: the list of every file of
# the site's folder (but the worker itself) with the SHA-256 of its bytes, and the build's name,
# the start of the SHA-256 of that list, which names the worker's cache. A build that changes
# any file so changes the worker's bytes: the browser then installs it, and it keeps the new
# files in place of the old.
#
#   cmake -DFOLDER=site -DTEMPLATE=page/sw.js.in -P site-worker.cmake
file(GLOB names RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT names)
set(entries)
set(listed "")
foreach(name IN LISTS names)
  if(name STREQUAL "sw.js" OR name MATCHES "^\\." OR IS_DIRECTORY ${FOLDER}/${name})
    continue()
  endif()
  file(SHA256 ${FOLDER}/${name} hash)
  list(APPEND entries "  \"${name}\": \"${hash}\"")
  string(APPEND listed "${name} ${hash}\n")
endforeach()
list(JOIN entries ",\n" body)
set(VORLANE_SITE_FILES "{\n${body}\n}")
string(SHA256 build "${listed}")
string(SUBSTRING ${build} 0 16 VORLANE_SITE_BUILD)
configure_file(${TEMPLATE} ${FOLDER}/sw.js.new @ONLY)
file(RENAME ${FOLDER}/sw.js.new ${FOLDER}/sw.js)
