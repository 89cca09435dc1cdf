# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (posix thread model,
# which std::thread needs). KORVEL_MINGW_TRIPLE=i686-w64-mingw32 builds for 32-bit Windows.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT KORVEL_MINGW_TRIPLE)
  set(KORVEL_MINGW_TRIPLE x86_64-w64-mingw32)
endif()
if(KORVEL_MINGW_TRIPLE MATCHES "^i686")
  set(CMAKE_SYSTEM_PROCESSOR x86)
else()
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
endif()
set(CMAKE_C_COMPILER ${KORVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVEL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The triple reaches try_compile projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVEL_MINGW_TRIPLE)
# Only Windows' own DLLs at run time: the C++ runtime, winpthreads and zlib go in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests run the Windows programs under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# zlib goes into the programs as well (the static libz.a, not zlib1.dll).
set(ZLIB_USE_STATIC_LIBS ON)
