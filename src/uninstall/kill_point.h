#pragma once
// A test build's way to end an uninstall abruptly between two of its steps, as a crash or a
// power cut would, so that its end-to-end tests can show the removal can still be finished.

#include <string_view>

namespace quenlark::uninstall {

// In a test build whose environment names `step` in QUENLARK_TEST_KILL_AT, ends the process
// at once; elsewhere does nothing.
void kill_point(std::string_view step);

}  // namespace quenlark::uninstall
