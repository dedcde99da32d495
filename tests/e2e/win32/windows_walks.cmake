# The Windows installer's wizard end to end under Wine: the installer linked as shipped (its
# resources, manifest and subsystem) with the local servers' settings, finding the
# Chromium-backed stand-in runtime through the machine's policy, its page running in a headless
# Chromium, walked as a user walks it (windows_walk_test.py).
add_executable(quenlark-installer-e2e WIN32 "${PROJECT_SOURCE_DIR}/src/main.cpp"
  "${e2e_hosts_source}" "${e2e_ca_source}" "${e2e_keys_source}" "${PROJECT_BINARY_DIR}/installer.rc")
target_link_libraries(quenlark-installer-e2e PRIVATE quenlark_app)
target_link_options(quenlark-installer-e2e PRIVATE -Wl,--allow-multiple-definition)
add_dependencies(quenlark-installer-e2e quenlark_installer_icon)
quenlark_warnings(quenlark-installer-e2e)

# The application the walks install, packed as the demo archive is.
add_executable(quenlark_walk_app WIN32 win32/walk_app.c)
target_link_options(quenlark_walk_app PRIVATE -municode -static)
set_target_properties(quenlark_walk_app PROPERTIES OUTPUT_NAME quenlark-desktop
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/app")
set(walk_archive "${CMAKE_CURRENT_BINARY_DIR}/quenlark-desktop.zip")
add_custom_command(OUTPUT "${walk_archive}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/demo_app/make_archive.py"
    "$<TARGET_FILE:quenlark_walk_app>" "${PROJECT_SOURCE_DIR}/tools/demo_app/README.txt" "${walk_archive}"
  DEPENDS quenlark_walk_app "${PROJECT_SOURCE_DIR}/tools/demo_app/make_archive.py"
  COMMENT "Packing the Windows walks' application archive")
add_custom_target(quenlark_walk_archive ALL DEPENDS "${walk_archive}" "${e2e_certs}/ca.pem")

set(QUENLARK_HOST_BUILD_DIR "${PROJECT_SOURCE_DIR}/build/dev" CACHE PATH
  "The Linux build whose programs the Windows tests run on the build machine")
add_test(NAME windows_walks
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/win32/windows_walk_test.py"
    "$<TARGET_FILE:quenlark-installer-e2e>" "$<TARGET_FILE:chromium_stand_in_runtime>"
    "${QUENLARK_HOST_BUILD_DIR}/quenlark-download-server" "${walk_archive}" "${e2e_certs}"
    "${e2e_signing}/publisher.key" ${e2e_port} ${QUENLARK_E2E_MIRROR_PORT}
    "${CMAKE_CURRENT_BINARY_DIR}/walks" "${CMAKE_CURRENT_BINARY_DIR}/walks/screenshots")
set_tests_properties(windows_walks PROPERTIES TIMEOUT 1200
  RESOURCE_LOCK "${QUENLARK_DEMO_PROCESS_LOCK}")

# The quiet install and uninstall of the same installer under Wine, without a window: the app
# list entries read back with Wine's reg, the uninstaller started from its entry's command.
add_test(NAME windows_quiet_modes
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/win32/windows_quiet_modes_test.py" "${PROJECT_VERSION}"
    "$<TARGET_FILE:quenlark-installer-e2e>" "$<TARGET_FILE:chromium_stand_in_runtime>"
    "${QUENLARK_HOST_BUILD_DIR}/quenlark-download-server" "${walk_archive}" "${e2e_certs}"
    "${e2e_signing}/publisher.key" ${e2e_port} ${QUENLARK_E2E_MIRROR_PORT}
    "${CMAKE_CURRENT_BINARY_DIR}/quiet_runs" "${CMAKE_CURRENT_BINARY_DIR}/quiet_runs/screenshots")
set_tests_properties(windows_quiet_modes PROPERTIES TIMEOUT 600
  RESOURCE_LOCK "${QUENLARK_DEMO_PROCESS_LOCK}")
