# Plasma background tests (node's built-in runner). Included from this folder's CMakeLists.txt.
# The browser suite needs ui/node_modules (playwright-core) and Debian's /usr/bin/chromium.
find_program(QUENLARK_NODE node REQUIRED)

add_test(NAME plasma_unit
  COMMAND ${QUENLARK_NODE} --test plasma_settings.test.mjs plasma_timing.test.mjs plasma_drawing_buffer.test.mjs plasma_render_scale.test.mjs plasma_frame_pacer.test.mjs
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME plasma_browser
  COMMAND ${QUENLARK_NODE} --test plasma_browser.test.mjs
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(plasma_browser PROPERTIES TIMEOUT 300 LABELS "ui;browser")
set_tests_properties(plasma_unit PROPERTIES LABELS "ui")

# The real installer window under Xvfb; its sandbox home and screenshots stay in plasma-window/.
add_test(NAME plasma_window_xvfb
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/plasma_window_test.sh
    $<TARGET_FILE:quenlark-installer> ${CMAKE_CURRENT_BINARY_DIR}/plasma-window)
set_tests_properties(plasma_window_xvfb PROPERTIES TIMEOUT 60 LABELS "ui;xvfb")
