# What the Windows build links: freeglut, SDL2 and SDL2_mixer as scripts/build-deps.sh windows
# built them with MinGW-w64 (VORLANE_WINDOWS_DEPS, the user's ~/.cache/vorlane/windows-deps/
# unless moved), static libraries found through the CMake packages they installed; stb's headers
# as that script copied them from the machine's libstb-dev, with their implementation compiled
# into the program; GL from Windows' own opengl32, whose header stops at GL 1.1 (<GL/glext.h>
# has the rest of the names). The targets are named as the desktop's pkg-config ones, so that
# the engine links them alike.
if(NOT MINGW OR NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR "The windows platform is cross-compiled with MinGW-w64: configure with "
    "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/toolchain.cmake")
endif()
if(DEFINED ENV{VORLANE_WINDOWS_DEPS})
  set(VORLANE_WINDOWS_DEPS_DEFAULT $ENV{VORLANE_WINDOWS_DEPS})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(VORLANE_WINDOWS_DEPS_DEFAULT $ENV{XDG_CACHE_HOME}/vorlane/windows-deps)
else()
  set(VORLANE_WINDOWS_DEPS_DEFAULT $ENV{HOME}/.cache/vorlane/windows-deps)
endif()
set(VORLANE_WINDOWS_DEPS ${VORLANE_WINDOWS_DEPS_DEFAULT} CACHE PATH
  "Where scripts/build-deps.sh windows built freeglut, SDL2 and SDL2_mixer")
if(NOT EXISTS ${VORLANE_WINDOWS_DEPS}/prefix/lib/cmake/SDL2_mixer/SDL2_mixerConfig.cmake
   OR NOT EXISTS ${VORLANE_WINDOWS_DEPS}/prefix/include/stb/stb_image.h)
  message(FATAL_ERROR
    "No Windows dependencies in ${VORLANE_WINDOWS_DEPS}: run scripts/build-deps.sh windows")
endif()
# The prefix is a root beside MinGW's, where the toolchain file keeps every search.
list(PREPEND CMAKE_FIND_ROOT_PATH ${VORLANE_WINDOWS_DEPS}/prefix)

find_package(FreeGLUT 3.4 CONFIG REQUIRED)
find_package(SDL2 2.26 CONFIG REQUIRED)
find_package(SDL2_mixer 2.6 CONFIG REQUIRED)
find_package(OpenGL REQUIRED)
add_library(PkgConfig::GLUT ALIAS FreeGLUT::freeglut_static)
add_library(PkgConfig::SDL2 ALIAS SDL2::SDL2-static)
add_library(PkgConfig::SDL2_MIXER ALIAS SDL2_mixer::SDL2_mixer-static)

add_library(vorlane_stb_headers INTERFACE)
target_include_directories(vorlane_stb_headers SYSTEM INTERFACE
  ${VORLANE_WINDOWS_DEPS}/prefix/include/stb)
add_library(PkgConfig::STB ALIAS vorlane_stb_headers)
