#include "platform/drive_table.h"

namespace quenlark::platform {

namespace {

std::optional<char> parse_letter(std::string_view text) {
    if (text.size() != 2 || text[1] != ':') return std::nullopt;
    char letter = text[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    return letter;
}

}  // namespace

std::optional<std::filesystem::path> DriveTable::root(std::string_view letter) const {
    std::optional<char> wanted = parse_letter(letter);
    if (!wanted) return std::nullopt;
    for (const Drive& drive : m_drives) {
        if (drive.letter == *wanted) return drive.root;
    }
    return std::nullopt;
}

}  // namespace quenlark::platform
