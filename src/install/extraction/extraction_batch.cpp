#include "install/extraction/extraction_batch.h"

#include <set>
#include <string>

#include "install/extraction/step_error.h"
#include "install/zip/enclosed_name.h"

namespace quenlark::install {

namespace fs = std::filesystem;

ExtractionBatch plan_batch(zip::ZipArchive& archive, const fs::path& install_dir,
                           std::uint64_t first, std::size_t limit) {
    ExtractionBatch batch;
    std::uint64_t index = first;
    for (; index < archive.entry_count() && batch.entries.size() < limit; ++index) {
        auto entry = archive.entry(index);
        if (!entry) {
            batch.failure = with_prefix("Zip entry error: ", entry.error());
            break;
        }
        auto name = zip::enclosed_name(entry->name);
        if (!name) {
            if (batch.refused++ == 0) batch.first_refused = entry->name;
            continue;
        }
        PlannedEntry planned{index, std::move(*entry), (install_dir / *name).native(), false};
        planned.directory = planned.entry.is_directory();
        // The path says where it goes; a batch keeps no second copy of each name.
        std::string().swap(planned.entry.name);
        std::string().swap(planned.entry.raw_name);
        batch.entries.push_back(std::move(planned));
    }
    batch.next_index = index;
    return batch;
}

namespace {

// The entry's name below the install directory as a file system would compare it: "." and
// ".." resolved, ASCII letters folded to lower case.
std::string comparison_key(const PlannedEntry& planned, const fs::path& install_dir) {
    std::string key =
        planned.path().lexically_relative(install_dir).lexically_normal().generic_string();
    while (!key.empty() && key.back() == '/') key.pop_back();
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Adds `directory` and every directory above it; a directory already known has its own
// ancestors known too.
void add_with_ancestors(std::set<std::string>& directories, std::string directory) {
    while (!directory.empty() && directories.insert(directory).second) {
        auto slash = directory.rfind('/');
        if (slash == std::string::npos) break;
        directory.resize(slash);
    }
}

std::string parent_of(const std::string& key) {
    auto slash = key.rfind('/');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

// Which directories a "." or ".." step makes depends, on Windows, on what exists already.
bool has_dot_steps(const PlannedEntry& planned, const fs::path& install_dir) {
    for (const auto& step : planned.path().lexically_relative(install_dir)) {
        if (step == "." || step == "..") return true;
    }
    return false;
}

}  // namespace

bool paths_may_collide(const std::vector<PlannedEntry>& entries, const fs::path& install_dir) {
    std::set<std::string> files;
    std::set<std::string> directories;  // named by a directory entry or holding another entry
    for (const auto& planned : entries) {
        if (has_dot_steps(planned, install_dir)) return true;
        std::string key = comparison_key(planned, install_dir);
        if (key.find('~') != std::string::npos) return true;
        if (planned.directory) {
            add_with_ancestors(directories, key);
            continue;
        }
        if (!files.insert(key).second) return true;
        add_with_ancestors(directories, parent_of(key));
    }
    for (const auto& file : files) {
        if (directories.count(file)) return true;
    }
    return false;
}

}  // namespace quenlark::install
