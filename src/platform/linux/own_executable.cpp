/*
 * Tells the program about itself and about the command-line and file-name conventions of Linux.
 */
#include "platform/own_executable.h"

#include <unistd.h>

#include <system_error>

namespace quenlark::platform {

Result<std::filesystem::path> own_executable() {
    std::error_code error;
    // The kernel's link leads to the running file however the program was started, which argv[0]
    // does not guarantee.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fail("cannot find the program's own file: " + error.message());
    return path;
}

std::string_view program_file_suffix() { return ""; }

unsigned long own_process_id() { return static_cast<unsigned long>(::getpid()); }

bool slash_asks_for_help() { return false; }

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    // argc may be 0, and argv + 1 would then lie beyond the end of the range.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

}  // namespace quenlark::platform
