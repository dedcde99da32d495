/*
 * Carries small text files across a reinstall unchanged and writes the new configuration as one
 * line of JSON.
 */
#include "install/install_config.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/file_io.h"
#include "platform/utf8.h"

namespace quenlark::install {

std::optional<std::string> read_previous_config(const std::filesystem::path& install_dir,
                                                const char* name) {
    auto text = platform::read_regular_file(install_dir / name);
    // Text that is not valid UTF-8 counts as absent, so a reinstall has nothing to restore from
    // it.
    if (!text || !platform::is_valid_utf8(*text)) return std::nullopt;
    return text;
}

void restore_config(const std::filesystem::path& install_dir, const std::string& text,
                    const char* name) {
    (void)platform::write_text_file(install_dir / name, text);
}

std::string config_text(const std::filesystem::path& install_dir, const std::string& language) {
    nlohmann::ordered_json config;
    config["installPath"] = platform::path_text(install_dir);
    config["language"] = language;
    // An indent of -1 keeps the JSON on one line. The replace handler turns invalid UTF-8 into
    // U+FFFD, where the default one would throw.
    return config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void write_config(const std::filesystem::path& install_dir, const std::string& language) {
    (void)platform::write_text_file(install_dir / kConfigFileName,
                                    config_text(install_dir, language));
}

}  // namespace quenlark::install
