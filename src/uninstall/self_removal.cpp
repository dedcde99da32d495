#include "uninstall/self_removal.h"

#include "platform/handover.h"
#include "platform/utf8.h"
#include "uninstall/uninstaller.h"

namespace quenlark::uninstall {

Result<void> uninstall_self() {
    auto install_dir = own_installation();
    if (!install_dir) return fail(install_dir);
    if (platform::own_file_removable_while_running()) return uninstall_installation(*install_dir);
    auto emptied = empty_installation(*install_dir);
    if (!emptied) return emptied;
    auto handed =
        platform::start_copy_after_exit({"--finish-uninstall", platform::path_text(*install_dir)});
    if (!handed) return fail("Cannot remove the uninstaller: " + handed.error());
    return {};
}

}  // namespace quenlark::uninstall
