# Compiled-in resources: the page (built by Vite, packed as Brotli streams) and the window
# icon (rendered from its SVG to a 48 x 48 RGBA array).

# An asset table library from a directory: defines quenlark::generated::FUNCTION().
# DEPENDS lists the files or stamps whose change re-runs the packer.
# The packer runs on the build machine: a cross build takes the Linux build's.
if(CMAKE_CROSSCOMPILING)
  set(QUENLARK_ASSET_PACKER "${QUENLARK_HOST_BUILD_DIR}/tools/asset_packer/quenlark-asset-packer")
else()
  set(QUENLARK_ASSET_PACKER quenlark-asset-packer)
endif()

function(quenlark_asset_table target)
  cmake_parse_arguments(ARG "" "DIR;FUNCTION" "DEPENDS" ${ARGN})
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${QUENLARK_ASSET_PACKER}" "${ARG_DIR}" "${output}" "${ARG_FUNCTION}"
    DEPENDS "${QUENLARK_ASSET_PACKER}" ${ARG_DEPENDS}
    COMMENT "Packing ${ARG_DIR} into ${target}")
  add_library(${target} STATIC "${output}")
  target_link_libraries(${target} PUBLIC quenlark_shell)
endfunction()

# The page: `npm ci` when node_modules is missing or older than the lock file, then the
# page's build into the build tree (each preset has its own copy, so parallel builds do
# not overwrite each other's output). The deployment hosts reach the page as variables.
# VERBATIM hands the shell its command line as one argument; without it the build tool's
# quoting turns the spaces after `||` into part of a program name.
file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/ui/src/*" "${PROJECT_SOURCE_DIR}/ui/public/*" "${PROJECT_SOURCE_DIR}/ui/tools/*")
list(APPEND page_sources
  "${PROJECT_SOURCE_DIR}/ui/index.html" "${PROJECT_SOURCE_DIR}/ui/package.json"
  "${PROJECT_SOURCE_DIR}/ui/package-lock.json" "${PROJECT_SOURCE_DIR}/ui/vite.config.js")
set(QUENLARK_PAGE_DIST "${PROJECT_BINARY_DIR}/page-dist")
set(page_stamp "${PROJECT_BINARY_DIR}/page-dist.stamp")
add_custom_command(OUTPUT "${page_stamp}"
  COMMAND sh -c "test node_modules/.package-lock.json -nt package-lock.json || npm ci --no-audit --no-fund"
  COMMAND "${CMAKE_COMMAND}" -E env
    "QUENLARK_PRIMARY_HOST=${QUENLARK_PRIMARY_HOST}" "QUENLARK_MIRROR_HOST=${QUENLARK_MIRROR_HOST}"
    npm run build --silent -- --outDir "${QUENLARK_PAGE_DIST}" --emptyOutDir --logLevel warn
  COMMAND "${CMAKE_COMMAND}" -E touch "${page_stamp}"
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/ui"
  DEPENDS ${page_sources}
  COMMENT "Building the page with Vite"
  VERBATIM)
add_custom_target(quenlark_page DEPENDS "${page_stamp}")
quenlark_asset_table(quenlark_page_assets DIR "${QUENLARK_PAGE_DIST}" FUNCTION page_assets DEPENDS "${page_stamp}")

# The window icon.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(icon_source "${PROJECT_SOURCE_DIR}/assets/icon.svg")
set(icon_output "${PROJECT_BINARY_DIR}/window_icon.cpp")
add_custom_command(OUTPUT "${icon_output}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/icon/icon_to_rgba.py" "${icon_source}" "${icon_output}"
  DEPENDS "${icon_source}" "${PROJECT_SOURCE_DIR}/tools/icon/icon_to_rgba.py"
  COMMENT "Rendering the window icon")
add_library(quenlark_window_icon STATIC "${icon_output}")
target_link_libraries(quenlark_window_icon PUBLIC quenlark_shell)
