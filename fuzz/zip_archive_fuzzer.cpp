// Whole archives through the reader and the extraction step. Beyond crashes it checks
// that no entry yields more bytes than it declares, that a completed entry has exactly its
// declared size and checksum, that extraction writes nothing outside its directory, and
// that extraction failures carry one of the step's own message prefixes.

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "install/extraction.h"
#include "install/zip/zip_archive.h"

namespace fs = std::filesystem;
using namespace quenlark;

namespace {

// Entries larger than this are not decoded in full: a few bytes may declare gigabytes.
constexpr std::uint64_t kEntryCap = 8u << 20;
constexpr std::uint64_t kArchiveCap = 32u << 20;
constexpr std::uint64_t kExtractedEntryLimit = 2000;

struct Sandbox {
    fs::path root;     // holds only `in` and `out`
    fs::path archive;  // in/archive.zip
    fs::path out;      // holds only `target`
    fs::path target;
};

const Sandbox& sandbox() {
    static const Sandbox box = [] {
        // Memory-backed when the machine offers it; never the real home.
        std::string base =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm" : fs::temp_directory_path().string();
        std::string pattern = base + "/zip-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make the sandbox under %s",
                   base.c_str());
        Sandbox made{pattern, fs::path(pattern) / "in" / "archive.zip", fs::path(pattern) / "out",
                     fs::path(pattern) / "out" / "target"};
        fs::create_directories(made.archive.parent_path());
        fs::create_directories(made.target);
        // A bomb that gets past the checks fails its write instead of filling the disk.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{kArchiveCap * 2, kArchiveCap * 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(sandbox().root, ignored);
        });
        return made;
    }();
    return box;
}

void write_archive(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_CHECK(out.good(), "cannot write %s", path.c_str());
}

void check_entry_data(zip::ZipArchive& archive, const zip::ZipEntry& entry) {
    auto reader = archive.read(entry);
    if (!reader) return;
    std::vector<std::byte> buffer(4093);  // odd on purpose: pieces end mid-block
    std::uint64_t total = 0;
    uLong crc = crc32(0, nullptr, 0);
    for (;;) {
        auto count = reader->read(buffer);
        if (!count) return;
        if (*count == 0) break;
        FUZZ_CHECK(*count <= buffer.size(), "read %zu into %zu", *count, buffer.size());
        total += *count;
        FUZZ_CHECK(total <= entry.uncompressed_size, "entry %s gave %llu bytes, declares %llu",
                   entry.name.c_str(), static_cast<unsigned long long>(total),
                   static_cast<unsigned long long>(entry.uncompressed_size));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(*count));
    }
    FUZZ_CHECK(total == entry.uncompressed_size, "entry %s ended after %llu of %llu bytes",
               entry.name.c_str(), static_cast<unsigned long long>(total),
               static_cast<unsigned long long>(entry.uncompressed_size));
    FUZZ_CHECK(crc == entry.crc32, "entry %s ended with a wrong checksum", entry.name.c_str());
}

// Reads every entry up to the first it cannot; false when the archive is too large to
// extract in a fuzzing run. `largest` becomes the largest declared size.
bool check_reader(const fs::path& path, std::uint64_t& largest) {
    auto file = platform::InputFile::open(path);
    FUZZ_CHECK(file.ok(), "cannot open %s", path.c_str());
    auto archive = zip::ZipArchive::open(std::move(*file));
    if (!archive) return true;
    if (archive->entry_count() > kExtractedEntryLimit) return false;
    std::uint64_t declared = 0;
    for (std::uint64_t index = 0; index < archive->entry_count(); ++index) {
        auto entry = archive->entry(index);
        if (!entry) break;
        if (entry->uncompressed_size <= kEntryCap) check_entry_data(*archive, *entry);
        if (entry->uncompressed_size > kArchiveCap) return false;
        declared += entry->uncompressed_size;
        if (declared > kArchiveCap) return false;
        largest = std::max(largest, entry->uncompressed_size);
    }
    return true;
}

bool has_known_prefix(const std::string& message) {
    static const std::string_view prefixes[] = {
        "Failed to open zip: ", "Failed to read zip: ",   "Zip entry error: ",
        "Mkdir error: ",        "File create error: ",    "Extract error: ",
        "Read dir error: ",     "Not enough disk space: "};
    for (std::string_view prefix : prefixes) {
        if (message.starts_with(prefix) && message.size() > prefix.size()) return true;
    }
    return message == "quenlark-desktop.exe not found after extraction";
}

std::vector<std::string> names_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename());
    return names;
}

void check_extraction(const Sandbox& box, std::uint64_t declared_largest) {
    // No free-space answer: the stated sizes must reach the reader, whose checks are fuzzed.
    auto extracted = install::extract_archive(box.archive, box.target,
                                              [](const fs::path&) { return std::nullopt; });
    if (!extracted) {
        FUZZ_CHECK(has_known_prefix(extracted.error()), "unexpected failure text: %s",
                   extracted.error().c_str());
    } else {
        FUZZ_CHECK(!fs::exists(box.archive), "the archive was kept after a complete extraction");
        auto relative = extracted->lexically_relative(box.target);
        FUZZ_CHECK(!relative.empty() && *relative.begin() != "..", "executable outside: %s",
                   extracted->c_str());
    }
    FUZZ_CHECK(names_in(box.out) == std::vector<std::string>{"target"},
               "something was written beside the target");
    auto in_dir = names_in(box.archive.parent_path());
    FUZZ_CHECK(in_dir.empty() || in_dir == std::vector<std::string>{"archive.zip"},
               "something was written beside the archive");
    for (auto it = fs::recursive_directory_iterator(box.target);
         it != fs::recursive_directory_iterator(); ++it) {
        auto status = it->symlink_status();
        FUZZ_CHECK(fs::is_directory(status) || fs::is_regular_file(status), "odd file %s",
                   it->path().c_str());
        if (fs::is_regular_file(status)) {
            FUZZ_CHECK(it->file_size() <= declared_largest, "%s is larger than any entry declares",
                       it->path().c_str());
        }
    }
    fs::remove_all(box.target);
    fs::create_directory(box.target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Sandbox& box = sandbox();
    write_archive(box.archive, data, size);
    std::uint64_t largest = 0;
    if (check_reader(box.archive, largest)) check_extraction(box, largest);
    return 0;
}
