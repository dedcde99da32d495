/*
 * Connects the installation's steps to the real machine. Most methods hand their arguments on to
 * the platform, download, extraction or uninstall code, adding the stored drive table or download
 * settings where needed. The space queries given to the download and the extraction lead back to
 * the virtual `free_space`, so an override governs them as well.
 */
#include "install/machine_services.h"

#include "app_layout/app_layout.h"
#include "install/extraction.h"
#include "log/install_log.h"
#include "platform/running_copies.h"
#include "platform/standard_error.h"
#include "platform/utf8.h"
#include "uninstall/registration.h"

namespace quenlark::install {

MachineServices::MachineServices(platform::DriveTable drives, DownloadRequest download_settings)
    : m_drives(std::move(drives)), m_download_settings(std::move(download_settings)) {}

std::optional<std::filesystem::path> MachineServices::drive_root(std::string_view letter) {
    // The joined text serves the log alone; the answer comes from the table's own lookup.
    std::string table;
    for (const platform::Drive& drive : m_drives.drives())
        table += std::string(table.empty() ? "" : ", ") + drive.letter + ": " +
                 platform::path_text(drive.root);
    log::event("drive table: " + table);
    return m_drives.root(letter);
}

void MachineServices::stop_running_copy() {
    platform::stop_processes_named(app_layout::kMainExecutableName);
}

std::optional<std::uint64_t> MachineServices::free_space(const std::filesystem::path& path) {
    return free_space_of(path);
}

DownloadOutcome MachineServices::download(const std::string& language,
                                          const std::filesystem::path& archive,
                                          const ProgressFn& progress) {
    // A copy is filled in, so the stored settings stay the same for a later call.
    DownloadRequest request = m_download_settings;
    request.language = language;
    request.archive_path = archive;
    request.free_space = free_space_query();
    return download_archive(request, progress);
}

Result<std::filesystem::path> MachineServices::extract(const std::filesystem::path& archive,
                                                       const std::filesystem::path& install_dir) {
    return extract_archive(archive, install_dir, free_space_query());
}

void MachineServices::register_installation(const std::filesystem::path& install_dir,
                                            const std::filesystem::path& executable) {
    // Warnings go to standard error and nowhere else: the caller gets no result to act on.
    for (const auto& warning : uninstall::register_installation(install_dir, executable))
        platform::write_standard_error(warning + "\n");
}

FreeSpaceQuery MachineServices::free_space_query() {
    // The lambda holds `this`, so the query must not outlive this object.
    return [this](const std::filesystem::path& path) { return free_space(path); };
}

}  // namespace quenlark::install
