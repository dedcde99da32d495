#pragma once
// "uninstall.json" beside "install_config.json": what an installation made outside its own
// folder, so that the uninstaller removes exactly that and nothing else.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quenlark::app_layout {

inline constexpr const char* kRecordFileName = "uninstall.json";

struct InstallRecord {
    std::filesystem::path install_dir;
    std::filesystem::path executable;
    std::vector<std::filesystem::path> shortcuts;  // each shortcut file actually written
    // Entries of the file that were not taken, each as a sentence; never written back.
    std::vector<std::string> refused;
};

// The record in `install_dir`. The file lies in a folder its user can write, so it is read as
// untrusted input: both paths must be absolute and free of control characters, the folder
// must be `install_dir` itself and the program must lie inside it. A shortcut entry that
// breaks the first rule is left out and named in `refused`. Fails with a sentence saying why.
Result<InstallRecord> load_install_record(const std::filesystem::path& install_dir);

// The same, for callers that only need to know whether there is a sound record.
std::optional<InstallRecord> read_install_record(const std::filesystem::path& install_dir);

Result<void> write_install_record(const InstallRecord& record);

// The install directory whose record names `executable`: its folder or one of the two above.
std::optional<std::filesystem::path> find_install_root(const std::filesystem::path& executable);

// Adds a shortcut file to the record of the installation that holds `executable`; an
// installation without a record (made before records existed) is left as it is.
Result<void> record_shortcut(const std::filesystem::path& executable,
                             const std::filesystem::path& shortcut);

}  // namespace quenlark::app_layout
