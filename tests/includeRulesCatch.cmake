# The include rules catch what they are for: run with
# cmake -DRULES=<includeRules.cmake> -DWORK=<an empty folder to plant a tree in> -P includeRulesCatch.cmake
# Plants a small tree with one include that breaks each rule, beside includes that keep them, and
# holds includeRules.cmake to failing on each planted one and on none of the others.

if(NOT RULES OR NOT WORK)
  message(FATAL_ERROR "Run with -DRULES=<includeRules.cmake> -DWORK=<folder>")
endif()
file(REMOVE_RECURSE "${WORK}")

# Each file, the header it includes, and whether that breaks a rule.
set(planted
  "game/broken.cpp|engine/platform.h|broken"
  "game/drawsWithX.cpp|X11/Xlib.h|broken"
  "game/kept.cpp|engine/qe.h|kept"
  "engine/reachesTheGame.cpp|states/State.h|broken"
  "engine/core/broken.cpp|engine/platform/backend.h|broken"
  "engine/core/windows.cpp|windows.h|broken"
  "engine/core/kept.cpp|engine/platform.h|kept"
  "engine/platform/reachesTheCore.cpp|engine/core/engine.h|broken"
  "engine/platform/sharedWithX.cpp|X11/Xlib.h|broken"
  "engine/platform/sharedWithFreeglut.cpp|engine/platform/freeglut/desktop.h|broken"
  "engine/platform/kept.cpp|SDL.h|kept"
  "engine/platform/freeglut/x.cpp|X11/Xlib.h|broken"
  "engine/platform/freeglut/win32.cpp|engine/platform/win32/win32.h|broken"
  "engine/platform/freeglut/kept.cpp|GL/freeglut.h|kept"
  "engine/platform/x11/freeglut.cpp|GL/freeglut.h|broken"
  "engine/platform/x11/windows.cpp|windows.h|broken"
  "engine/platform/x11/kept.cpp|engine/platform/freeglut/desktop.h|kept"
  "engine/platform/x11/keptToo.cpp|X11/Xlib.h|kept"
  "engine/platform/linux/x11.cpp|engine/platform/x11/x11.h|broken"
  "engine/platform/linux/kept.cpp|alsa/asoundlib.h|kept"
  "engine/platform/posix/alsa.cpp|alsa/asoundlib.h|broken"
  "engine/platform/win32/x11.cpp|engine/platform/x11/x11.h|broken"
  "engine/platform/win32/kept.cpp|windows.h|kept"
  "engine/platform/web/gl/windows.cpp|windows.h|broken"
  "engine/platform/web/gl/kept.cpp|webgl/webgl1.h|kept")

foreach(entry IN LISTS planted)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 file)
  list(GET fields 1 header)
  file(WRITE "${WORK}/${file}" "#include <${header}>\n")
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DGAME_FOLDERS=game,states -P ${RULES}
  RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_VARIABLE printed)
if(status EQUAL 0)
  message(FATAL_ERROR "the include rules passed a tree with broken includes")
endif()
set(wrong "")
foreach(entry IN LISTS planted)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 file)
  list(GET fields 1 header)
  list(GET fields 2 verdict)
  string(FIND "${said}" "${file} includes ${header}:" at)
  if(verdict STREQUAL "broken" AND at EQUAL -1)
    list(APPEND wrong "not caught: ${file} including ${header}")
  elseif(verdict STREQUAL "kept" AND NOT at EQUAL -1)
    list(APPEND wrong "refused though it keeps the rules: ${file} including ${header}")
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " listed)
  message(FATAL_ERROR "The include rules are off:\n  ${listed}\nThey said:\n${said}")
endif()
