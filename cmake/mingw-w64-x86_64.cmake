# Cross-builds the Windows program (gifscrib.exe) with Debian's mingw-w64 compilers, the
# POSIX threads variant (std::thread and std::mutex need it):
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GIFSCRIB_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${GIFSCRIB_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GIFSCRIB_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GIFSCRIB_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GIFSCRIB_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in: the .exe needs no DLL of the compiler's runtime.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# -O2: GCC 12's -O3 inlining of the standard library gives false -Warray-bounds and
# -Wrestrict warnings. Release executables are stripped.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of Release builds")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Tests run under Wine when it is there.
find_program(GIFSCRIB_WINE NAMES wine wine64)
if(GIFSCRIB_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GIFSCRIB_WINE})
endif()
