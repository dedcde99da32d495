/*
 * Finds the folder an uninstaller may remove from the program's own path, checking the two names
 * before it reads the install record, and passes on the first failure.
 */
#include "uninstall/own_installation.h"

#include "app_layout/app_layout.h"
#include "app_layout/install_record.h"
#include "platform/own_executable.h"
#include "platform/utf8.h"

namespace quenlark::uninstall {

namespace fs = std::filesystem;
using platform::path_text;

Result<fs::path> installation_of(const fs::path& program) {
    const fs::path dir = program.parent_path();
    // Only the last part of each path is compared: for /home/u/X/tool, "tool" must be the
    // uninstaller's name and "X" the install folder's.
    if (program.filename() != platform::path_from_text(app_layout::uninstaller_name()))
        return fail("Not an uninstaller: " + path_text(program) + " is not named " +
                    app_layout::uninstaller_name());
    if (dir.filename() != platform::path_from_text(app_layout::kInstallDirName))
        return fail("No installation to remove in " + path_text(dir) +
                    ": an install folder is named " + app_layout::kInstallDirName);
    auto record = app_layout::load_install_record(dir);
    if (!record) return fail(record);
    return dir;
}

Result<fs::path> own_installation() {
    auto self = platform::own_executable();
    if (!self) return fail(self);
    return installation_of(*self);
}

}  // namespace quenlark::uninstall
