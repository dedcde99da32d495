#include "platform/running_copies.h"

#include <string>

#include "platform/process.h"

namespace quenlark::platform {

// Without elevation, which the installer never asks for, Windows lets a user end only the
// user's own processes: other users' copies are refused and left running.
void stop_processes_named(std::string_view executable_name) {
    (void)run_and_capture("taskkill", {"/IM", std::string(executable_name), "/F"});
}

}  // namespace quenlark::platform
