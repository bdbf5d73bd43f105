# Fails when an include in the source tree points up. The parts stand in this order, each
# including only itself and what is below it:
#   driver > machine > locate > {ops, viewer} > {gif, run} > screen > platform > base
# machine does not include viewer; ops and viewer do not include each other; gif includes
# only gif/, run/, platform/ and base/. base/ includes only base/, and every part may
# include it. main.cpp may include anything.
#   cmake -DSOURCE_DIR=<dir holding driver/, locate/, ...> -P check_includes.cmake
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a directory")
endif()

set(allowed_driver driver machine locate ops viewer gif run screen platform base)
set(allowed_machine machine locate ops gif run screen platform base)
set(allowed_locate locate ops viewer gif run screen platform base)
set(allowed_ops ops gif run screen platform base)
set(allowed_viewer viewer gif run screen platform base)
set(allowed_gif gif run platform base)
set(allowed_run run screen platform base)
set(allowed_screen screen platform base)
set(allowed_platform platform base)
set(allowed_base base)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT files)

# The project headers a file includes, as written ("run/run_end.h").
function(our_includes file out)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(result "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
    list(APPEND result ${target})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(folder_of path out)
  if(path MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(faults 0)
foreach(file IN LISTS files)
  folder_of(${file} from)
  if(from STREQUAL "")
    continue()  # main.cpp stands above everything
  endif()
  if(NOT DEFINED allowed_${from})
    message(SEND_ERROR "${file}: the folder ${from}/ has no place in the include order")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  our_includes(${file} targets)
  foreach(target IN LISTS targets)
    folder_of(${target} to)
    if(to STREQUAL "")
      message(SEND_ERROR "${file}: includes \"${target}\", which no part holds")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    list(FIND allowed_${from} ${to} at)
    if(at EQUAL -1)
      message(SEND_ERROR "${file}: includes \"${target}\", which points up (${from}/ -> ${to}/)")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the include order")
endif()
list(LENGTH files count)
message(STATUS "${count} files, every include points down")
