# The engine's dependencies run one way, and this holds them there: run with
# cmake -DSOURCE_DIR=<the source root> -DGAME_FOLDERS=<the game's folders, comma-separated>
#   -P includeRules.cmake
#   - the game's folders include nothing of the engine but its door, engine/qe.h and engine/gl.h
#     (their build sees no other engine header either);
#   - the engine includes nothing of the game's folders, whose code builds on it;
#   - the engine's core includes no header of the platform backend's own, only the interface
#     between the two, engine/platform.h;
#   - the platform backend includes nothing of the core;
#   - what every platform shares (engine/platform/ itself) includes no platform folder's headers
#     and no system's; each platform folder includes its own system's headers alone (freeglut/
#     freeglut's, x11/ X11's and GLX's, linux/ ALSA's, win32/ <windows.h> and its kin, web/
#     emscripten's) and the headers of no other folder but those it gives functions to.
# Each include that breaks a rule is listed, and the check fails.

if(NOT SOURCE_DIR OR NOT GAME_FOLDERS)
  message(FATAL_ERROR "Run with -DSOURCE_DIR=<the source root> -DGAME_FOLDERS=<folders,...>")
endif()
string(REPLACE "," ";" game_folders "${GAME_FOLDERS}")
list(JOIN game_folders "|" game_folder_choice)

set(broken "")

function(check_includes folders allowed_pattern forbidden_pattern what)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
        if(header MATCHES "${forbidden_pattern}" AND NOT header MATCHES "${allowed_pattern}")
          file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
          list(APPEND broken "${shown} includes ${header}: ${what}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

check_includes("${game_folders}" "^engine/(qe|gl)\\.h$" "^engine/"
  "the game sees only engine/qe.h and engine/gl.h")
# Reached from the source root or climbing out of an engine folder alike.
check_includes("engine" "^$" "(^|/)(${game_folder_choice})/" "the engine never reaches into the game")
check_includes("engine/core" "^$" "^engine/platform/" "the core reaches the platform only through engine/platform.h")
check_includes("engine/platform" "^$" "^engine/core/" "the platform never reaches into the core")

# A folder's files alone, without those of the folders inside it.
function(check_folder_includes folder forbidden_pattern what)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
      if(header MATCHES "${forbidden_pattern}")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        list(APPEND broken "${shown} includes ${header}: ${what}")
      endif()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

# The platform's folders, each named for what it wraps: the system headers each alone may
# include, and the other folders whose headers it may include (the ones whose functions it
# defines: x11/ and win32/ give the freeglut desktop what freeglut does not).
set(platform_folders freeglut x11 linux posix win32 web rand)
# Windows' own headers: <windows.h> and the rest of the Win32 API's that the platform includes
# (each of them includes <windows.h> or needs it first).
set(system_of_freeglut "GL/freeglut")
set(system_of_x11 "X11/|GL/glx")
set(system_of_linux "alsa/")
set(system_of_posix "")
set(system_of_rand "")
set(system_of_win32 "windows\\.h|shellapi\\.h|winver\\.h|timeapi\\.h|mmsystem\\.h|io\\.h")
set(system_of_web "emscripten|webgl/")
set(uses_of_x11 freeglut)
set(uses_of_win32 freeglut)

set(every_system "")
foreach(folder IN LISTS platform_folders)
  if(system_of_${folder})
    list(APPEND every_system "${system_of_${folder}}")
  endif()
endforeach()
list(JOIN every_system "|" every_system)
list(JOIN platform_folders "|" platform_choice)
set(system_headers "^(${every_system})")

check_folder_includes("engine/platform" "^engine/platform/(${platform_choice})/|${system_headers}"
  "what every platform shares knows no platform's own headers or system")
foreach(folder IN LISTS platform_folders)
  set(others ${platform_folders})
  list(REMOVE_ITEM others ${folder})
  set(foreign_systems "")
  foreach(other IN LISTS others)
    if(system_of_${other})
      list(APPEND foreign_systems "${system_of_${other}}")
    endif()
  endforeach()
  list(JOIN foreign_systems "|" foreign_systems)
  check_includes("engine/platform/${folder}" "^$" "^(${foreign_systems})"
    "only its own folder includes a system's headers")
  if(uses_of_${folder})
    list(REMOVE_ITEM others ${uses_of_${folder}})
  endif()
  list(JOIN others "|" other_choice)
  check_includes("engine/platform/${folder}" "^$" "^engine/platform/(${other_choice})/"
    "a platform's folder knows only the folders it gives functions to")
endforeach()
check_includes("engine/core" "^$" "${system_headers}" "the core knows no platform's system")
check_includes("${game_folders}" "^$" "${system_headers}" "the game knows no platform's system")

if(broken)
  list(JOIN broken "\n  " listed)
  message(FATAL_ERROR "Includes that cross the engine's layers:\n  ${listed}")
endif()
