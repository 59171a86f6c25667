# What the browser's build links: SDL2 and SDL2_mixer as scripts/build-deps.sh web built them
# with emcc (VORLANE_WEB_DEPS, the user's ~/.cache/vorlane/web-deps/ unless moved), found through
# the prefix's own pkg-config files; stb's headers from the machine's libstb-dev, with their
# implementation compiled into the engine (stb.c here), since the machine's library is built
# for the machine.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "The web platform is built with emscripten: configure with emcmake cmake")
endif()
if(DEFINED ENV{VORLANE_WEB_DEPS})
  set(VORLANE_WEB_DEPS_DEFAULT $ENV{VORLANE_WEB_DEPS})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(VORLANE_WEB_DEPS_DEFAULT $ENV{XDG_CACHE_HOME}/vorlane/web-deps)
else()
  set(VORLANE_WEB_DEPS_DEFAULT $ENV{HOME}/.cache/vorlane/web-deps)
endif()
set(VORLANE_WEB_DEPS ${VORLANE_WEB_DEPS_DEFAULT} CACHE PATH
  "Where scripts/build-deps.sh web built SDL2 and SDL2_mixer")
if(NOT EXISTS ${VORLANE_WEB_DEPS}/prefix/lib/pkgconfig/SDL2_mixer.pc)
  message(FATAL_ERROR "No web dependencies in ${VORLANE_WEB_DEPS}: run scripts/build-deps.sh web")
endif()
set(ENV{PKG_CONFIG_LIBDIR} ${VORLANE_WEB_DEPS}/prefix/lib/pkgconfig)
# The prefix lies outside emscripten's system root, where its toolchain file keeps the search
# for libraries.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)

find_path(VORLANE_STB_INCLUDE stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH
  NO_DEFAULT_PATH REQUIRED)
add_library(vorlane_stb_headers INTERFACE)
target_include_directories(vorlane_stb_headers SYSTEM INTERFACE ${VORLANE_STB_INCLUDE})
add_library(PkgConfig::STB ALIAS vorlane_stb_headers)

# The data generators run on the machine building the site: a native build's tools folder.
set(VORLANE_HOST_TOOLS "" CACHE PATH "A native build's tools/ folder, holding the generators")
