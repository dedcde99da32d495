#include "commands/drive_listing.h"

#include "platform/volume.h"

namespace quenlark::commands {

namespace {

constexpr const char* k_fallback_label = "Local Disk";

// Only NULs at the end are padding; every other character, spaces included, is the label.
std::string label_text(std::optional<std::string> label) {
    if (!label) return k_fallback_label;
    std::size_t end = label->find_last_not_of('\0');
    label->erase(end == std::string::npos ? 0 : end + 1);
    return label->empty() ? k_fallback_label : std::move(*label);
}

}  // namespace

nlohmann::ordered_json DriveInfo::to_json() const {
    nlohmann::ordered_json object;
    object["letter"] = letter;
    object["label"] = label;
    object["free_bytes"] = free_bytes;
    return object;
}

nlohmann::ordered_json to_json(const std::vector<DriveInfo>& drives) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const DriveInfo& drive : drives) array.push_back(drive.to_json());
    return array;
}

VolumeQueries system_volume_queries() {
    return {platform::path_exists, platform::free_bytes, platform::volume_label};
}

std::vector<DriveInfo> get_available_drives(const platform::DriveTable& drives,
                                            const VolumeQueries& volumes) {
    std::vector<DriveInfo> found;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        std::string letter_text{letter, ':'};
        std::optional<std::filesystem::path> root = drives.root(letter_text);
        if (!root || !volumes.path_exists(*root)) continue;
        Result<std::uint64_t> free = volumes.free_bytes(*root);
        found.push_back({letter_text, label_text(volumes.label(*root)), free ? *free : 0});
    }
    return found;
}

std::vector<DriveInfo> get_available_drives() {
    return get_available_drives(platform::DriveTable::current(), system_volume_queries());
}

}  // namespace quenlark::commands
