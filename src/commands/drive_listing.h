#pragma once
// The drives the user can install on, with their labels and free space, for the location
// step of the page.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive_table.h"
#include "platform/result.h"

namespace quenlark::commands {

struct DriveInfo {
    std::string letter;  // "C:"
    std::string label;
    std::uint64_t free_bytes = 0;

    // {"letter", "label", "free_bytes"} in that order.
    nlohmann::ordered_json to_json() const;

    bool operator==(const DriveInfo&) const = default;
};

// The volume services the listing uses; a test replaces any of them.
struct VolumeQueries {
    std::function<bool(const std::filesystem::path&)> path_exists;
    std::function<Result<std::uint64_t>(const std::filesystem::path&)> free_bytes;
    std::function<std::optional<std::string>(const std::filesystem::path&)> label;
};

VolumeQueries system_volume_queries();

// Probes C: to Z: in order. A letter without a reachable root is left out, a failed space
// query gives 0 and a missing label gives "Local Disk". Never fails.
std::vector<DriveInfo> get_available_drives(const platform::DriveTable& drives,
                                            const VolumeQueries& volumes);
std::vector<DriveInfo> get_available_drives();

nlohmann::ordered_json to_json(const std::vector<DriveInfo>& drives);

}  // namespace quenlark::commands
