# The archive download: libcurl, the compiled-in host names, and the certificate roots
# compiled in from the build machine's CA bundle (the system store is never read at run time).
if(TARGET quenlark_deps::curl)
  target_link_libraries(quenlark_install PRIVATE quenlark_deps::curl)
else()
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl>=7.85)
  target_link_libraries(quenlark_install PRIVATE PkgConfig::CURL)
endif()
file(GLOB download_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
target_sources(quenlark_install PRIVATE ${download_sources})

set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/download_sources.cpp" APPEND PROPERTY
  COMPILE_DEFINITIONS
    "QUENLARK_PRIMARY_HOST=\"${QUENLARK_PRIMARY_HOST}\""
    "QUENLARK_MIRROR_HOST=\"${QUENLARK_MIRROR_HOST}\"")

set(QUENLARK_CA_BUNDLE "/etc/ssl/certs/ca-certificates.crt" CACHE FILEPATH
  "The build machine's CA bundle whose certificates are compiled in as public roots")
if(NOT EXISTS "${QUENLARK_CA_BUNDLE}")
  message(FATAL_ERROR "CA bundle ${QUENLARK_CA_BUNDLE} not found (install ca-certificates)")
endif()
set(ca_inputs "${QUENLARK_CA_BUNDLE}")
if(QUENLARK_EXTRA_CA_FILE)
  list(APPEND ca_inputs "${QUENLARK_EXTRA_CA_FILE}")
endif()
set(ca_source "${CMAKE_CURRENT_BINARY_DIR}/download_ca_bundle.cpp")
# A list would be split into several arguments on the way to the script.
string(REPLACE ";" "|" ca_input_text "${ca_inputs}")
add_custom_command(
  OUTPUT "${ca_source}"
  COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${ca_source}" "-DINPUTS=${ca_input_text}"
          -P "${CMAKE_CURRENT_LIST_DIR}/download_embed_ca_bundle.cmake"
  DEPENDS ${ca_inputs} "${CMAKE_CURRENT_LIST_DIR}/download_embed_ca_bundle.cmake"
  COMMENT "Compiling in the CA roots"
  VERBATIM)
target_sources(quenlark_install PRIVATE "${ca_source}")
