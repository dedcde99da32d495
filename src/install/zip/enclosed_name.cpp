#include "install/zip/enclosed_name.h"

#include <string>

namespace quenlark::zip {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_root_or_drive(std::string_view name) {
    if (!name.empty() && is_separator(name[0])) return true;
    bool letter = name.size() >= 2 &&
                  ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return letter && name[1] == ':';
}

std::string ascii_upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (also with a superscript 1-3),
// whatever the case and whatever follows a dot: Windows opens the device, not a file.
bool is_reserved_device(std::string_view component) {
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    std::string upper = ascii_upper(stem);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (upper == device) return true;
    }
    if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
    std::string_view number = std::string_view(upper).substr(3);
    bool digit = number.size() == 1 && number[0] >= '0' && number[0] <= '9';
    return digit || number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

// A name component Windows would not write as it stands: "a.txt:hidden" and "a.txt::$DATA"
// name streams of a.txt, trailing dots and spaces are dropped (so "evil. " lands on "evil"),
// and device names open the device. Refused on every system, so that an archive unpacks to
// the same files everywhere.
bool windows_would_alter(std::string_view component) {
    return component.find(':') != std::string_view::npos || component.back() == '.' ||
           component.back() == ' ' || is_reserved_device(component);
}

bool components_stay_inside(std::string_view name) {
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
        } else if (windows_would_alter(component)) {
            return false;
        } else {
            ++depth;
        }
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> enclosed_name(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (has_root_or_drive(name) || !components_stay_inside(name)) return std::nullopt;
    // Names are UTF-8; a path made from char text would read them in Windows' ANSI code page.
    std::u8string relative(name.begin(), name.end());
    for (char8_t& c : relative) {
        if (c == u8'\\') c = u8'/';
    }
    return std::filesystem::path(relative);
}

}  // namespace quenlark::zip
