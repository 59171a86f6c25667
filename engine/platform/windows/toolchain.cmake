# Cross-compiling for 64-bit Windows on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=engine/platform/windows/toolchain.cmake ...
# scripts/build-deps.sh windows builds freeglut, SDL2 and SDL2_mixer with it too, so that the
# libraries and the program come from the same compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: its libstdc++ has std::thread and std::mutex, which GCC 12's win32
# model lacks. Its threads are winpthread's.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Headers and libraries come from MinGW's system root and from the roots a project adds (the
# libraries' prefix), never from the machine's own; programs, the build's tools, from the
# machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A program is one file that needs nothing but Windows itself: GCC's runtime, libstdc++,
# winpthread and libssp are linked in, where they would otherwise be DLLs to ship beside it.
# libssp has what -fstack-protector-strong and _FORTIFY_SOURCE call on MinGW, which has them
# in no C library; GCC links it only when the stack protector is asked for at the link too
# (which adds nothing to a program that does not call it).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -fstack-protector-strong")
