/*
 * Removes the running uninstaller's own installation, either in one go or by emptying it and
 * starting a copy that finishes after this process exits.
 */
#include "uninstall/self_removal.h"

#include "platform/handover.h"
#include "platform/utf8.h"
#include "uninstall/log_removal.h"

namespace quenlark::uninstall {

Result<Outcome> uninstall_self(Asker asker) {
    auto install_dir = own_installation();
    if (!install_dir) return fail(install_dir);
    if (platform::own_file_removable_while_running()) {
        auto removed = uninstall_installation(*install_dir);
        if (removed) remove_log_folder();
        return removed;
    }
    auto emptied = empty_installation(*install_dir);
    if (!emptied) return emptied;
    // The contents are already gone here, but the uninstaller and its record remain, so a failure
    // can still be followed by another try.
    if (asker == Asker::Script) {
        if (auto free = platform::check_folder_not_held(*install_dir); !free) return fail(free);
    }
    auto handed =
        platform::start_copy_after_exit({"--finish-uninstall", platform::path_text(*install_dir)});
    if (!handed) return fail("Cannot remove the uninstaller: " + handed.error());
    return emptied;
}

}  // namespace quenlark::uninstall
