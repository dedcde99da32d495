#pragma once
// File-system labels as udev publishes them: one symbolic link per labelled block device,
// named after the label, in /dev/disk/by-label.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quenlark::platform {

// The label whose link in `by_label_dir` leads to the block device holding `path`.
std::optional<std::string> label_from_directory(const std::filesystem::path& path,
                                                const std::filesystem::path& by_label_dir);

// udev writes unsafe bytes of a label (space, slash, backslash, most punctuation) as \xNN.
std::string decode_udev_name(std::string_view name);

}  // namespace quenlark::platform
