#pragma once
// One whole installation: stop a running copy, clear the old installation (keeping its
// configuration), check the space, download, unpack, write the configuration.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "install/disk_space.h"
#include "install/download/download.h"
#include "install/install_result.h"
#include "platform/result.h"

namespace quenlark::install {

inline constexpr const char* kTemporaryArchiveName = "quenlark_download.zip";

using ProgressFn = std::function<void(int percent)>;

// What an installation needs from the machine. The real one is in machine_services.h;
// tests replace single pieces.
class InstallServices {
public:
    virtual ~InstallServices() = default;
    // The root directory of a drive of the drive table, or none when the letter names none.
    virtual std::optional<std::filesystem::path> drive_root(std::string_view letter) = 0;
    virtual void stop_running_copy() = 0;
    // Bytes available to the user on the file system of `path`; none when the query fails.
    virtual std::optional<std::uint64_t> free_space(const std::filesystem::path& path) = 0;
    virtual DownloadOutcome download(const std::string& language,
                                     const std::filesystem::path& archive,
                                     const ProgressFn& progress) = 0;
    // Unpacks the archive into the directory, deletes the archive and gives the path of the
    // executable; the error is the whole message.
    virtual Result<std::filesystem::path> extract(const std::filesystem::path& archive,
                                                  const std::filesystem::path& install_dir) = 0;
    // Makes the finished installation removable; what cannot be written is only a warning.
    virtual void register_installation(const std::filesystem::path& /*install_dir*/,
                                       const std::filesystem::path& /*executable*/) {}
};

struct InstallRequest {
    std::string drive_letter;
    std::string language;
};

// The error of a failed Result is a hard failure (the call is rejected with its text); soft
// failures are results with `success` false.
Result<InstallResult> install_app(const InstallRequest& request, InstallServices& services,
                                  const ProgressFn& progress);

}  // namespace quenlark::install
