/*
 * Reads, checks and writes the JSON record of an installation: its folder, its program and its
 * shortcuts. Loading parses the file, checks the fields and then confirms that the record
 * describes the folder it was found in. The lookups by executable climb from the program's folder
 * until a record names that program. Adding a shortcut goes through the same lookup, changes the
 * loaded record and writes the whole file again.
 */
#include "app_layout/install_record.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/file_io.h"
#include "platform/path_inside.h"
#include "platform/utf8.h"

namespace quenlark::app_layout {
namespace {

namespace fs = std::filesystem;
using platform::path_from_text;
using platform::path_text;

// Compares what the paths lead to, not how they are spelled, so a link and its target match. A
// path that does not exist gives an error and matches nothing.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

std::optional<nlohmann::json> read_json(const fs::path& file) {
    auto text = platform::read_regular_file(file);
    if (!text) return std::nullopt;
    // The false turns exceptions off: malformed text gives a discarded value instead. Valid JSON
    // that is not an object, such as [1], is turned away as well, since the fields are looked up
    // by key.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// A NUL inside the JSON string survives parsing, while the OS's calls stop at it, so the
// path checked would not be the path used; other control characters have no place in a path.
bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// The text itself never reaches a message: it may hold anything.
std::optional<std::string> path_fault(std::string_view text) {
    if (has_control_character(text)) return "holds a control character";
    if (!path_from_text(text).is_absolute()) return "is not an absolute path";
    return std::nullopt;
}

// A fault in either of the two paths rejects the whole record, while a fault in a shortcut costs
// only that shortcut.
Result<InstallRecord> record_from(const nlohmann::json& json) {
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto dir = text("installDir");
    auto executable = text("executable");
    auto shortcuts = json.find("shortcuts");
    if (!dir || !executable || shortcuts == json.end() || !shortcuts->is_array())
        return fail("the record lacks a field");
    if (auto fault = path_fault(*dir)) return fail("its install folder " + *fault);
    if (auto fault = path_fault(*executable)) return fail("its program " + *fault);
    InstallRecord record{path_from_text(*dir), path_from_text(*executable), {}, {}};
    if (!platform::lies_inside(record.executable, record.install_dir))
        return fail("its program lies outside its install folder");
    for (const auto& item : *shortcuts) {
        // Items that are not text are skipped without a sentence. A list of one absolute path, the
        // number 7 and the relative path "y" gives one shortcut, one refused entry for "y" and no
        // trace of the 7.
        if (!item.is_string()) continue;
        const std::string shortcut = item.get<std::string>();
        if (auto fault = path_fault(shortcut))
            record.refused.push_back("Left a recorded shortcut alone: its path " + *fault + ".");
        else
            record.shortcuts.push_back(path_from_text(shortcut));
    }
    return record;
}

}  // namespace

Result<InstallRecord> load_install_record(const fs::path& install_dir) {
    const std::string refused = "No installation to remove in " + path_text(install_dir);
    auto json = read_json(install_dir / kRecordFileName);
    if (!json) return fail(refused);
    auto record = record_from(*json);
    if (!record) return fail(refused + ": " + record.error());
    // A record copied or moved elsewhere must not make another folder removable.
    if (!same_file(record->install_dir, install_dir))
        return fail(refused + ": its record names another folder");
    return record;
}

std::optional<InstallRecord> read_install_record(const fs::path& install_dir) {
    auto record = load_install_record(install_dir);
    if (!record) return std::nullopt;
    return std::move(*record);
}

// Entries in refused are not written, so loading a record and writing it back drops them from the
// file.
Result<void> write_install_record(const InstallRecord& record) {
    nlohmann::ordered_json json;
    json["installDir"] = path_text(record.install_dir);
    json["executable"] = path_text(record.executable);
    json["shortcuts"] = nlohmann::ordered_json::array();
    for (const auto& shortcut : record.shortcuts) json["shortcuts"].push_back(path_text(shortcut));
    // The replace handler puts a replacement character where text is not valid UTF-8; the default
    // handler would throw.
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
    // For C:\a\b\c\app.exe this tries C:\a\b\c, then C:\a\b, then C:\a, and stops.
    for (int level = 0; level < 3 && !dir.empty(); ++level, dir = dir.parent_path()) {
        auto record = read_install_record(dir);
        // A record that names another program does not end the climb, as a folder further up may
        // hold the right one.
        if (record && same_file(record->executable, executable))
            return FoundInstallation{dir, std::move(*record)};
        // A root folder is its own parent, so going on would read the same record again.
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
    // Paths are compared as written, so adding the same path twice keeps one entry, but two
    // spellings of one file count as two.
    if (std::find(shortcuts.begin(), shortcuts.end(), shortcut) == shortcuts.end())
        shortcuts.push_back(shortcut);
    return write_install_record(found->record);
}

}  // namespace quenlark::app_layout
