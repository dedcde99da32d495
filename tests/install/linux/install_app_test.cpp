// The install sequence with the machine's services replaced: what each outcome resolves or
// rejects with, and what it leaves in the install directory.
#include "install/install_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "app_layout/app_layout.h"
#include "support/read_file.h"

namespace fs = std::filesystem;
using namespace quenlark::install;
using quenlark::testing_support::read_file;

namespace {

// Makes the parent directories first, so a test can name a nested path in one call. An existing
// file is replaced, and the temporary stream closes at the end of the statement, so the text is in
// the file on return.
void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Directories are listed as well as files, without a trailing slash: "app" and
// "app/half-written.bin" are two names. As a set, the result does not depend on the order in which
// the directory is walked.
std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& entry : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(entry.path(), dir).generic_string());
    return names;
}

// Set the public fields before install_app to choose how each step ends, and read them afterwards
// to see what was asked for. The files it writes are real, so what the sequence leaves behind can
// be listed.
class FakeServices : public InstallServices {
public:
    explicit FakeServices(fs::path root) : m_root(std::move(root)) {}

    // Only the exact text "C:" names a drive. Any other text gives nullopt, which install_app must
    // turn into an error before it touches a file.
    std::optional<fs::path> drive_root(std::string_view letter) override {
        if (letter == "C:") return m_root;
        return std::nullopt;
    }
    void stop_running_copy() override { ++stops; }
    std::optional<std::uint64_t> free_space(const fs::path& path) override {
        // Kept so that a test can check which path was asked about: the drive root, not the
        // install directory beneath it.
        space_queried_at = path;
        return free;
    }
    DownloadOutcome download(const std::string& language, const fs::path& archive,
                             const ProgressFn& progress) override {
        downloaded_language = language;
        // A default-made result counts as complete, so tests that leave download_result alone go
        // on to extraction. A failed download writes no archive and reports no progress.
        if (download_result.outcome == DownloadOutcome::Outcome::Complete) {
            write_file(archive, "archive bytes");
            progress(100);
        }
        return download_result;
    }
    quenlark::Result<fs::path> extract(const fs::path& archive, const fs::path& dir) override {
        if (!extract_error.empty()) {
            // Leaves a partial tree before failing, with the archive still in place. This shows
            // whether install_app keeps the remains (other errors) or clears them (full disk).
            write_file(dir / "app" / "half-written.bin", "part");
            return quenlark::Error{extract_error, extract_kind};
        }
        // A successful extraction consumes the archive, so the listing after a good run must not
        // contain it.
        fs::remove(archive);
        write_file(dir / "app" / quenlark::app_layout::kMainExecutableName, "program");
        // This is the path of the program itself; install_app reports the folder that holds it.
        return dir / "app" / quenlark::app_layout::kMainExecutableName;
    }

    int stops = 0;
    // 500 MiB, well above the 100 MiB needed, so only tests that lower it meet the space check.
    std::optional<std::uint64_t> free = 500ull << 20;
    fs::path space_queried_at;
    std::string downloaded_language;
    DownloadOutcome download_result;
    std::string extract_error;
    quenlark::ErrorKind extract_kind = quenlark::ErrorKind::Other;

private:
    fs::path m_root;
};

class InstallAppTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time apart. Whatever
        // an earlier process with the same id left is removed before use.
        root = fs::path(testing::TempDir()) /
               ("install_app_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // The fake services hand this out as drive "C:", so nothing outside the temporary directory is
    // installed to.
    fs::path root;
    fs::path install_dir() const { return root / "Quenlark"; }
};

}  // namespace

TEST_F(InstallAppTest, SucceedsWithTheExecutablesFolderAndWritesTheConfig) {
    FakeServices services(root);
    // Must be gone afterwards: the exact listing below has no place for leftovers of an earlier
    // installation.
    write_file(install_dir() / "old.txt", "from the last install");
    std::vector<int> events;
    auto result = install_app({"C:", "zh"}, services, [&](int p) { events.push_back(p); });

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result->success);
    // The two paths differ on purpose: the result names the folder with the program,
    // ".../Quenlark/app", while the config file records the install directory, ".../Quenlark".
    EXPECT_EQ(result->install_path, (install_dir() / "app").string());
    EXPECT_FALSE(result->error.has_value());
    EXPECT_EQ(services.stops, 1);
    EXPECT_EQ(services.downloaded_language, "zh");
    EXPECT_EQ(services.space_queried_at, root);
    EXPECT_EQ(events, std::vector<int>{100});
    EXPECT_EQ(listing(install_dir()),
              (std::set<std::string>{"app", "app/quenlark-desktop.exe", "install_config.json"}));
    EXPECT_EQ(read_file(install_dir() / "install_config.json"),
              "{\"installPath\":\"" + install_dir().string() + "\",\"language\":\"zh\"}");

    // ordered_json keeps the keys in the order they were added, so the whole text can be compared.
    // On success "error" is present as null, not left out.
    nlohmann::ordered_json wire = *result;
    EXPECT_EQ(wire.dump(), "{\"success\":true,\"install_path\":\"" + result->install_path +
                               "\",\"error\":null}");
}

// Exactly 100 MiB, 104857600 bytes, is enough. One byte less is refused even though it prints as
// "100.0 MB", because the comparison is made in bytes and the rounding touches only the text.
// 60083405 / 1048576 is just over 57.3.
TEST_F(InstallAppTest, FreeSpaceBoundary) {
    struct Case {
        std::optional<std::uint64_t> free;
        std::string error;  // empty: the installation goes on
    } cases[] = {
        {104857599, "Not enough disk space: 100.0 MB free, need at least 100 MB"},
        {60083405, "Not enough disk space: 57.3 MB free, need at least 100 MB"},
        {0, "Not enough disk space: 0.0 MB free, need at least 100 MB"},
        {104857600, ""},
        {std::nullopt, ""},  // the query failed: no check
    };
    for (const auto& c : cases) {
        FakeServices services(root);
        services.free = c.free;
        auto result = install_app({"C:", "en"}, services, [](int) {});
        // Too little space is an answer, not an error: the result is ok and carries success =
        // false with the message.
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->success, c.error.empty());
        EXPECT_EQ(result->error.value_or(""), c.error);
        if (!c.error.empty()) EXPECT_EQ(result->install_path, "");
    }
}

TEST_F(InstallAppTest, FailuresKeepThePreviousConfigAndEndAsFixed) {
    using Outcome = DownloadOutcome::Outcome;
    struct Case {
        const char* name;
        // An empty {} here means a completed download, so the row goes on to the extraction error.
        DownloadOutcome download;
        std::string extract_error;
        // True when install_app returns an error; false when it returns a value with success =
        // false and the message inside.
        bool rejected;
        std::string message;
        // The default suits runs that end before extraction: the old config is put back and
        // nothing else remains. The fields with defaults come last so that rows can leave them
        // out.
        std::set<std::string> left = {"install_config.json"};
        quenlark::ErrorKind extract_kind = quenlark::ErrorKind::Other;
    } cases[] = {
        {"download soft",
         {Outcome::SoftFailure, "Download failed from all sources"},
         "",
         false,
         "Download failed from all sources"},
        {"download hard",
         {Outcome::HardFailure, "Failed to create temp file: Permission denied"},
         "",
         true,
         "Failed to create temp file: Permission denied"},
        {"extraction",
         {},
         "Failed to read zip: not a ZIP archive",
         true,
         "Failed to read zip: not a ZIP archive",
         {"app", "app/half-written.bin", "install_config.json", "quenlark_download.zip"}},
        // The user is sent to free space or choose another drive: nothing of the run is kept.
        {"extraction on a full disk",
         {},
         "Not enough disk space: No space left on device",
         false,
         "Not enough disk space: No space left on device",
         {"install_config.json"},
         quenlark::ErrorKind::DiskFull},
    };
    // The extra key "x" shows that the old text comes back byte for byte; a config rebuilt from
    // the path and the language would lose it.
    const std::string old_config = "{\"installPath\":\"elsewhere\",\"language\":\"en\",\"x\":1}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one directory, so each starts by restoring the config and the stale
        // file. Remains of the case before, such as the half-written file and the archive, have to
        // be cleared by the run itself.
        write_file(install_dir() / "install_config.json", old_config);
        write_file(install_dir() / "stale/file.txt", "old");
        FakeServices services(root);
        services.download_result = c.download;
        services.extract_error = c.extract_error;
        services.extract_kind = c.extract_kind;
        auto result = install_app({"C:", "en"}, services, [](int) {});
        if (c.rejected) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), c.message);
        } else {
            ASSERT_TRUE(result.ok());
            EXPECT_FALSE(result->success);
            EXPECT_EQ(result->error.value_or(""), c.message);
            nlohmann::ordered_json wire = *result;
            // An empty string, not null and not a missing key: operator[] would add a missing key
            // as null, which differs from "".
            EXPECT_EQ(wire["install_path"], "");
        }
        EXPECT_EQ(read_file(install_dir() / "install_config.json"), old_config);
        EXPECT_EQ(listing(install_dir()), c.left);
    }
}

TEST_F(InstallAppTest, PreviousConfigThatCannotBeReadIsNotRestored) {
    const fs::path config = install_dir() / "install_config.json";
    // Each maker needs the directory that the run before it emptied: a folder cannot be made where
    // a file of that name stands, and mkfifo fails on an existing name. The FIFO has no writer, so
    // a plain blocking open for reading would hang the test.
    const std::function<void()> makers[] = {
        [&] { write_file(config, "{\"installPath\":\"\xff\xfe\"}"); },  // not UTF-8
        [&] { fs::create_directories(config / "inside"); },
        [&] { fs::create_directories(install_dir()), ::mkfifo(config.c_str(), 0600); },
    };
    for (const auto& make : makers) {
        make();
        FakeServices services(root);
        // One byte free ends the run at the space check, after the directory was cleared. Anything
        // still there would be a config wrongly put back.
        services.free = 1;
        auto result = install_app({"C:", "en"}, services, [](int) {});
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_FALSE(result->success);
        EXPECT_TRUE(fs::is_empty(install_dir()));
    }
}

TEST_F(InstallAppTest, ArgumentThatNamesNoDriveTouchesNothing) {
    // The place that "C" would reach if the argument were simply joined to a path as a folder
    // name.
    write_file(root / "C" / "Quenlark" / "keep.txt", "not ours to delete");
    write_file(install_dir() / "keep.txt", "installed");
    for (std::string letter : {"C", "D:", "C:\\..", "../C:", "", "CC:", "1:", "C:/"}) {
        SCOPED_TRACE(letter);
        FakeServices services(root);
        auto result = install_app({letter, "en"}, services, [](int) {});
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().starts_with("Failed to create directory: ")) << result.error();
        // The argument is refused before the running copy is stopped, so a bad call does not close
        // the user's program.
        EXPECT_EQ(services.stops, 0);
    }
    EXPECT_TRUE(fs::exists(root / "C" / "Quenlark" / "keep.txt"));
    EXPECT_TRUE(fs::exists(install_dir() / "keep.txt"));
}

TEST_F(InstallAppTest, DirectoryThatCannotBeCreatedIsAHardFailure) {
    // A drive root that is a file: no directory can be made beneath it, not even by root.
    write_file(root / "not-a-dir", "");
    // Unlike an unknown letter, this drive is found and the failure comes from creating the
    // directory, so the system's own reason is pinned too.
    FakeServices services(root / "not-a-dir");
    auto result = install_app({"C:", "en"}, services, [](int) {});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Failed to create directory: Not a directory");
}

TEST(NotEnoughSpaceMessage, NamesTheNeedInWholeMegabytesRoundedUp) {
    const std::uint64_t mb = 1024 * 1024;
    EXPECT_EQ(not_enough_space_message(0, 100 * mb),
              "Not enough disk space: 0.0 MB free, need at least 100 MB");
    // One byte over 100 MiB asks for 101 MB, so freeing the named amount is enough. The free space
    // is rounded to one decimal instead, which makes 16384 bytes "0.0 MB" below.
    EXPECT_EQ(not_enough_space_message(mb / 2, 100 * mb + 1),
              "Not enough disk space: 0.5 MB free, need at least 101 MB");
    EXPECT_EQ(not_enough_space_message(16384, 65536),
              "Not enough disk space: 0.0 MB free, need at least 1 MB");
}

// The window toolkit adopts the user's locale; the message keeps its decimal point. The
// locale here is made on the spot and holds only a decimal comma.
TEST(NotEnoughSpaceMessage, KeepsTheDecimalPointUnderADecimalCommaLocale) {
    fs::path locales = fs::path(testing::TempDir()) / ("locales_" + std::to_string(::getpid()));
    fs::create_directories(locales);
    write_file(
        locales / "comma.src",
        "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
    // Warns (and exits non-zero) about the categories left out, but writes the locale.
    std::string make = "localedef -c -i '" + (locales / "comma.src").string() +
                       "' -f ANSI_X3.4-1968 '" + (locales / "comma").string() + "' >/dev/null 2>&1";
    (void)std::system(make.c_str());
    ::setenv("LOCPATH", locales.c_str(), 1);
    // Searches LOCPATH, which therefore has to be set first. The change applies to the whole
    // process, not just to this test.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "comma"), nullptr);
    char printed[16];
    // A control: it shows that plain printf formatting really uses the comma at this moment.
    // Without it, the test would pass even if the locale had no effect.
    std::snprintf(printed, sizeof printed, "%.1f", 57.3);

    std::string message = not_enough_space_message(60083405);

    // Put back before the checks, so that a failing one cannot leave the comma to later tests.
    // Both texts were already made under the comma locale.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    fs::remove_all(locales);
    EXPECT_STREQ(printed, "57,3") << "the locale did not take effect";
    EXPECT_EQ(message, "Not enough disk space: 57.3 MB free, need at least 100 MB");
}
