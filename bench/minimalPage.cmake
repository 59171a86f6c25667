# The browser's floor for bench/site.sh: a page that only clears its canvas and presents it
# (minimalPage.cpp, minimalPage.html), built in the site's own configuration so that it is
# compiled as the game is (the same toolchain, build type and so optimisation level) and linked
# with the game's options that shape a frame and a start: WebGL 1, a memory that may grow, the
# web alone, a run that ends as a process does (engine/platform/web/CMakeLists.txt). What only
# the game's data wants (a file system, preloaded images, the helpers SDL's audio calls) it
# leaves out, as the desktop's clear-and-swap floor leaves out the game's libraries. Not built
# with the site: `cmake --build build-web --target vorlane_minimal_page` puts it in
# build-web/bench/minimal-page/.
set(VORLANE_MINIMAL_PAGE ${CMAKE_BINARY_DIR}/bench/minimal-page)
add_executable(vorlane_minimal_page EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/minimalPage.cpp)
set_target_properties(vorlane_minimal_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY
  ${VORLANE_MINIMAL_PAGE} OUTPUT_NAME minimalPage SUFFIX .js)
target_link_options(vorlane_minimal_page PRIVATE
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXIT_RUNTIME=1)
add_custom_command(TARGET vorlane_minimal_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/minimalPage.html
    ${VORLANE_MINIMAL_PAGE}/index.html
  VERBATIM)
