#include "install/install_config.h"

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/file_io.h"
#include "platform/utf8.h"

namespace quenlark::install {
namespace {

void write_text(const std::filesystem::path& file, const std::string& text) {
    auto out = platform::OutputFile::create(file);
    if (!out) return;
    (void)out->write_all(std::as_bytes(std::span(text.data(), text.size())));
    (void)out->close();
}

}  // namespace

std::optional<std::string> read_previous_config(const std::filesystem::path& install_dir,
                                                const char* name) {
    // Only a regular file counts: a directory of that name cannot be read, and opening a
    // pipe would wait for a writer forever.
    const std::filesystem::path file = install_dir / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    auto in = platform::InputFile::open(file);
    if (!in) return std::nullopt;
    std::string text;
    std::array<std::byte, 64 * 1024> buffer;
    for (;;) {
        auto got = in->read_at(text.size(), buffer);
        if (!got) return std::nullopt;
        if (*got == 0) break;
        text.append(reinterpret_cast<const char*>(buffer.data()), *got);
    }
    if (!platform::is_valid_utf8(text)) return std::nullopt;
    return text;
}

void restore_config(const std::filesystem::path& install_dir, const std::string& text,
                    const char* name) {
    write_text(install_dir / name, text);
}

std::string config_text(const std::filesystem::path& install_dir, const std::string& language) {
    nlohmann::ordered_json config;
    config["installPath"] = platform::path_text(install_dir);
    config["language"] = language;
    return config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void write_config(const std::filesystem::path& install_dir, const std::string& language) {
    write_text(install_dir / kConfigFileName, config_text(install_dir, language));
}

}  // namespace quenlark::install
