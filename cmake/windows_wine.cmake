# Wine, to run the Windows build's programs at build and test time, and the Linux build of the
# same tree, whose programs it uses beside them.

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
