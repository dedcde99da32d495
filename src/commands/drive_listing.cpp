/*
 * Lists drives by walking the letters C to Z, looking each up in the drive table and querying its
 * root through VolumeQueries. Each drive found is logged as it is added, and to_json turns the
 * list into JSON for the page.
 */
#include "commands/drive_listing.h"

#include "log/install_log.h"
#include "platform/utf8.h"
#include "platform/volume.h"

namespace quenlark::commands {

namespace {

constexpr const char* kFallbackLabel = "Local Disk";

// Only NULs at the end are padding; every other character, spaces included, is the label.
std::string label_text(std::optional<std::string> label) {
    if (!label) return kFallbackLabel;
    // For "DATA" followed by two NULs the last other character is at 3, so erasing starts at 4. A
    // label of NULs alone gives npos, is emptied and falls back.
    std::size_t end = label->find_last_not_of('\0');
    label->erase(end == std::string::npos ? 0 : end + 1);
    return label->empty() ? kFallbackLabel : std::move(*label);
}

// The comparison is case-sensitive, and the caller asks with capital letters.
const platform::Drive* drive_with_letter(const platform::DriveTable& drives, char letter) {
    for (const platform::Drive& drive : drives.drives()) {
        if (drive.letter == letter) return &drive;
    }
    return nullptr;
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
    // Made an array explicitly, so that no drives gives [] and not null.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const DriveInfo& drive : drives) array.push_back(drive.to_json());
    return array;
}

VolumeQueries system_volume_queries() {
    // Matched to the fields by position, so the order must follow VolumeQueries.
    return {platform::path_exists, platform::free_bytes, platform::volume_label};
}

std::vector<DriveInfo> get_available_drives(const platform::DriveTable& drives,
                                            const VolumeQueries& volumes) {
    std::vector<DriveInfo> found;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const platform::Drive* drive = drive_with_letter(drives, letter);
        // The null test must stay first, since the second half reads drive->root.
        if (drive == nullptr || !volumes.path_exists(drive->root)) continue;
        Result<std::uint64_t> free = volumes.free_bytes(drive->root);
        found.push_back(
            {std::string{letter, ':'}, label_text(volumes.label(drive->root)), free ? *free : 0});
        // Reads the stored entry, so the log shows the same fallbacks the caller gets.
        log::event("drive " + found.back().letter + " " + platform::path_text(drive->root) + " \"" +
                   found.back().label + "\", " + std::to_string(found.back().free_bytes) +
                   " bytes free");
    }
    return found;
}

std::vector<DriveInfo> get_available_drives() {
    return get_available_drives(platform::DriveTable::current(), system_volume_queries());
}

}  // namespace quenlark::commands
