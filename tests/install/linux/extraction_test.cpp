// The extraction step as the install command runs it: the archive inside the install
// directory, unsafe names skipped, the executable searched, every failure's exact message
// and what it leaves on disk.

#include "install/extraction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "install/zip_test_support.h"
#include "log/install_log.h"

namespace quenlark::testing_zip {
namespace {

const std::string archive_name = "quenlark_download.zip";
const std::string exe = "quenlark-desktop.exe";

// A sandbox holding "outer/Quenlark/quenlark_download.zip": anything written outside the
// install directory shows up in the sandbox's tree.
struct Installation {
    fs::path sandbox = fresh_sandbox();
    fs::path install = sandbox / "outer" / "Quenlark";
    fs::path archive = install / archive_name;

    explicit Installation(const std::string& fixture_name) {
        fs::create_directories(install);
        fs::copy_file(fixture(fixture_name), archive);
    }
    Result<fs::path> extract() const { return install::extract_archive(archive, install); }
    // The sandbox's tree outside the install directory.
    std::set<std::string> outside() const {
        std::set<std::string> found;
        for (const auto& path : tree(sandbox)) {
            if (path.rfind("outer/Quenlark/", 0) != 0) found.insert(path);
        }
        return found;
    }
};

TEST(Extraction, SkipsUnsafeNamesAndWritesNothingOutside) {
    // Besides the escaping names, which are skipped silently, the archive holds these.
    struct Case {
        const char* entry;
        const char* written_as;
    };
    const Case cases[] = {
        {"a/../b.txt", "b.txt"},
        {"x/y/z.txt", "x/y/z.txt"},
        {"./dot.txt", "dot.txt"},
        {"win\\sep.txt", "win/sep.txt"},
        {"deep/./er/../file.txt", "deep/file.txt"},
    };
    for (const char* absolute : {"/abs.txt", "/evil.txt", "/rel.txt"}) {
        ASSERT_FALSE(fs::exists(absolute)) << "the machine already has " << absolute;
    }
    Installation run("gen_names.zip");
    std::vector<std::string> entries = entry_names(run.archive);
    for (const auto& name : escaping_names) {
        EXPECT_NE(std::find(entries.begin(), entries.end(), name), entries.end()) << name;
    }
    const fs::path log_file =
        fs::path(::testing::TempDir()) / ("extraction-" + std::to_string(::getpid()) + ".log");
    ASSERT_TRUE(log::open(log_file, "install"));
    auto executable = run.extract();
    log::close();
    ASSERT_TRUE(executable.ok()) << executable.error();
    // The log counts the refusals and names the first in the archive's order.
    auto first = std::find_if(entries.begin(), entries.end(), [](const std::string& name) {
        return std::find(escaping_names.begin(), escaping_names.end(), name) !=
               escaping_names.end();
    });
    ASSERT_NE(first, entries.end());
    std::string logged = read_file(log_file);
    fs::remove(log_file);
    EXPECT_NE(logged.find(std::to_string(escaping_names.size()) + " names refused, the first \"" +
                          *first + "\""),
              std::string::npos)
        << logged;

    for (const auto& c : cases) {
        EXPECT_EQ(read_file(run.install / c.written_as), c.entry) << c.entry;
    }
    const std::set<std::string> expected = {
        "a/", "b.txt", "deep/",       "deep/er/", "deep/file.txt", "docs/",    "dot.txt",
        exe,  "win/",  "win/sep.txt", "x/",       "x/y/",          "x/y/z.txt"};
    EXPECT_EQ(tree(run.install), expected);
    EXPECT_EQ(run.outside(), std::set<std::string>{"outer/"});
    for (const char* absolute : {"/abs.txt", "/evil.txt", "/rel.txt"}) {
        EXPECT_FALSE(fs::exists(absolute)) << absolute;
    }
}

// Drive-relative, device, pipe and share names, device names, streams and names Windows trims
// are skipped on every system: only a.txt and the executable are written, and a.txt keeps
// its own bytes.
TEST(Extraction, SkipsNamesWindowsWouldTurnIntoOthers) {
    Installation run("gen_windows_names.zip");
    auto executable = run.extract();
    ASSERT_TRUE(executable.ok()) << executable.error();
    EXPECT_EQ(tree(run.install), (std::set<std::string>{"a.txt", exe}));
    EXPECT_EQ(read_file(run.install / "a.txt"), "a.txt");
    EXPECT_EQ(run.outside(), std::set<std::string>{"outer/"});
}

TEST(Extraction, FindsTheExecutableAtTopLevelOrOneFolderDown) {
    struct Case {
        const char* fixture;
        const char* found;  // relative to the install directory; nullptr: not found
        std::set<std::string> files;
    };
    const Case cases[] = {
        {"layout_top.zip",
         "quenlark-desktop.exe",
         {exe, "lib/", "lib/core.txt", "lib/helper.sh", "lib/link.txt"}},
        {"layout_one_down.zip",
         "app/quenlark-desktop.exe",
         {"app/", "app/" + exe, "app/lib/", "app/lib/core.txt"}},
        {"layout_two_down.zip", nullptr, {"a/", "a/b/", "a/b/" + exe, "a/b/core.txt"}},
        {"layout_both.zip", "quenlark-desktop.exe", {exe, "app/", "app/" + exe}},
    };
    for (const auto& c : cases) {
        Installation run(c.fixture);
        auto executable = run.extract();
        if (c.found != nullptr) {
            ASSERT_TRUE(executable.ok()) << c.fixture << ": " << executable.error();
            EXPECT_EQ(*executable, run.install / c.found) << c.fixture;
        } else {
            ASSERT_FALSE(executable.ok()) << c.fixture;
            EXPECT_EQ(executable.error(), "quenlark-desktop.exe not found after extraction");
        }
        // The archive is gone after every complete extraction, found or not.
        EXPECT_EQ(tree(run.install), c.files) << c.fixture;
    }
}

unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

TEST(Extraction, KeepsUnixExecuteBitsOnlyAndWritesLinksAsFiles) {
    Installation run("layout_top.zip");
    ASSERT_TRUE(run.extract().ok());
    mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(mode_of(run.install / "lib/helper.sh") & 0111, 0110u & ~mask);  // made 0750
    EXPECT_EQ(mode_of(run.install / "lib/core.txt") & 0111, 0u);
    unsigned link = mode_of(run.install / "lib/link.txt");
    EXPECT_TRUE(S_ISREG(link));
    EXPECT_EQ(link & 0111, 0u);
    EXPECT_EQ(read_file(run.install / "lib/link.txt"), "core.txt");

    // Stored without execute rights, the found program is made runnable all the same.
    Installation both("layout_both.zip");
    ASSERT_TRUE(both.extract().ok());
    EXPECT_EQ(mode_of(both.install / exe) & 0777, 0755u & ~mask);
    EXPECT_EQ(mode_of(both.install / "app" / exe) & 0111, 0u);
}

TEST(Extraction, LaterDuplicateWinsOverLongerFirst) {
    Installation run("gen_duplicates.zip");
    ASSERT_TRUE(run.extract().ok());
    EXPECT_EQ(read_file(run.install / "dup.txt"), "second");
}

TEST(Extraction, FailuresStopAtOnceAndKeepTheArchive) {
    struct Case {
        const char* fixture;
        std::string message;
        std::set<std::string> left;  // the install directory afterwards
    };
    const std::string before = "before.txt";
    const Case cases[] = {
        {"fail_html.zip",
         "Failed to read zip: not a ZIP archive (no end-of-central-directory record)",
         {archive_name}},
        {"fail_truncated.zip",
         "Failed to read zip: not a ZIP archive (no end-of-central-directory record)",
         {archive_name}},
        {"fail_multi_disk.zip",
         "Failed to read zip: multi-disk archives are not supported",
         {archive_name}},
        {"fail_encrypted.zip",
         "Zip entry error: the entry is encrypted, and encrypted entries are not supported",
         {archive_name, before}},
        {"fail_aes.zip",
         "Zip entry error: the entry is encrypted, and encrypted entries are not supported",
         {archive_name}},
        {"fail_unknown_method.zip",
         "Zip entry error: unsupported compression method 98 (PPMd)",
         {archive_name, before}},
        {"fail_local_name.zip",
         "Zip entry error: the local header's name differs from the central directory's",
         {archive_name, before}},
        {"fail_local_method.zip",
         "Zip entry error: the local header's compression method differs from the central "
         "directory's",
         {archive_name, before}},
        {"fail_crc.zip",
         "Extract error: CRC-32 mismatch: the data gives 0xe8b88597, the archive says "
         "0x55b3a7a9",
         {archive_name, before, "bad.txt"}},
        {"fail_cut_stream.zip",
         "Extract error: the compressed data ends early",
         {archive_name, before, "cut.txt"}},
        {"fail_too_long.zip",
         "Extract error: the data is longer than the entry's declared size",
         {archive_name, before, "long.txt"}},
        {"fail_mkdir.zip", "Mkdir error: Not a directory", {archive_name, before, "a"}},
        {"fail_file_create.zip", "File create error: Is a directory", {archive_name, before, "d/"}},
        // Written largest first, the entries after the damaged one are begun before it.
        {"fail_crc_midway.zip",
         "Extract error: CRC-32 mismatch: the data gives 0xe8b88597, the archive says "
         "0xd9583520",
         {archive_name, before, "shared/", "shared/early.txt", "early_big.bin", "bad.txt"}},
    };
    for (const auto& c : cases) {
        Installation run(c.fixture);
        auto executable = run.extract();
        ASSERT_FALSE(executable.ok()) << c.fixture;
        EXPECT_EQ(executable.error(), c.message) << c.fixture;
        EXPECT_EQ(tree(run.install), c.left) << c.fixture;
        EXPECT_EQ(read_file(run.archive), read_file(fixture(c.fixture))) << c.fixture;
    }
}

// Bytes of the regular files below `root`.
std::uint64_t stored_bytes(const fs::path& root) {
    std::uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

// The archive stays beside what it unpacks until the end, and a Retry deletes it before
// fetching it again: the sentence counts the drive without it and the need with it, so that
// freeing what it names is enough. The drive is simulated: a capacity, less what the sandbox
// holds. The archive (2 MiB that do not compress, 6 MiB of zeros) is made by Python's zipfile.
TEST(Extraction, RoomNeededCountsTheArchiveBesideItsFiles) {
    fs::path sandbox = fresh_sandbox();
    fs::path install = sandbox / "Quenlark";
    fs::path archive = install / archive_name;
    fs::create_directories(install);
    fs::path maker = sandbox.parent_path() / (sandbox.filename().string() + "-make.py");
    std::ofstream(maker) << "import os, sys, zipfile\n"
                            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                            "    z.writestr(zipfile.ZipInfo('noise.bin'), os.urandom(2 << 20))\n"
                            "    z.writestr('zeros.bin', bytes(6 << 20), zipfile.ZIP_DEFLATED)\n"
                            "    z.writestr('quenlark-desktop.exe', b'program')\n";
    ASSERT_EQ(std::system(("python3 '" + maker.string() + "' '" + archive.string() + "'").c_str()),
              0);
    const std::uint64_t archive_bytes = fs::file_size(archive);
    const std::uint64_t unpacked_bytes = (8u << 20) + 7;

    std::uint64_t capacity = 0;
    install::FreeSpaceQuery drive = [&](const fs::path&) -> std::optional<std::uint64_t> {
        return capacity - stored_bytes(sandbox);
    };
    // One byte short, with the archive on the drive.
    capacity = archive_bytes + unpacked_bytes - 1;
    auto short_of_room = install::extract_archive(archive, install, drive);
    ASSERT_FALSE(short_of_room.ok());
    EXPECT_EQ(short_of_room.error_kind(), ErrorKind::DiskFull);
    EXPECT_EQ(short_of_room.error(),
              install::not_enough_space_message(capacity, archive_bytes + unpacked_bytes));
    EXPECT_EQ(tree(install), std::set<std::string>{archive_name});

    // The user frees what the sentence names: the need, in whole megabytes, less the free.
    const std::uint64_t named_need =
        std::stoull(short_of_room.error().substr(short_of_room.error().rfind("least ") + 6)) << 20;
    capacity = named_need;
    auto retried = install::extract_archive(archive, install, drive);
    ASSERT_TRUE(retried.ok()) << retried.error();
    EXPECT_EQ(fs::file_size(install / "zeros.bin"), 6u << 20);
}

// Every file with its bytes and execute bits, every directory; or the message on failure.
std::map<std::string, std::string> outcome(const fs::path& fixture_path, unsigned threads) {
    fs::path install = fresh_sandbox() / "Quenlark";
    fs::create_directories(install);
    fs::copy_file(fixture_path, install / archive_name);
    auto executable =
        install::extract_archive(install / archive_name, install, install::free_space_of, threads);
    std::map<std::string, std::string> found;
    found["(outcome)"] =
        executable.ok() ? executable->lexically_relative(install).string() : executable.error();
    for (const auto& path : tree(install)) {
        if (path.back() == '/') {
            found[path] = "";
        } else {
            // Size and hash: a difference then reads in one line.
            std::string bytes = read_file(install / path);
            found[path] = std::to_string(bytes.size()) + " bytes, hash " +
                          std::to_string(std::hash<std::string>{}(bytes)) +
                          ((mode_of(install / path) & 0111) ? ", executable" : "");
        }
    }
    return found;
}

TEST(Extraction, ManyThreadsLeaveWhatOneLeaves) {
    std::size_t fixtures = 0;
    for (const auto& item : fs::directory_iterator(fixture("").parent_path())) {
        if (item.path().extension() != ".zip") continue;
        ++fixtures;
        EXPECT_EQ(outcome(item.path(), 4), outcome(item.path(), 1)) << item.path().filename();
    }
    EXPECT_GT(fixtures, 30u);
}

TEST(Extraction, ArchiveThatCannotBeOpened) {
    fs::path install = fresh_sandbox() / "Quenlark";
    auto executable = install::extract_archive(install / archive_name, install);
    ASSERT_FALSE(executable.ok());
    EXPECT_EQ(executable.error(), "Failed to open zip: No such file or directory");
}

// With no acceptable entry nothing creates the install directory, so it cannot be listed.
TEST(Extraction, InstallDirectoryThatCannotBeListed) {
    fs::path sandbox = fresh_sandbox();
    fs::copy_file(fixture("gen_only_unsafe.zip"), sandbox / archive_name);
    auto executable = install::extract_archive(sandbox / archive_name, sandbox / "Quenlark");
    ASSERT_FALSE(executable.ok());
    EXPECT_EQ(executable.error(), "Read dir error: No such file or directory");
    EXPECT_EQ(tree(sandbox), std::set<std::string>{});
}

}  // namespace
}  // namespace quenlark::testing_zip
