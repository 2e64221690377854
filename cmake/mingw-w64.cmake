# Cross-building for Windows x86-64 with Debian's MinGW-w64 (posix thread
# model, for std::thread). The static Windows libraries live in one prefix,
# named by ORV_WINDOWS_PREFIX (a cache variable or the environment; it is
# passed on to try_compile projects). Programs run under Wine, so CTest and
# add_test commands work as on Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(ORV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ORV_MINGW}-windres)
set(CMAKE_AR ${ORV_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORV_MINGW}-ranlib CACHE FILEPATH "")

if(NOT ORV_WINDOWS_PREFIX AND DEFINED ENV{ORV_WINDOWS_PREFIX})
  set(ORV_WINDOWS_PREFIX $ENV{ORV_WINDOWS_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORV_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW} ${ORV_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: no DLL import library may be picked up instead.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# pkg-config reads the prefix only, and answers with every library a static
# link needs.
if(ORV_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${ORV_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(PKG_CONFIG_ARGN --static)

# The C and C++ runtimes linked in, so the program needs no MinGW DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(ORV_WINE NAMES wine wine64)
if(ORV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORV_WINE})
endif()
