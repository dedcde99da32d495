# The Windows build's third-party libraries (cross-compiled with MinGW-w64,
# cmake/windows_toolchain.cmake), built from Debian's source packages by
# scripts/windows/build_deps into a cache outside the build tree.
execute_process(
  COMMAND "${PROJECT_SOURCE_DIR}/scripts/windows/build_deps"
  OUTPUT_VARIABLE QUENLARK_MINGW_DEPS
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE deps_status)
if(NOT deps_status EQUAL 0)
  message(FATAL_ERROR "scripts/windows/build_deps failed (see its messages above)")
endif()
message(STATUS "MinGW libraries: ${QUENLARK_MINGW_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${QUENLARK_MINGW_DEPS}")
# Static libraries only: the Windows platform files, read after the toolchain file, put the
# DLL import libraries first again, and zlib has both (libz.dll.a would import zlib1.dll).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# A build directory configured before found the import library; look again.
get_cmake_property(cached_variables CACHE_VARIABLES)
foreach(variable IN LISTS cached_variables)
  if(variable MATCHES "^pkgcfg_lib_" AND "${${variable}}" MATCHES "\\.dll\\.a$")
    unset(${variable} CACHE)
  endif()
endforeach()
list(APPEND CMAKE_PREFIX_PATH "${QUENLARK_MINGW_DEPS}")
