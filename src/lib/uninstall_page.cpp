#include "lib/uninstall_page.h"

#include <nlohmann/json.hpp>

#include "install/install_config.h"
#include "platform/utf8.h"

namespace quenlark {
namespace {

std::string recorded_language(const std::filesystem::path& install_dir) {
    auto text = install::read_previous_config(install_dir);
    if (!text) return "en";
    auto config = nlohmann::json::parse(*text, nullptr, false);
    if (!config.is_object() || !config.contains("language")) return "en";
    return config["language"] == "zh" ? "zh" : "en";
}

// Every byte but the unreserved ones is escaped, so no folder name can end the query value.
std::string percent_encode(const std::string& text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        bool letter_or_digit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letter_or_digit || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

}  // namespace

std::string uninstall_start_page(const std::filesystem::path& install_dir) {
    return "index.html?uninstall&lang=" + recorded_language(install_dir) +
           "&folder=" + percent_encode(platform::path_text(install_dir));
}

}  // namespace quenlark
