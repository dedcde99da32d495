#pragma once
// The services of a real installation: this machine's drives, processes, volumes, the
// download hosts and the archive reader.

#include <functional>

#include "install/install_app.h"
#include "platform/drive_table.h"

namespace quenlark::install {

class MachineServices : public InstallServices {
public:
    // `download_settings` supplies the hosts, time limit and extra roots; its language and
    // archive path are set per call.
    explicit MachineServices(platform::DriveTable drives = platform::DriveTable::current(),
                             DownloadRequest download_settings = {});

    std::optional<std::filesystem::path> drive_root(std::string_view letter) override;
    void stop_running_copy() override;
    std::optional<std::uint64_t> free_space(const std::filesystem::path& path) override;
    DownloadOutcome download(const std::string& language, const std::filesystem::path& archive,
                             const ProgressFn& progress) override;
    Result<std::filesystem::path> extract(const std::filesystem::path& archive,
                                          const std::filesystem::path& install_dir) override;
    void register_installation(const std::filesystem::path& install_dir,
                               const std::filesystem::path& executable) override;

private:
    // The space checks of the download and the extraction ask through `free_space` too.
    FreeSpaceQuery free_space_query();

    platform::DriveTable m_drives;
    DownloadRequest m_download_settings;
};

}  // namespace quenlark::install
