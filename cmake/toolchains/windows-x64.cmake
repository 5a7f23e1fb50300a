# Windows x64 programs from a Debian machine: mingw-w64's POSIX-thread
# compilers (std::thread and friends), windres, and the libraries that
# scripts/deps/windows.sh cross-builds into its prefix (OM_WINDOWS_PREFIX).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(OM_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OM_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OM_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${OM_MINGW}-windres)
set(CMAKE_AR ${OM_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${OM_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT OM_WINDOWS_PREFIX)
  if(DEFINED ENV{OM_WINDOWS_PREFIX})
    set(OM_WINDOWS_PREFIX "$ENV{OM_WINDOWS_PREFIX}")
  elseif(DEFINED ENV{OM_DEPS_CACHE})
    set(OM_WINDOWS_PREFIX "$ENV{OM_DEPS_CACHE}/windows/prefix")
  else()
    set(OM_WINDOWS_PREFIX "$ENV{HOME}/.cache/om-deps/windows/prefix")
  endif()
endif()
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OM_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${OM_MINGW} ${OM_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${OM_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the prefix's .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${OM_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs run on a bare Windows: the C and C++ runtimes and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
