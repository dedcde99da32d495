#pragma once
// The drive letters the installer offers, each mapped to the directory that stands for the
// root of that drive. Built once per query from the machine's state; a plain value after that.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace quenlark::platform {

struct Drive {
    char letter;  // upper-case 'A' to 'Z'
    std::filesystem::path root;

    bool operator==(const Drive&) const = default;
};

class DriveTable {
public:
    DriveTable() = default;
    explicit DriveTable(std::vector<Drive> drives) : m_drives(std::move(drives)) {}

    // The drives of this machine as the user sees them now.
    static DriveTable current();

    // The root of a drive named as "C:" (one ASCII letter, either case, and a colon);
    // none for any other text or for a letter the table does not hold.
    std::optional<std::filesystem::path> root(std::string_view letter) const;

    const std::vector<Drive>& drives() const { return m_drives; }

private:
    std::vector<Drive> m_drives;
};

}  // namespace quenlark::platform
