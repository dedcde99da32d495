# Installs through a caching proxy: Debian's nginx, configured with the README's block, is the
# primary host; the mirror is the origin itself. The installer is linked once more with those
# two hosts (a copy of the hosts source, as one source file has one set of definitions here).
find_program(QUENLARK_NGINX nginx PATHS /usr/sbin REQUIRED)
quenlark_free_port(QUENLARK_E2E_CDN_PORT)
set(cdn_hosts_source "${CMAKE_CURRENT_BINARY_DIR}/cdn_download_sources.cpp")
configure_file("${e2e_hosts_source}" "${cdn_hosts_source}" COPYONLY)
set_property(SOURCE "${cdn_hosts_source}" PROPERTY COMPILE_DEFINITIONS
  "QUENLARK_PRIMARY_HOST=\"127.0.0.1:${QUENLARK_E2E_CDN_PORT}\"" "QUENLARK_MIRROR_HOST=\"localhost:${e2e_port}\"")
add_executable(quenlark-installer-cdn "${PROJECT_SOURCE_DIR}/src/main.cpp" "${cdn_hosts_source}"
  "${e2e_ca_source}" "${e2e_keys_source}")
target_link_libraries(quenlark-installer-cdn PRIVATE quenlark_app)
quenlark_warnings(quenlark-installer-cdn)

add_test(NAME e2e_cdn_cache
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/cdn/cdn_cache_test.py"
    "$<TARGET_FILE:quenlark-installer-cdn>" "$<TARGET_FILE:quenlark-download-server>"
    "$<TARGET_FILE:quenlark-publish>" "${QUENLARK_NGINX}" "${PROJECT_SOURCE_DIR}/README.md"
    "${e2e_certs}" "${e2e_signing}" ${e2e_port} ${QUENLARK_E2E_CDN_PORT}
    "${CMAKE_CURRENT_BINARY_DIR}/cdn_runs")
set_tests_properties(e2e_cdn_cache PROPERTIES TIMEOUT 600 RESOURCE_LOCK "${QUENLARK_DEMO_PROCESS_LOCK}")
