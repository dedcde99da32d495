/*
 * Locates the installed program by looking in a folder and then one level below it. One search
 * reports a folder it cannot list as a failure; the other builds on it and turns that failure into
 * nothing found.
 */
#include "app_layout/find_main_executable.h"

#include <system_error>

namespace quenlark::app_layout {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> executable_in(const fs::path& dir) {
    fs::path candidate = dir / kMainExecutableName;
    std::error_code error;
    // With the error code, exists() answers false instead of throwing when the path cannot be
    // examined.
    if (fs::exists(candidate, error)) return candidate;
    return std::nullopt;
}

}  // namespace

Result<std::optional<fs::path>> search_main_executable(const fs::path& dir) {
    if (auto found = executable_in(dir)) return found;
    std::error_code error;
    fs::directory_iterator entry(dir, error);
    if (error) return fail(error.message());
    // An entry that cannot be read ends the listing; nothing further can be trusted.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        // Plain files need no special case, as no path exists below them.
        if (auto found = executable_in(entry->path())) return found;
    }
    return std::optional<fs::path>();
}

std::optional<fs::path> find_main_executable(const fs::path& dir) {
    auto searched = search_main_executable(dir);
    return searched ? *searched : std::nullopt;
}

std::string missing_executable_message(const std::string& install_path) {
    return std::string("Cannot find ") + kMainExecutableName + " in " + install_path;
}

}  // namespace quenlark::app_layout
