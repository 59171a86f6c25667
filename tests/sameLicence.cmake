# LICENSE and the package's copyright file (dist/copyright, Debian's machine-readable form)
# give the same terms: the licence text of the one is the other's, line for line, and both
# name the same holder and year.
#   cmake -DSOURCE_DIR=<the source root> -P sameLicence.cmake
cmake_minimum_required(VERSION 3.20)

file(STRINGS "${SOURCE_DIR}/LICENSE" licence)
file(STRINGS "${SOURCE_DIR}/dist/copyright" copyright)

# The copyright file's licence text: the lines of its last "License: Expat" paragraph, each
# indented by one space, with "." for an empty line.
set(in_text FALSE)
set(expected "")
foreach(line IN LISTS copyright)
  if(line STREQUAL "License: Expat")
    set(in_text TRUE)
    set(expected "")
  elseif(in_text AND line MATCHES "^ ")
    string(SUBSTRING "${line}" 1 -1 line)
    if(line STREQUAL ".")
      set(line "")
    endif()
    list(APPEND expected "${line}")
  elseif(in_text)
    set(in_text FALSE)
  endif()
endforeach()

list(FIND licence "Permission is hereby granted, free of charge, to any person obtaining a copy" start)
if(start LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the Expat licence's text")
endif()
list(SUBLIST licence ${start} -1 terms)
if(NOT terms STREQUAL expected)
  message(FATAL_ERROR "LICENSE's terms differ from those of dist/copyright")
endif()

foreach(line IN LISTS copyright)
  if(line MATCHES "^Copyright: (.*)$")
    set(holder "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(FIND licence "Copyright (c) ${holder}" named)
if(named LESS 0)
  message(FATAL_ERROR "LICENSE does not name the holder dist/copyright names: ${holder}")
endif()
