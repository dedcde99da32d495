# The Windows installer: a GUI-subsystem program (no console) carrying its version, its icon
# (made at build time from the same picture as the window icon) and its manifest.
enable_language(RC)
set_target_properties(quenlark-installer PROPERTIES WIN32_EXECUTABLE ON)

set(QUENLARK_ICON_FILE "${PROJECT_BINARY_DIR}/quenlark-installer.ico")
add_custom_command(OUTPUT "${QUENLARK_ICON_FILE}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/icon/icon_to_ico.py"
    "${PROJECT_SOURCE_DIR}/assets/icon.svg" "${QUENLARK_ICON_FILE}"
  DEPENDS "${PROJECT_SOURCE_DIR}/assets/icon.svg" "${PROJECT_SOURCE_DIR}/tools/icon/icon_to_ico.py"
    "${PROJECT_SOURCE_DIR}/tools/icon/icon_to_rgba.py"
  COMMENT "Rendering the executable's icon")
add_custom_target(quenlark_installer_icon DEPENDS "${QUENLARK_ICON_FILE}")

configure_file("${PROJECT_SOURCE_DIR}/src/resources/installer.rc.in"
  "${PROJECT_BINARY_DIR}/installer.rc" @ONLY)
target_sources(quenlark-installer PRIVATE "${PROJECT_BINARY_DIR}/installer.rc")
set_source_files_properties("${PROJECT_BINARY_DIR}/installer.rc" PROPERTIES
  OBJECT_DEPENDS "${QUENLARK_ICON_FILE};${PROJECT_SOURCE_DIR}/src/resources/installer.manifest")
add_dependencies(quenlark-installer quenlark_installer_icon)

# The WebView2 loader library, built with MSVC, defines the interface IDs that WebView2.h
# defines in every including file too, in a form of shared definition GNU ld does not merge;
# both are the same constants.
target_link_options(quenlark-installer PRIVATE -Wl,--allow-multiple-definition)
