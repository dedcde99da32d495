# The Windows build, cross-compiled with MinGW-w64 (cmake/toolchain-mingw64.cmake): its
# third-party libraries, built from Debian's source packages by scripts/windows/build_deps into
# a cache outside the build tree, and Wine to run its programs at build and test time.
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

# Test programs run under Wine, in a prefix of this build directory. The prefix is made
# before the first test program is listed, so that Wine's first start does not count against
# the test discovery's time limit.
set(QUENLARK_WINEPREFIX "${PROJECT_BINARY_DIR}/wineprefix")
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/windows/wine_run;${QUENLARK_WINEPREFIX}")
add_custom_command(OUTPUT "${QUENLARK_WINEPREFIX}/.ready"
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
  COMMENT "Making the Wine prefix")
add_custom_target(quenlark_wineprefix DEPENDS "${QUENLARK_WINEPREFIX}/.ready")

# The Linux build of the same tree: its build-time tools (the asset packer) and the test
# programs the Windows tests run on the Linux side (the local download server).
set(QUENLARK_HOST_BUILD_DIR "${PROJECT_SOURCE_DIR}/build/dev" CACHE PATH
  "A Linux build of this tree, whose build-time and test programs the Windows build uses")
