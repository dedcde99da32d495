/*
 * Turns the text of mountinfo into MountEntry values: the text is cut into lines, each line into
 * fields, and the fields are picked by position. Fields stay views into the caller's text until
 * parse_line() copies them into an entry. Splitting comes before unescaping, so that an escaped
 * space in a path cannot break a field in two.
 */
#include "platform/linux/mount_table.h"

#include <charconv>
#include <optional>

namespace quenlark::platform {

namespace {

// Runs of spaces count as one separator, so no field is ever empty: "a  b " gives "a" and "b".
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        std::size_t end = line.find(' ');
        fields.push_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return fields;
}

bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

// The kernel writes space, tab, newline and backslash as a backslash and three octal digits.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound makes sure that three characters follow the backslash. An incomplete escape is
        // copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && is_octal_digit(text[i + 1]) &&
            is_octal_digit(text[i + 2]) && is_octal_digit(text[i + 3])) {
            // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a space.
            int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            out.push_back(static_cast<char>(value));
            // Skips the digits, while the loop itself steps past the backslash. A decoded
            // backslash is not looked at again, so it cannot start another escape.
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<unsigned> parse_number(std::string_view text) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number that fits: "8x", an empty text and an overflow are all
    // refused.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<DeviceId> parse_device(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto major_number = parse_number(text.substr(0, colon));
    auto minor_number = parse_number(text.substr(colon + 1));
    if (!major_number || !minor_number) return std::nullopt;
    return DeviceId{*major_number, *minor_number};
}

// Fields: id, parent id, major:minor, root, mount point, mount options, optional fields,
// "-", file-system type, source, super options.
std::optional<MountEntry> parse_line(std::string_view line) {
    std::vector<std::string_view> fields = split_fields(line);
    // The number of optional fields varies, so the "-" has to be searched for. With two of them it
    // stands at index 8, the type at 9 and the source at 10. Starting at 6 keeps a "-" in an
    // earlier field from being taken for it.
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") ++separator;
    // As separator is at least 6, passing this test also proves that fields 2 to 5 exist.
    if (separator + 2 >= fields.size()) return std::nullopt;  // no type and source
    auto device = parse_device(fields[2]);
    if (!device) return std::nullopt;
    MountEntry entry;
    entry.device = *device;
    entry.root = unescape(fields[3]);
    entry.mount_point = unescape(fields[4]);
    entry.mount_options = std::string(fields[5]);
    entry.fs_type = unescape(fields[separator + 1]);
    entry.source = unescape(fields[separator + 2]);
    if (separator + 3 < fields.size()) entry.super_options = std::string(fields[separator + 3]);
    return entry;
}

}  // namespace

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (auto entry = parse_line(line)) entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace quenlark::platform
