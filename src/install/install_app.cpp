#include "install/install_app.h"

#include <system_error>

#include "app_layout/app_layout.h"
#include "app_layout/install_record.h"
#include "install/install_config.h"
#include "log/install_log.h"
#include "platform/install_folder.h"
#include "platform/tree_removal.h"
#include "platform/utf8.h"

namespace quenlark::install {
namespace fs = std::filesystem;
namespace {

// The argument names the directory tree that is deleted below, so it must be exactly a
// drive of the drive table: one letter and a colon.
Result<fs::path> install_dir_for(std::string_view letter, InstallServices& services) {
    bool shaped =
        letter.size() == 2 && letter[1] == ':' &&
        ((letter[0] >= 'A' && letter[0] <= 'Z') || (letter[0] >= 'a' && letter[0] <= 'z'));
    std::optional<fs::path> root = shaped ? services.drive_root(letter) : std::nullopt;
    if (!root) {
        return fail("Failed to create directory: \"" + platform::to_valid_utf8(letter) +
                    "\" is not a drive of this machine");
    }
    return *root / app_layout::kInstallDirName;
}

// What a reinstall keeps of the previous installation: its configuration and its record of
// the shortcuts it made.
struct KeptFiles {
    std::optional<std::string> config;
    std::optional<std::string> record;

    static KeptFiles read(const fs::path& dir) {
        return {read_previous_config(dir), read_previous_config(dir, app_layout::kRecordFileName)};
    }
};

// The install directory emptied of everything but the kept files.
Result<void> reset_install_dir(const fs::path& dir, const KeptFiles& kept) {
    // What resists the removal stays, and the installation goes on over it.
    auto cleared = platform::remove_tree(dir);
    if (!cleared) log::event("the old installation is not wholly removed: " + cleared.error());
    std::error_code ignored;
    fs::remove(dir / kTemporaryArchiveName, ignored);
    auto prepared = platform::prepare_install_folder(dir);
    if (!prepared) return fail("Failed to create directory: " + prepared.error());
    if (kept.config) restore_config(dir, *kept.config);
    if (kept.record) restore_config(dir, *kept.record, app_layout::kRecordFileName);
    return {};
}

}  // namespace

Result<InstallResult> install_app(const InstallRequest& request, InstallServices& services,
                                  const ProgressFn& progress) {
    auto install_dir = install_dir_for(request.drive_letter, services);
    log::event("install on " + platform::to_valid_utf8(request.drive_letter) + " in " +
               request.language + ": " +
               (install_dir ? platform::path_text(*install_dir) : install_dir.error()));
    if (!install_dir) return fail(install_dir);
    const fs::path archive = *install_dir / kTemporaryArchiveName;

    services.stop_running_copy();
    KeptFiles kept = KeptFiles::read(*install_dir);
    auto reset = reset_install_dir(*install_dir, kept);
    if (!reset) return fail(reset);

    auto free_space = [&services](const fs::path& path) { return services.free_space(path); };
    auto room = check_room(free_space, install_dir->parent_path(), kRequiredFreeBytes);
    if (!room) return InstallResult::soft_failure(room.error());

    DownloadOutcome download = services.download(request.language, archive, progress);
    log::event("download: " + (download.message.empty() ? "complete" : download.message));
    if (download.outcome == DownloadOutcome::Outcome::SoftFailure)
        return InstallResult::soft_failure(download.message);
    if (download.outcome == DownloadOutcome::Outcome::HardFailure) return fail(download.message);

    auto executable = services.extract(archive, *install_dir);
    if (!executable && executable.error_kind() == ErrorKind::DiskFull) {
        // The user is sent to free space or pick another drive: a half-unpacked tree and the
        // archive would only stand in the way of both.
        (void)reset_install_dir(*install_dir, kept);
        return InstallResult::soft_failure(executable.error());
    }
    if (!executable) return fail(executable);

    write_config(*install_dir, request.language);
    services.register_installation(*install_dir, *executable);
    return InstallResult::succeeded(platform::path_text(executable->parent_path()));
}

}  // namespace quenlark::install
