# Fails when a source file is in no source list: every .cpp under src/ must be named in
# CMakeLists.txt (or a cmake/*.cmake file it includes), and every *_test.cpp and
# support/*.cpp under tests/ in tests/CMakeLists.txt (or tests/*.cmake). The lists are
# explicit, one file per line.
#   cmake -DSOURCE_DIR=<the repository> -P check_source_lists.cmake
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}/src")
  message(FATAL_ERROR "SOURCE_DIR is not the repository")
endif()

set(faults 0)
function(check_listed where)
  file(GLOB list_files ${SOURCE_DIR}/${where}CMakeLists.txt ${SOURCE_DIR}/${where}*.cmake
       ${SOURCE_DIR}/${where}cmake/*.cmake)
  set(text "")
  foreach(list_file IN LISTS list_files)
    file(READ ${list_file} one)
    string(APPEND text "${one}")
  endforeach()
  foreach(file IN LISTS ARGN)
    string(FIND "${text}" "${file}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${file} is in no source list of ${where}CMakeLists.txt")
      math(EXPR faults "${faults} + 1")
      set(faults ${faults} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp)
list(REMOVE_ITEM sources src/main.cpp)
check_listed("" ${sources})

file(GLOB_RECURSE tests RELATIVE ${SOURCE_DIR}/tests ${SOURCE_DIR}/tests/*_test.cpp
     ${SOURCE_DIR}/tests/support/*.cpp)
check_listed("tests/" ${tests})

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} file(s) in no source list")
endif()
message(STATUS "every source file is listed")
