#include "release_keys.h"

#include <sstream>
#include <string>

#include "platform/file_io.h"

namespace quenlark::publish {

namespace fs = std::filesystem;

namespace {

// The value of a cache entry "NAME:TYPE=VALUE"; none when the cache lacks it.
std::optional<std::string> cache_value(const std::string& cache, std::string_view name) {
    std::istringstream lines(cache);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':')
            continue;
        auto equals = line.find('=');
        if (equals != std::string::npos) return line.substr(equals + 1);
    }
    return std::nullopt;
}

// The public key line of a minisign .pub file: its second line.
std::optional<std::string> public_key_line(const std::string& pub_file) {
    std::istringstream lines(pub_file);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("RW")) return line;
    }
    return std::nullopt;
}

}  // namespace

Result<std::vector<install::PublicKey>> parse_release_keys(std::string_view value) {
    std::vector<install::PublicKey> keys;
    while (!value.empty()) {
        auto end = value.find(';');
        std::string_view line = value.substr(0, end);
        if (!line.empty()) {
            auto key = install::parse_public_key(line);
            if (!key)
                return fail("\"" + std::string(line) +
                            "\" is not the base64 line of a minisign public key.");
            keys.push_back(*key);
        }
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    if (keys.empty()) return fail("No publisher public key was given.");
    return keys;
}

Result<std::vector<install::PublicKey>> release_keys_of_build(const fs::path& build_dir) {
    fs::path cache_file = build_dir / "CMakeCache.txt";
    auto cache = platform::read_regular_file(cache_file);
    if (!cache) return fail("Cannot read " + cache_file.string() + ": is it a build folder?");
    if (cache_value(*cache, "QUENLARK_UNSIGNED_ARCHIVES") == "ON" &&
        cache_value(*cache, "QUENLARK_ARCHIVE_PUBLIC_KEYS").value_or("").empty())
        return fail("The installer of " + build_dir.string() +
                    " checks no signature (QUENLARK_UNSIGNED_ARCHIVES=ON): it is no release "
                    "installer.");
    auto keys = cache_value(*cache, "QUENLARK_ARCHIVE_PUBLIC_KEYS").value_or("");
    if (!keys.empty()) return parse_release_keys(keys);
    fs::path throwaway = build_dir / "archive-signing" / "publisher.pub";
    auto pub = platform::read_regular_file(throwaway);
    auto line = pub ? public_key_line(*pub) : std::nullopt;
    if (!line)
        return fail("The build in " + build_dir.string() +
                    " names no publisher key (QUENLARK_ARCHIVE_PUBLIC_KEYS is empty).");
    return parse_release_keys(*line);
}

}  // namespace quenlark::publish
