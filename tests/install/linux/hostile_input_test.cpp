// Hostile input for the whole chain, from the download to the extracted tree: archives that
// claim more than they hold, lie about their layout or push sizes and counts to the limits,
// and a proxy that answers nothing. Each ends with its step's own message, writes nothing
// outside the install directory, and leaves the process able to install again.
// Covered elsewhere: a local name that differs from the central one (extraction_test), a
// body that stalls and a redirect loop (download_test).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "install/download/download.h"
#include "install/extraction.h"
#include "install/zip_test_support.h"
#include "support/local_download_server.h"
#include "support/scoped_environment.h"
#include "support/tiny_disk.h"

namespace quenlark::testing_zip {
namespace {

namespace ds = download_server;
using testing_support::ScopedEnvironment;
using testing_support::TinyDisk;

const std::string exe = "quenlark-desktop.exe";

const fs::path& hostile_dir() {
    static const fs::path dir = [] {
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(hostile_dir(), ignored);
        });
        return fs::path(::testing::TempDir()) / ("quenlark_hostile_" + std::to_string(::getpid()));
    }();
    return dir;
}

// Made on first use by the generator next to this file: too large to commit.
fs::path hostile(const std::string& name) {
    fs::path archive = hostile_dir() / name;
    if (!fs::exists(archive)) {
        std::string command = "python3 '" + std::string(QUENLARK_SOURCE_DIR) +
                              "/tests/support/hostile_archives.py' '" + hostile_dir().string() +
                              "' '" + name + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make " + name);
    }
    return archive;
}

// "sandbox/outer/Quenlark" holds the archive; anything outside it shows in the sandbox.
struct Installation {
    fs::path sandbox = fresh_sandbox();
    fs::path install = sandbox / "outer" / "Quenlark";
    fs::path archive = install / "quenlark_download.zip";

    explicit Installation(const fs::path& source) {
        fs::create_directories(install);
        fs::copy_file(source, archive);
    }
    // Without the free-space check, which would stop the huge stated sizes before the reader
    // meets them; the bomb below has it.
    Result<fs::path> extract() const {
        return install::extract_archive(archive, install,
                                        [](const fs::path&) { return std::nullopt; });
    }
    std::set<std::string> outside() const {
        std::set<std::string> found;
        for (const std::string& path : tree(sandbox)) {
            if (!path.starts_with("outer/Quenlark/")) found.insert(path);
        }
        return found;
    }
};

TEST(HostileArchives, EndWithTheirStepsMessageAndStayInside) {
    struct Case {
        const char* archive;
        std::string message;  // exact, or the start when `cause_follows`
        bool cause_follows;
        std::set<std::string> present;  // below the install directory afterwards
    };
    const std::string overlap = "Zip entry error: the entry overlaps another entry's data";
    const Case cases[] = {
        {"overlap_nested.zip", overlap, false, {"outer.txt"}},
        {"overlap_shared.zip", overlap, false, {"twice.txt"}},
        {"zip64_directory_outside.zip",
         "Failed to read zip: the central directory lies outside the file",
         false,
         {}},
        {"zip64_count_huge.zip", "Failed to read zip: ", true, {}},
        {"zip64_offset_huge.zip", "Zip entry error: ", true, {}},
        {"zip64_csize_huge.zip",
         "Zip entry error: the entry's data runs past the end of the file",
         false,
         {}},
        {"zip64_size_huge.zip",
         "Extract error: the data ends after 3 of 18446744073709551615 bytes",
         false,
         {"a.txt"}},
        {"xz_huge_dictionary.zip",
         "Extract error: the stream needs more memory than allowed",
         false,
         {}},
        {"long_name_file.zip", "File create error: File name too long", false, {}},
        {"long_name_dirs.zip", "Mkdir error: File name too long", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        Installation installation(hostile(c.archive));
        auto extracted = installation.extract();
        ASSERT_FALSE(extracted.ok());
        if (c.cause_follows) {
            EXPECT_TRUE(extracted.error().starts_with(c.message)) << extracted.error();
            EXPECT_GT(extracted.error().size(), c.message.size());
        } else {
            EXPECT_EQ(extracted.error(), c.message);
        }
        for (const std::string& path : c.present)
            EXPECT_TRUE(fs::exists(installation.install / path)) << path;
        EXPECT_TRUE(fs::exists(installation.archive)) << "a failed extraction keeps the archive";
        EXPECT_EQ(installation.outside(), std::set<std::string>{"outer/"});
    }
}

TEST(HostileArchives, UnsafeNameOf64KiBIsSkipped) {
    Installation installation(hostile("long_name_unsafe.zip"));
    auto extracted = installation.extract();
    ASSERT_TRUE(extracted.ok()) << extracted.error();
    EXPECT_EQ(tree(installation.sandbox),
              (std::set<std::string>{"outer/", "outer/Quenlark/", "outer/Quenlark/" + exe}));
}

TEST(HostileArchives, HundredThousandEntriesAllArrive) {
    Installation installation(hostile("many_entries.zip"));
    auto extracted = installation.extract();
    ASSERT_TRUE(extracted.ok()) << extracted.error();
    EXPECT_EQ(*extracted, installation.install / exe);
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(installation.install))
        files += item.is_regular_file();
    EXPECT_EQ(files, 100'000u);
    EXPECT_TRUE(fs::exists(installation.install / "d099" / "f099998.txt"));
}

// 64 MiB of zeros in 64 KiB, extracted where only 1 MiB fits: refused for its stated size
// before a byte is written and, where the free space was misjudged, stopped by the full disk.
TEST(HostileArchives, BombFillsOnlyItsSmallDiskAndTheNextInstallWorks) {
    Installation installation(hostile("bomb.zip"));
    fs::path disk_dir = installation.sandbox / "disk";
    fs::create_directories(disk_dir);
    {
        TinyDisk disk(disk_dir, 1 << 20);
        fs::path install = disk_dir / "Quenlark";
        fs::create_directories(install);
        fs::path archive = install / "quenlark_download.zip";
        fs::copy_file(installation.archive, archive);
        if (disk.mounted()) {
            auto refused = install::extract_archive(archive, install);
            ASSERT_FALSE(refused.ok());
            // The archive beside it counts as room (it goes once the files are out).
            EXPECT_EQ(refused.error(), "Not enough disk space: 1.0 MB free, need at least 65 MB");
            EXPECT_EQ(refused.error_kind(), ErrorKind::DiskFull);
            EXPECT_FALSE(fs::exists(install / "bomb.bin"));
        }
        auto plenty = [](const fs::path&) { return std::optional<std::uint64_t>(1ull << 40); };
        auto extracted = install::extract_archive(archive, install, plenty);  // misjudged
        ASSERT_FALSE(extracted.ok());
        EXPECT_EQ(extracted.error(), disk.mounted()
                                         ? "Not enough disk space: No space left on device"
                                         : "Extract error: File too large");
        EXPECT_EQ(extracted.error_kind(), disk.mounted() ? ErrorKind::DiskFull : ErrorKind::Other);
        EXPECT_LE(fs::file_size(install / "bomb.bin"), 1u << 20);
    }
    // The same process installs a sound archive right after.
    Installation next(fixture("layout_top.zip"));
    auto extracted = next.extract();
    ASSERT_TRUE(extracted.ok()) << extracted.error();
    EXPECT_EQ(*extracted, next.install / exe);
}

// A port that nothing listens on: bound, then closed again.
int closed_port() {
    int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(handle);
    return ntohs(address.sin_port);
}

TEST(HostileDownload, ProxyAtAClosedPortFailsEverySourceAtOnce) {
    const ds::Body body{ds::Body::Kind::Pattern, "", 1000};
    auto server = testing_support::start_download_server(
        ds::Scenario{{{.host = "127.0.0.1", .body = body}, {.host = "localhost", .body = body}}});
    const std::string port = std::to_string(server->port());
    ScopedEnvironment environment;
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "http_proxy",
                             "HTTP_PROXY", "no_proxy", "NO_PROXY"})
        environment.unset(name);
    environment.set("HTTPS_PROXY", "http://127.0.0.1:" + std::to_string(closed_port()));

    Installation scratch(fixture("layout_top.zip"));
    install::DownloadRequest request;
    request.archive_path = scratch.install / "download.zip";
    request.primary_host = "127.0.0.1:" + port;
    request.mirror_host = "localhost:" + port;
    request.extra_ca_pem =
        testing_support::read_file(testing_support::test_certificates().ca_certificate);
    request.time_limit = std::chrono::seconds(20);  // a guard only: the proxy refuses at once
    std::vector<int> events;
    auto outcome =
        install::download_archive(request, [&](int percent) { events.push_back(percent); });

    EXPECT_EQ(outcome.outcome, install::DownloadOutcome::Outcome::SoftFailure);
    EXPECT_EQ(outcome.message, "Download failed from all sources");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(server->requests().empty()) << "no source is reached around the proxy";
    EXPECT_FALSE(fs::exists(request.archive_path));
}

}  // namespace
}  // namespace quenlark::testing_zip
