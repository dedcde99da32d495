# Archive signatures: libsodium (linked statically, so the installer needs nothing new at run
# time) and the publisher's public keys, compiled in.
pkg_check_modules(SODIUM REQUIRED libsodium>=1.0.18)
pkg_get_variable(SODIUM_LIBDIR libsodium libdir)
find_library(QUENLARK_SODIUM_STATIC NAMES libsodium.a HINTS ${SODIUM_LIBDIR} ${SODIUM_STATIC_LIBRARY_DIRS}
  NO_CMAKE_SYSTEM_PATH)
if(NOT QUENLARK_SODIUM_STATIC)
  message(FATAL_ERROR "libsodium.a not found beside libsodium ${SODIUM_VERSION} in ${SODIUM_LIBDIR}: "
    "the installer links libsodium statically")
endif()
target_include_directories(quenlark_install PRIVATE ${SODIUM_INCLUDE_DIRS})
target_link_libraries(quenlark_install PRIVATE "${QUENLARK_SODIUM_STATIC}")

include("${PROJECT_SOURCE_DIR}/cmake/signing_keys.cmake")
set(keys "${QUENLARK_ARCHIVE_PUBLIC_KEYS}")
set(unsigned OFF)
if(keys)
  if(QUENLARK_UNSIGNED_ARCHIVES)
    message(WARNING "QUENLARK_UNSIGNED_ARCHIVES is ignored: publisher keys are given, so archives are checked")
  endif()
elseif(QUENLARK_UNSIGNED_ARCHIVES)
  message(WARNING "QUENLARK_UNSIGNED_ARCHIVES is ON: UNSAFE. This installer unpacks and starts "
    "whatever a download host serves, without checking the publisher's signature.")
  set(unsigned ON)
elseif(QUENLARK_TEST_HOOKS OR QUENLARK_BENCH_HOOKS OR QUENLARK_FUZZ)
  quenlark_throwaway_signing_key("${PROJECT_BINARY_DIR}/archive-signing" keys)
  message(STATUS "Archive signatures: a throw-away key pair of this build in "
    "${PROJECT_BINARY_DIR}/archive-signing (set QUENLARK_ARCHIVE_PUBLIC_KEYS for real keys)")
else()
  message(FATAL_ERROR "QUENLARK_ARCHIVE_PUBLIC_KEYS is empty: give the publisher's minisign public "
    "key lines (the current key and a backup, ;-separated). Building an installer that runs "
    "unsigned archives takes -DQUENLARK_UNSIGNED_ARCHIVES=ON and is unsafe.")
endif()
quenlark_check_public_keys("${keys}")
quenlark_compile_public_keys("${CMAKE_CURRENT_SOURCE_DIR}/signature/publisher_keys.cpp" "${keys}" ${unsigned})
