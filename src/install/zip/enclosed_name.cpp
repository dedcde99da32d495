#include "install/zip/enclosed_name.h"

#include <string>

namespace quenlark::zip {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_root_or_drive(std::string_view name) {
    if (!name.empty() && is_separator(name[0])) return true;
    bool letter = name.size() >= 2 && ((name[0] >= 'A' && name[0] <= 'Z') ||
                                       (name[0] >= 'a' && name[0] <= 'z'));
    return letter && name[1] == ':';
}

bool stays_inside(std::string_view name) {
    int depth = 0;
    while (!name.empty()) {
        std::size_t end = 0;
        while (end < name.size() && !is_separator(name[end])) ++end;
        std::string_view component = name.substr(0, end);
        name.remove_prefix(end < name.size() ? end + 1 : end);
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (depth == 0) return false;
            --depth;
        } else {
            ++depth;
        }
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> enclosed_name(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (has_root_or_drive(name) || !stays_inside(name)) return std::nullopt;
    std::string relative(name);
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    return std::filesystem::path(relative);
}

}  // namespace quenlark::zip
