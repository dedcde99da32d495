/*
 * The device number that stat reports for the path is compared with the device behind each link in
 * the label directory, and the name of the first matching link is decoded into the label. A failed
 * stat, an unreadable directory or no match gives no label.
 */
#include "platform/linux/volume_label.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/hex_digit.h"
#include "platform/utf8.h"

namespace quenlark::platform {

namespace {

bool is_block_device_of(const std::filesystem::path& link, dev_t device) {
    struct stat status {};
    // stat follows the link to the device node, so st_rdev names the device itself; st_dev would
    // name the file system that holds the node.
    return ::stat(link.c_str(), &status) == 0 && S_ISBLK(status.st_mode) &&
           status.st_rdev == device;
}

}  // namespace

std::string decode_udev_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A backslash without "x" and two hex digits after it is copied as it stands. "A\x20B"
        // becomes "A B", since 2 * 16 + 0 is 32.
        bool escaped = name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
                       hex_digit_value(name[i + 2]) >= 0 && hex_digit_value(name[i + 3]) >= 0;
        if (escaped) {
            out.push_back(static_cast<char>(hex_digit_value(name[i + 2]) * 16 + hex_digit_value(name[i + 3])));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    // Validity is judged on the joined bytes, because one character may span several escapes, as
    // in "\xc3\xa9".
    return to_valid_utf8(out);
}

std::optional<std::string> label_from_directory(const std::filesystem::path& path,
                                                const std::filesystem::path& by_label_dir) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    std::error_code error;
    for (std::filesystem::directory_iterator it(by_label_dir, error), end; !error && it != end;
         it.increment(error)) {
        if (is_block_device_of(it->path(), status.st_dev)) {
            return decode_udev_name(it->path().filename().native());
        }
    }
    return std::nullopt;
}

}  // namespace quenlark::platform
