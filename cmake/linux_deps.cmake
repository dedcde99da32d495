# The Linux build's libraries that WebKitGTK 4.1 does not bring along, libcurl and ISA-L,
# built as static libraries from Debian's source packages by scripts/linux/build_deps into a
# cache outside the build tree. Every preset links them so, and so the installer needs at run
# time only what the web view needs (scripts/check_runtime_needs).
set(deps_script "${PROJECT_SOURCE_DIR}/scripts/linux/build_deps")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${deps_script}")
execute_process(
  COMMAND "${deps_script}"
  OUTPUT_VARIABLE QUENLARK_LINUX_DEPS
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE deps_status)
if(NOT deps_status EQUAL 0)
  message(FATAL_ERROR "scripts/linux/build_deps failed (see its messages above)")
endif()
message(STATUS "Static libraries: ${QUENLARK_LINUX_DEPS}")

# OpenSSL is part of the web view's closure: libcurl uses the system's, linked dynamically.
find_package(OpenSSL 3 REQUIRED)

function(quenlark_static_dependency target archive)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${QUENLARK_LINUX_DEPS}/lib/${archive}"
    INTERFACE_INCLUDE_DIRECTORIES "${QUENLARK_LINUX_DEPS}/include"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
quenlark_static_dependency(quenlark_deps::curl libcurl.a OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
quenlark_static_dependency(quenlark_deps::isal libisal.a)
