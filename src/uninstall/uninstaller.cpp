#include "uninstall/uninstaller.h"

#include <optional>
#include <string>
#include <system_error>

#include "app_layout/app_layout.h"
#include "app_layout/install_record.h"
#include "commands/shortcuts/shortcut_writer.h"
#include "platform/app_list_entry.h"
#include "platform/own_executable.h"
#include "platform/running_copies.h"
#include "platform/tree_removal.h"
#include "platform/utf8.h"
#include "uninstall/shortcut_target.h"

namespace quenlark::uninstall {
namespace {

namespace fs = std::filesystem;
using platform::path_text;

// The first failure of a removal that goes on past what resists.
struct FirstFailure {
    std::optional<std::string> message;

    void note(const fs::path& path, const std::error_code& error) {
        if (!message) message = "Cannot remove " + path_text(path) + ": " + error.message();
    }
};

void remove_tree(const fs::path& path, FirstFailure& failure) {
    auto removed = platform::remove_tree(path);
    if (!removed && !failure.message) failure.message = removed.error();
}

// Everything in the folder except what lets the user come back: the record and the
// uninstaller go last, once the rest is really gone.
Result<void> remove_contents(const fs::path& install_dir) {
    const fs::path keep[] = {install_dir / app_layout::kRecordFileName,
                             install_dir / app_layout::uninstaller_name()};
    FirstFailure failure;
    std::error_code error;
    fs::directory_iterator it(install_dir, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (it->path() != keep[0] && it->path() != keep[1]) remove_tree(it->path(), failure);
    }
    if (error) failure.note(install_dir, error);
    if (failure.message) return fail(*failure.message);
    return {};
}

// Only files of the shortcut's own name: the record sits in a folder the user can write, so
// it must not be able to name any other file that happens to mention the program.
void remove_shortcuts(const app_layout::InstallRecord& record) {
    const std::string name = commands::built_in_writer(platform::native_shortcut_style()).file_name;
    for (const auto& shortcut : record.shortcuts) {
        std::error_code error;
        if (shortcut.filename() == name && shortcut_starts(shortcut, record.executable))
            fs::remove(shortcut, error);
    }
}

// The record goes after the uninstaller: while the uninstaller's own file resists, the record
// keeps the installation listed.
Result<void> remove_last(const fs::path& install_dir) {
    FirstFailure failure;
    for (const fs::path& path : {install_dir / app_layout::uninstaller_name(),
                                 install_dir / app_layout::kRecordFileName, install_dir}) {
        std::error_code error;
        if (!fs::remove(path, error) && error) {
            failure.note(path, error);
            break;
        }
    }
    if (failure.message) return fail(*failure.message);
    return {};
}

}  // namespace

Result<void> empty_installation(const fs::path& install_dir) {
    auto record = app_layout::read_install_record(install_dir);
    if (!record) return fail("No installation to remove in " + path_text(install_dir));
    platform::stop_processes_named(app_layout::kMainExecutableName);
    auto emptied = remove_contents(install_dir);
    if (!emptied) return emptied;
    remove_shortcuts(*record);
    return {};
}

Result<void> finish_uninstall(const fs::path& install_dir) {
    if (!app_layout::read_install_record(install_dir))
        return fail("No installation to remove in " + path_text(install_dir));
    auto gone = remove_last(install_dir);
    if (!gone) return gone;
    // Only now: while anything of the folder is left, the app list leads the user back to it.
    return platform::remove_app_list_entry(install_dir);
}

Result<void> uninstall_installation(const fs::path& install_dir) {
    auto emptied = empty_installation(install_dir);
    if (!emptied) return emptied;
    return finish_uninstall(install_dir);
}

Result<fs::path> own_installation() {
    auto self = platform::own_executable();
    if (!self) return fail(self);
    return self->parent_path();
}

}  // namespace quenlark::uninstall
