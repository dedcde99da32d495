/*
 * Finds the installed executable, then makes and records each requested shortcut, gathering
 * problems along the way. Only a missing executable fails the call; the other problems are written
 * together as one warnings line at the end, and the outcome of each attempt also goes to the
 * install log.
 */
#include "commands/shortcuts/shortcuts.h"

#include <vector>

#include "app_layout/find_main_executable.h"
#include "app_layout/install_record.h"
#include "commands/shortcuts/shortcut_quoting.h"
#include "log/install_log.h"
#include "platform/standard_error.h"
#include "platform/utf8.h"

namespace quenlark::commands {
namespace {

void write_warnings(const std::vector<std::string>& warnings) {
    if (warnings.empty()) return;
    platform::write_standard_error(warnings_line(warnings) + "\n");
}

}  // namespace

Result<void> create_shortcuts(const std::string& install_path, bool create_desktop,
                              bool create_start_menu, const ShortcutServices& services) {
    std::filesystem::path install_dir = platform::path_from_text(install_path);
    auto executable = app_layout::find_main_executable(install_dir);
    if (!executable) return fail(app_layout::missing_executable_message(install_path));
    // An executable path without a folder part has an empty parent, so the install directory
    // stands in.
    auto work_dir = executable->has_parent_path() ? executable->parent_path() : install_dir;

    std::vector<std::string> warnings;
    // The fixed order puts desktop warnings before start menu ones.
    for (auto [wanted, location] :
         {std::pair{create_desktop, "desktop"}, std::pair{create_start_menu, "startmenu"}}) {
        if (!wanted) continue;
        auto made = create_shortcut(*executable, work_dir, location, services);
        log::event(std::string("shortcut (") + location +
                   "): " + (made ? platform::path_text(*made) : "not made, " + made.error()));
        if (!made) {
            warnings.push_back(made.error());
            // A failed location has no file to record and must not keep the next one from being
            // tried.
            continue;
        }
        auto recorded = app_layout::record_shortcut(*executable, *made);
        // The shortcut stays in place when only its record fails.
        if (!recorded) warnings.push_back("Failed to record the shortcut: " + recorded.error());
    }
    write_warnings(warnings);
    return {};
}

}  // namespace quenlark::commands
