#include "platform/handover.h"

namespace quenlark::platform {

bool own_file_removable_while_running() { return true; }

// Linux removes a folder whatever other programs hold it as their current directory.
Result<void> check_folder_not_held(const std::filesystem::path&) { return {}; }

Result<void> start_copy_after_exit(const std::vector<std::string>&) {
    return fail("a handover is only needed on Windows");
}

Result<void> wait_for_original(const std::string&) {
    return fail("a handover is only needed on Windows");
}

Result<void> remove_own_folder_after_exit() { return {}; }

}  // namespace quenlark::platform
