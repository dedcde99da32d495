#include "app_layout/install_record.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "platform/file_io.h"
#include "platform/utf8.h"

namespace quenlark::app_layout {
namespace {

namespace fs = std::filesystem;
using platform::path_from_text;
using platform::path_text;

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

std::optional<nlohmann::json> read_json(const fs::path& file) {
    auto text = platform::read_regular_file(file);
    if (!text) return std::nullopt;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

std::optional<InstallRecord> record_from(const nlohmann::json& json) {
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto dir = text("installDir");
    auto executable = text("executable");
    auto shortcuts = json.find("shortcuts");
    if (!dir || !executable || shortcuts == json.end() || !shortcuts->is_array())
        return std::nullopt;
    InstallRecord record{path_from_text(*dir), path_from_text(*executable), {}};
    for (const auto& item : *shortcuts)
        if (item.is_string()) record.shortcuts.push_back(path_from_text(item.get<std::string>()));
    return record;
}

}  // namespace

std::optional<InstallRecord> read_install_record(const fs::path& install_dir) {
    auto json = read_json(install_dir / kRecordFileName);
    if (!json) return std::nullopt;
    auto record = record_from(*json);
    // A record copied or moved elsewhere must not make another folder removable.
    if (!record || !same_file(record->install_dir, install_dir)) return std::nullopt;
    return record;
}

Result<void> write_install_record(const InstallRecord& record) {
    nlohmann::ordered_json json;
    json["installDir"] = path_text(record.install_dir);
    json["executable"] = path_text(record.executable);
    json["shortcuts"] = nlohmann::ordered_json::array();
    for (const auto& shortcut : record.shortcuts) json["shortcuts"].push_back(path_text(shortcut));
    return platform::write_text_file(
        record.install_dir / kRecordFileName,
        json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {

struct FoundInstallation {
    fs::path dir;
    InstallRecord record;
};

// The installation holding `executable` (its folder or one of the two above), read once.
std::optional<FoundInstallation> find_installation(const fs::path& executable) {
    fs::path dir = executable.parent_path();
    for (int level = 0; level < 3 && !dir.empty(); ++level, dir = dir.parent_path()) {
        auto record = read_install_record(dir);
        if (record && same_file(record->executable, executable))
            return FoundInstallation{dir, std::move(*record)};
        if (dir == dir.parent_path()) break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> find_install_root(const fs::path& executable) {
    auto found = find_installation(executable);
    if (!found) return std::nullopt;
    return found->dir;
}

Result<void> record_shortcut(const fs::path& executable, const fs::path& shortcut) {
    auto found = find_installation(executable);
    if (!found) return {};
    auto& shortcuts = found->record.shortcuts;
    if (std::find(shortcuts.begin(), shortcuts.end(), shortcut) == shortcuts.end())
        shortcuts.push_back(shortcut);
    return write_install_record(found->record);
}

}  // namespace quenlark::app_layout
