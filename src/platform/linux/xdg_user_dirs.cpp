/*
 * Text is taken line by line, and each line goes through steps that cut blanks, key, equals sign
 * and quoted value from the front of a view before the value is resolved against the home
 * directory. A step that fails drops only that line. A later malformed line therefore does not
 * displace an earlier good one.
 */
#include "platform/linux/xdg_user_dirs.h"

#include <string>

namespace quenlark::platform {
namespace {

void skip_blanks(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// On a mismatch the view is left unchanged.
bool consume(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// The quoted value up to its closing quote, a backslash taking the next character as is.
std::optional<std::string> quoted_value(std::string_view text) {
    if (!consume(text, "\"")) return std::nullopt;
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') return value;
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> resolve(const std::string& value,
                                             const std::optional<std::filesystem::path>& home) {
    std::string_view rest = value;
    if (consume(rest, "$HOME")) {
        // The name must end here: "$HOMEWORK/a" is refused, not read as home followed by "WORK/a".
        if (!home || !(rest.empty() || rest.front() == '/')) return std::nullopt;
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        // The leading slashes are gone by now; joined with an absolute right side, the path would
        // lose the home part.
        return rest.empty() ? *home : *home / rest;
    }
    if (rest.starts_with("/")) return std::filesystem::path(value);
    return std::nullopt;
}

std::optional<std::filesystem::path> line_entry(std::string_view line, std::string_view key,
                                                const std::optional<std::filesystem::path>& home) {
    skip_blanks(line);
    if (!consume(line, key)) return std::nullopt;
    skip_blanks(line);
    // Requiring the equals sign right after the key and blanks keeps a key from matching a longer
    // one that starts with it.
    if (!consume(line, "=")) return std::nullopt;
    skip_blanks(line);
    auto value = quoted_value(line);
    if (!value) return std::nullopt;
    return resolve(*value, home);
}

}  // namespace

std::optional<std::filesystem::path> user_dir_entry(
    std::string_view file_text, std::string_view key,
    const std::optional<std::filesystem::path>& home) {
    std::optional<std::filesystem::path> found;
    while (!file_text.empty()) {
        auto end = file_text.find('\n');
        std::string_view line = file_text.substr(0, end);
        // A last line without a newline takes all that is left; npos + 1 would wrap to 0 and the
        // loop would never end.
        file_text.remove_prefix(end == std::string_view::npos ? file_text.size() : end + 1);
        if (auto entry = line_entry(line, key, home)) found = std::move(entry);
    }
    return found;
}

}  // namespace quenlark::platform
