# Cross build for 64-bit Windows with Debian's MinGW-w64. The posix-threads flavour of the
# compiler, because the engine uses std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENLARK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENLARK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENLARK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENLARK_MINGW_TRIPLE}-windres)

# Libraries and headers come only from the MinGW tree and the libraries built for it (added
# to CMAKE_FIND_ROOT_PATH once known), never from the build machine's /usr.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QUENLARK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked statically (libgcc, libstdc++, winpthread and our libraries), so the
# executables need no DLL but Windows' own.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(PKG_CONFIG_ARGN --static)

# pkg-config reads the MinGW tree's .pc files (and the prefixes of CMAKE_PREFIX_PATH), never
# the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${QUENLARK_MINGW_TRIPLE}/lib/pkgconfig)
