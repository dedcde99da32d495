#pragma once
// `check`: would this archive install? Answered by the installer's own extraction step and
// executable lookup, run into a private scratch folder that is removed afterwards.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quenlark::publish {

struct ArchiveReport {
    std::uint64_t archive_bytes = 0;
    std::uint64_t entries = 0;
    std::uint64_t unpacked_bytes = 0;  // as the central directory states it
    // The installer unpacks beside the downloaded archive and deletes it only at the end.
    std::uint64_t peak_disk_bytes = 0;
    std::string executable;            // relative to the install folder, with "/"
    std::vector<std::string> skipped;  // names the extraction leaves out silently
};

// The error is the installer's own sentence ("Zip entry error: ...", "quenlark-desktop.exe not
// found after extraction", ...). `scratch_parent` receives the scratch folder; a full disk
// there is told as this machine's problem, not the archive's.
Result<ArchiveReport> check_archive(const std::filesystem::path& archive,
                                    const std::filesystem::path& scratch_parent);

std::string describe(const ArchiveReport& report);

}  // namespace quenlark::publish
