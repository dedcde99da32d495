#pragma once
// The kernel's mount table as /proc/self/mountinfo lists it (proc(5), "/proc/pid/mountinfo").

#include <string>
#include <string_view>
#include <vector>

namespace quenlark::platform {

struct DeviceId {
    unsigned major_number = 0;
    unsigned minor_number = 0;

    bool operator==(const DeviceId&) const = default;
};

struct MountEntry {
    DeviceId device;
    std::string root;  // the directory of the file system that is mounted
    std::string mount_point;
    std::string mount_options;  // per mount, such as "rw,relatime"
    std::string fs_type;
    std::string source;
    std::string super_options;  // per file system
};

// One entry per well-formed line, in the kernel's order (the order of mounting). Malformed
// lines are skipped. Octal escapes (\040 for a space) are decoded in paths and the source.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

}  // namespace quenlark::platform
