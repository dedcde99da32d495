#include "log/install_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "log/log_file_name.h"
#include "log/redaction.h"
#include "support/scoped_environment.h"

namespace quenlark::log {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(LogFileName, SortsByTheStartInUtcAndCarriesTheProcess) {
    using namespace std::chrono;
    auto start =
        sys_days{year{2026} / 12 / 8} + hours{7} + minutes{5} + seconds{9} + milliseconds{999};
    EXPECT_EQ(log_file_name("install", start, 4242), "install-20261208T070509Z-4242.log");
    EXPECT_EQ(log_name_order("install-20261208T070509Z-4242.log"), "20261208T070509Z-4242");
    EXPECT_EQ(log_name_order("uninstall-20270101T000000Z-7.log"), "20270101T000000Z-7");
    for (const char* other :
         {"install-20261208T070509Z-4242.log.txt", "install-20261208T070509-4242.log",
          "Install-20261208T070509Z-4242.log", "notes.log", "-20261208T070509Z-4.log",
          "install-2026120XT070509Z-4242.log", "install-20261208T070509Z-.log",
          "quenlark_shortcut_log.txt"})
        EXPECT_EQ(log_name_order(other), "") << other;
}

// Only the newest ten of our own logs stay, the running one among them; anything else in the
// folder, a link or a folder under our name included, is left alone.
TEST(LogFileName, RemovesTheOldestOfOurLogsBeyondTen) {
    ScratchDir dir("log_rotation");
    fs::path folder = dir.path() / "logs";
    fs::create_directories(folder);
    std::vector<std::string> ours;
    for (int i = 0; i < 14; ++i) {
        ours.push_back((i % 2 ? "install-" : "uninstall-") + std::string("202612") +
                       (i < 10 ? "0" : "") + std::to_string(i) + "T120000Z-" +
                       std::to_string(900 - i) + ".log");
        std::ofstream(folder / ours.back()) << i;
    }
    fs::path own = folder / "install-20261231T235959Z-1.log";
    std::ofstream(own) << "running";
    std::ofstream(folder / "notes.txt") << "the user's";
    fs::create_directory(folder / "install-20000101T000000Z-1.log");
    fs::path outside = dir.path() / "outside.txt";
    std::ofstream(outside) << "not ours";
    std::error_code no_links;
    fs::create_symlink(outside, folder / "install-20000101T000000Z-2.log", no_links);

    remove_old_logs(folder, own);

    std::set<std::string> expected(ours.begin() + 5, ours.end());
    expected.insert({own.filename().string(), "notes.txt", "install-20000101T000000Z-1.log"});
    if (!no_links) expected.insert("install-20000101T000000Z-2.log");
    EXPECT_EQ(names_in(folder), expected);
    EXPECT_TRUE(fs::exists(outside));
}

TEST(LogRedaction, NoUserInfoOfAnyUrlOrProxyIsKept) {
    const std::pair<std::string, std::string> urls[] = {
        {"GET https://u:secret@host:8443/a?b=c@d via x", "GET https://host:8443/a?b=c@d via x"},
        {"http://user@proxy:3128 and socks5h://a:b@c:1080",
         "http://proxy:3128 and socks5h://c:1080"},
        {"https://host/path@not-user-info", "https://host/path@not-user-info"},
        {"no url here: a@b", "no url here: a@b"},
        {"\"https://p:w@h\"", "\"https://h\""},
    };
    for (const auto& [text, kept] : urls) EXPECT_EQ(without_user_info(text), kept) << text;
    const std::pair<std::string, std::string> proxies[] = {
        {"http://user:pa/ss#word@proxy:3128", "http://proxy:3128"},
        {"user:secret@proxy:3128", "proxy:3128"},
        {"http://proxy:3128", "http://proxy:3128"},
        {"", ""},
    };
    for (const auto& [proxy, kept] : proxies) EXPECT_EQ(proxy_for_log(proxy), kept) << proxy;
}

TEST(InstallLog, WritesOneStampedLineForEachEventFromAnyThread) {
    ScratchDir dir("install_log");
    fs::path file = dir.path() / "run.log";
    std::ofstream(file) << "an older run's text\n";
    ASSERT_EQ(open(file, "install"), file);
    EXPECT_EQ(open(dir.path() / "other.log", "install"), file) << "a second open changes nothing";
    event("proxy http://me:secret@proxy:3128\nforged line");
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 50; ++i) event("worker " + std::to_string(t));
        });
    for (auto& worker : workers) worker.join();
    close();
    event("after close");
    EXPECT_FALSE(path());

    auto lines = lines_of(file);
    ASSERT_EQ(lines.size(), 2u + 200u);
    const std::regex stamped(R"(\[ *\d+\.\d{3}\] .+)");
    for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    EXPECT_NE(lines[0].find("log of this install run"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].substr(11), "proxy http://proxy:3128\\nforged line");
    EXPECT_FALSE(fs::exists(dir.path() / "other.log"));
}

// The install goes on without its log: nothing throws, and nothing is written.
TEST(InstallLog, AFileThatCannotBeWrittenLeavesTheLogSilent) {
    ScratchDir dir("install_log_unwritable");
    std::ofstream(dir.path() / "a-file") << "x";
    fs::path impossible = dir.path() / "a-file" / "run.log";
    EXPECT_FALSE(open(impossible, "install"));
    EXPECT_FALSE(path());
    event("nobody reads this");
    EXPECT_FALSE(fs::exists(impossible));
    // A later open may still succeed.
    ASSERT_TRUE(open(dir.path() / "run.log", "uninstall"));
    close();
}

}  // namespace
}  // namespace quenlark::log
