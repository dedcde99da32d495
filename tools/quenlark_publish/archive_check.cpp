/*
 * Tries an archive out by really unpacking it, and reports its figures. The survey reads the sizes
 * and entry names first; the installer's extraction then runs on a staged link or copy in a
 * scratch folder. The extraction alone decides whether the archive installs, and its result fills
 * in the last field of the report. The scratch folder goes away on every return after its
 * creation.
 */
#include "archive_check.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "install/extraction.h"
#include "install/zip/enclosed_name.h"
#include "install/zip/zip_archive.h"

namespace quenlark::publish {

namespace fs = std::filesystem;

namespace {

// The same figures the installer's room check uses, read before anything is written.
Result<ArchiveReport> survey(const fs::path& archive_path) {
    ArchiveReport report;
    auto file = platform::InputFile::open(archive_path);
    if (!file) return fail("Failed to open zip: " + file.error());
    auto size = file->size();
    if (!size) return fail("Failed to read zip: " + size.error());
    report.archive_bytes = *size;
    auto archive = zip::ZipArchive::open(std::move(*file));
    // The extraction says why in its own words; the survey only adds figures.
    if (!archive) return report;
    report.entries = archive->entry_count();
    report.unpacked_bytes = archive->uncompressed_size();
    report.peak_disk_bytes = report.archive_bytes + report.unpacked_bytes;
    // Collects the names that enclosed_name refuses. An unreadable entry only ends the list early,
    // since the extraction that follows gives the verdict.
    for (std::uint64_t i = 0; i < report.entries; ++i) {
        auto entry = archive->entry(i);
        if (!entry) break;
        if (!zip::enclosed_name(entry->name)) report.skipped.push_back(entry->name);
    }
    return report;
}

// Owns the folder: destruction deletes it with all its contents. A copy of this object would
// delete it too, so keep just one. The error_code overload is used because an exception leaving a
// destructor would end the program.
struct ScratchFolder {
    fs::path path;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

Result<fs::path> make_scratch(const fs::path& parent) {
    // mkdtemp overwrites the six X's in place, hence a writable string and not a path.
    std::string pattern = (parent / "quenlark-publish-check.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return fail("Cannot make a scratch folder in " + parent.string() + ": " +
                    std::error_code(errno, std::generic_category()).message());
    return fs::path(pattern);
}

// The extraction deletes its archive once unpacked: it gets a link to the publisher's file
// (or a copy where a link cannot be made), never the file itself.
Result<void> stage_archive(const fs::path& archive, const fs::path& staged) {
    std::error_code error;
    // Deleting a hard link leaves the publisher's file under its own name. Links cannot cross file
    // systems, so a scratch folder on another one gets the copy, which needs room for the whole
    // archive.
    fs::create_hard_link(archive, staged, error);
    if (!error) return {};
    fs::copy_file(archive, staged, error);
    if (error)
        return fail("Cannot copy the archive to " + staged.string() + ": " + error.message());
    return {};
}

}  // namespace

Result<ArchiveReport> check_archive(const fs::path& archive, const fs::path& scratch_parent) {
    auto report = survey(archive);
    if (!report) return report;
    auto scratch_path = make_scratch(scratch_parent);
    if (!scratch_path) return fail(scratch_path);
    // Takes ownership before anything is put into the folder, so that the failures below clean up
    // as well.
    ScratchFolder scratch{*scratch_path};
    fs::path install_dir = scratch.path / "Quenlark";
    fs::path staged = scratch.path / "quenlark_download.zip";
    fs::create_directories(install_dir);
    auto placed = stage_archive(archive, staged);
    if (!placed) return fail(placed);
    auto executable = install::extract_archive(staged, install_dir);
    if (!executable) {
        // Only a full disk is reworded, because it says nothing about the archive itself.
        if (executable.error_kind() == ErrorKind::DiskFull)
            return fail("This machine has too little room in " + scratch_parent.string() +
                        " to unpack the archive for the check (" + executable.error() +
                        "); set TMPDIR to a roomier folder");
        return fail(executable);
    }
    // Works on the path text alone: SCRATCH/Quenlark/app/x.exe becomes app/x.exe, which still
    // makes sense once the scratch folder is gone.
    report->executable = executable->lexically_relative(install_dir).generic_string();
    return report;
}

// "installs: yes" is printed unconditionally, so pass only a report that check_archive returned as
// a success.
std::string describe(const ArchiveReport& report) {
    std::ostringstream text;
    text << "installs: yes\n"
         << "executable: " << report.executable << "\n"
         << "entries: " << report.entries << "\n"
         << "archive size: " << report.archive_bytes << " bytes\n"
         << "unpacked size: " << report.unpacked_bytes << " bytes\n"
         << "peak disk need: " << report.peak_disk_bytes
         << " bytes (the archive and its unpacked files, until the archive is deleted)\n";
    for (const auto& name : report.skipped)
        text << "skipped (its name could reach outside the install folder): " << name << "\n";
    return text.str();
}

}  // namespace quenlark::publish
