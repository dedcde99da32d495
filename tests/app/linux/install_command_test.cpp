// install_app as the page calls it: through the bridge's dispatcher and worker pool, against
// the real local HTTPS server with real archives, on drive roots in a sandbox.

#include "app/install_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "app/command_table.h"
#include "install/machine_services.h"
#include "install/zip_test_support.h"
#include "shell/bridge/dispatcher.h"
#include "support/archive_signing.h"
#include "support/local_download_server.h"
#include "support/scoped_environment.h"

namespace quenlark {
namespace {

namespace fs = std::filesystem;
namespace ds = download_server;
using shell::Json;
using testing_support::ScopedEnvironment;
using testing_support::ScratchDir;
using testing_support::signing_key;
using testing_zip::fixture;
using testing_zip::read_file;
using testing_zip::tree;
using namespace std::chrono_literals;

const std::string key = "test-call-key";
const std::string config_name = "install_config.json";
const std::string old_config = R"({"installPath":"elsewhere","language":"zh","kept":1})";

// The main thread of the test: jobs posted by the worker pool run when the test pumps.
class MainQueue final : public shell::MainThread {
public:
    void post(std::function<void()> job) override {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_wake.notify_all();
    }
    // Runs posted jobs until `done` holds; false when the time is up first.
    bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_until(lock, deadline, [&] { return !m_jobs.empty(); })) return false;
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
};

class RecordedEvents final : public shell::EventSink {
public:
    Result<void> emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(std::string(event), payload);
        return {};
    }
    std::vector<std::pair<std::string, Json>> all() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, Json>> m_events;
};

// The seams in the machine's services: the free-space query answers as the test says. Stops
// are counted (and done): other suites running alongside may stop a dummy copy too.
struct MachineSeam {
    bool replaced = false;
    std::optional<std::uint64_t> free;  // none: the query fails
    std::vector<fs::path> asked;
    std::atomic<int> stops{0};
};

class SandboxMachine final : public install::MachineServices {
public:
    SandboxMachine(platform::DriveTable drives, install::DownloadRequest settings,
                   MachineSeam& seam)
        : MachineServices(std::move(drives), std::move(settings)), m_seam(seam) {}

    void stop_running_copy() override {
        ++m_seam.stops;
        MachineServices::stop_running_copy();
    }
    std::optional<std::uint64_t> free_space(const fs::path& path) override {
        m_seam.asked.push_back(path);
        if (m_seam.replaced) return m_seam.free;
        return MachineServices::free_space(path);
    }

private:
    MachineSeam& m_seam;
};

// A sandbox machine: C: is a home directory whose name needs JSON escaping, D: is a file, so
// nothing can be created beneath it.
struct Machine {
    ScratchDir sandbox{"install_command"};
    fs::path home = sandbox.path() / "home \"q\" \\ \xc3\xa9";
    fs::path d_root = sandbox.path() / "d-drive-is-a-file";
    fs::path install_dir = home / "Quenlark";
    ScopedEnvironment environment;

    Machine() {
        fs::create_directories(home);
        std::ofstream(d_root) << "";
        environment.set("HOME", home.string());
    }

    platform::DriveTable drives() const {
        return platform::DriveTable({{'C', home}, {'D', d_root}});
    }

    // What an earlier installation left: its configuration, a file and a stale archive.
    void old_installation() const {
        fs::create_directories(install_dir / "old");
        std::ofstream(install_dir / config_name, std::ios::binary) << old_config;
        std::ofstream(install_dir / "old" / "stale.txt") << "old";
        std::ofstream(install_dir / "quenlark_download.zip") << "stale archive";
    }
};

// The bridge as the shell runs it, with the install command of a sandbox machine. The pool
// is last, so that its threads end before what they use.
struct Bridge {
    MainQueue main;
    RecordedEvents events;
    MachineSeam seam;
    shell::Dispatcher dispatcher;
    shell::WorkerPool pool{2};

    Bridge(const Machine& machine, const ds::DownloadServer& server)
        : dispatcher(shell::CallKey(key), {install_command(services_for(machine, server))}, {},
                     pool, main, events) {}

    InstallServicesFactory services_for(const Machine& machine, const ds::DownloadServer& server) {
        install::DownloadRequest settings;
        std::string port = std::to_string(server.port());
        settings.primary_host = "127.0.0.1:" + port;
        settings.mirror_host = "localhost:" + port;
        settings.time_limit = 20s;
        settings.extra_ca_pem = read_file(testing_support::test_certificates().ca_certificate);
        settings.publisher_keys = std::vector{signing_key().public_line};
        return [this, drives = machine.drives(), settings] {
            return std::make_unique<SandboxMachine>(drives, settings, seam);
        };
    }

    // Starts a call; the slot is filled on the main thread when it settles.
    void start(const Json& args, std::optional<Result<Json>>& slot) {
        dispatcher.dispatch({key, "install_app", args, false},
                            [&slot](Result<Json> result) { slot.emplace(std::move(result)); });
    }

    Result<Json> call(const Json& args) {
        std::optional<Result<Json>> settled;
        start(args, settled);
        if (!main.pump_until([&] { return settled.has_value(); }))
            return fail("the call did not settle in time");
        return std::move(*settled);
    }
};

Json install_args(const std::string& letter, const std::string& language = "en") {
    return Json{{"driveLetter", letter}, {"language", language}};
}

std::set<std::string> with_config(std::set<std::string> files) {
    files.insert(config_name);
    return files;
}

// A finished installation also holds its uninstaller and the record of what it made.
std::set<std::string> installed(std::set<std::string> files) {
    files.insert({"quenlark-uninstall", "uninstall.json"});
    return with_config(std::move(files));
}

enum class End { Success, Soft, Hard };

struct Row {
    std::string name;
    ds::Scenario scenario;
    std::optional<std::optional<std::uint64_t>> free;  // none: the real query
    End end;
    std::string message;         // exact; when it ends in ": " a cause follows
    std::string app_dir;         // success: the executable's directory below the install directory
    std::set<std::string> left;  // the install directory afterwards
    std::string language = "en";
    fs::path signed_archive;  // what the signatures sign when not the archive served (tampering)
};

ds::Scenario serving(const fs::path& archive) { return ds::serve_file_scenario(archive.string()); }

// The local server with the publisher's signature beside every archive file it serves, made
// now with the real minisign tool; of `signed_archive` instead when one is given.
std::unique_ptr<ds::DownloadServer> start_signed_server(ds::Scenario scenario,
                                                        const fs::path& signed_archive = {}) {
    static ScratchDir signatures("install-command-signatures");
    static int made = 0;
    std::vector<ds::Route> added;
    for (const ds::Route& route : scenario.routes) {
        if (route.path != "/quenlark-desktop.zip" || !route.body ||
            route.body->kind != ds::Body::Kind::File)
            continue;
        fs::path signature = signatures.path() / (std::to_string(++made) + ".minisig");
        fs::path archive = signed_archive.empty() ? fs::path(route.body->text) : signed_archive;
        testing_support::sign_archive(signing_key(), archive, signature);
        added.push_back({.host = route.host,
                         .path = "/quenlark-desktop.zip.minisig",
                         .body = ds::Body{ds::Body::Kind::File, signature.string(), 0}});
    }
    scenario.routes.insert(scenario.routes.begin(), added.begin(), added.end());
    return testing_support::start_download_server(std::move(scenario));
}

fs::path demo_archive() { return fs::path(QUENLARK_BINARY_DIR) / "demo" / "quenlark-desktop.zip"; }

const std::set<std::string> top_files = {"quenlark-desktop.exe", "lib/", "lib/core.txt",
                                         "lib/helper.sh", "lib/link.txt"};

std::vector<Row> rows() {
    const std::string no_space = " MB free, need at least 100 MB";
    const std::set<std::string> config_only = {config_name};
    ds::Route broken{.body = ds::Body{ds::Body::Kind::File, fixture("layout_top.zip").string(), 0},
                     .chunks = {100},
                     .break_after = 100};
    return {
        {"ExecutableAtTheTop", serving(fixture("layout_top.zip")), std::nullopt, End::Success, "",
         "", installed(top_files)},
        {"ExecutableOneFolderDown", serving(demo_archive()), std::nullopt, End::Success, "",
         "quenlark",
         installed({"quenlark/", "quenlark/quenlark-desktop.exe", "quenlark/README.txt",
                    "quenlark/data/", "quenlark/data/notes.txt", "quenlark/data/table.csv",
                    "quenlark/data/blob.bin"}),
         "zh"},
        {"SpaceJustEnough", serving(fixture("layout_top.zip")), 104857600, End::Success, "", "",
         installed(top_files)},
        {"SpaceQueryFailsSoNoCheck", serving(fixture("layout_top.zip")),
         std::optional<std::uint64_t>(), End::Success, "", "", installed(top_files)},
        {"SpaceOneByteShort", serving(fixture("layout_top.zip")), 104857599, End::Soft,
         "Not enough disk space: 100.0" + no_space, "", config_only},
        {"SpaceFarShort", serving(fixture("layout_top.zip")), 60083405, End::Soft,
         "Not enough disk space: 57.3" + no_space, "", config_only},
        {"NoSourceAnswers",
         ds::Scenario{{{.host = "127.0.0.1", .status = 404}, {.host = "localhost", .status = 500}}},
         std::nullopt, End::Soft, "Download failed from all sources", "", config_only},
        {"StreamBreaks", ds::Scenario{{broken}}, std::nullopt, End::Soft,
         "Download stream error: ", "", config_only},
        {"NotAnArchive", serving(fixture("fail_html.zip")), std::nullopt, End::Hard,
         "Failed to read zip: not a ZIP archive (no end-of-central-directory record)", "",
         with_config({"quenlark_download.zip"})},
        {"DamagedEntry", serving(fixture("fail_crc.zip")), std::nullopt, End::Hard,
         "Extract error: CRC-32 mismatch: the data gives 0xe8b88597, the archive says 0x55b3a7a9",
         "", with_config({"quenlark_download.zip", "before.txt", "bad.txt"})},
        {"TamperedArchiveIsNotUnpacked", serving(fixture("layout_top.zip")), std::nullopt,
         End::Soft, "Archive signature check failed", "", config_only, "en",
         fixture("layout_two_down.zip")},
        {"ExecutableTwoFoldersDown", serving(fixture("layout_two_down.zip")), std::nullopt,
         End::Hard, "quenlark-desktop.exe not found after extraction", "",
         with_config({"a/", "a/b/", "a/b/quenlark-desktop.exe", "a/b/core.txt"})},
    };
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class InstallCommand : public testing::TestWithParam<Row> {};

TEST_P(InstallCommand, EndsAsTheOutcomeSaysAndLeavesItsFiles) {
    const Row& row = GetParam();
    Machine machine;
    machine.old_installation();
    auto server = start_signed_server(row.scenario, row.signed_archive);
    Bridge bridge(machine, *server);
    if (row.free) {
        bridge.seam.replaced = true;
        bridge.seam.free = *row.free;
    }

    Result<Json> answer = bridge.call(install_args("C:", row.language));

    std::string message = row.message;
    if (row.end == End::Hard) {
        ASSERT_FALSE(answer.ok()) << answer->dump();
        if (message.ends_with(": ")) {
            EXPECT_TRUE(answer.error().starts_with(message)) << answer.error();
        } else {
            EXPECT_EQ(answer.error(), message);
        }
    } else {
        ASSERT_TRUE(answer.ok()) << answer.error();
        ASSERT_EQ(answer->size(), 3u) << answer->dump();
        auto member = answer->begin();
        EXPECT_EQ((member++).key(), "success");
        EXPECT_EQ((member++).key(), "install_path");
        EXPECT_EQ(member.key(), "error");
        EXPECT_EQ((*answer)["success"], row.end == End::Success);
        if (row.end == End::Success) {
            fs::path app_dir =
                row.app_dir.empty() ? machine.install_dir : machine.install_dir / row.app_dir;
            EXPECT_EQ((*answer)["install_path"], app_dir.string());
            EXPECT_TRUE((*answer)["error"].is_null());
        } else {
            EXPECT_EQ((*answer)["install_path"], "");
            std::string error = (*answer)["error"];
            if (message.ends_with(": ")) {
                EXPECT_TRUE(error.starts_with(message) && error.size() > message.size()) << error;
            } else {
                EXPECT_EQ(error, message);
            }
        }
    }

    EXPECT_EQ(tree(machine.install_dir), row.left);
    // The old configuration survives every failure; success replaces it, naming the install
    // directory (not the executable's) with its quote and backslash escaped.
    std::string expected_config = old_config;
    if (row.end == End::Success) {
        std::string escaped_home =
            machine.sandbox.path().string() + "/home \\\"q\\\" \\\\ \xc3\xa9";
        expected_config = R"({"installPath":")" + escaped_home + R"(/Quenlark","language":")" +
                          row.language + "\"}";
    }
    EXPECT_EQ(read_file(machine.install_dir / config_name), expected_config);

    EXPECT_EQ(bridge.seam.stops, 1);
    // The drive's root first; the checks of the archive's length and unpacked size, where
    // the run gets that far, ask about the install directory that holds them.
    ASSERT_FALSE(bridge.seam.asked.empty());
    EXPECT_EQ(bridge.seam.asked.front(), machine.home);
    for (std::size_t i = 1; i < bridge.seam.asked.size(); ++i)
        EXPECT_EQ(bridge.seam.asked[i], machine.install_dir);
    auto events = bridge.events.all();
    for (const auto& [name, payload] : events) {
        EXPECT_EQ(name, "install-progress");
        EXPECT_TRUE(payload.is_number_integer() && payload >= 0 && payload <= 100) << payload;
    }
    if (row.end == End::Success) {
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().second, 100);
    }
    if (row.free && *row.free && **row.free < install::kRequiredFreeBytes)
        EXPECT_TRUE(server->requests().empty()) << "downloaded despite too little space";
}

INSTANTIATE_TEST_SUITE_P(Table, InstallCommand, testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

TEST(InstallCommandSetup, ADirectoryThatCannotBeCreatedRejectsAndRestoresNothing) {
    Machine machine;
    machine.old_installation();
    auto before = tree(machine.sandbox.path());
    auto server = start_signed_server(serving(fixture("layout_top.zip")));
    Bridge bridge(machine, *server);

    Result<Json> answer = bridge.call(install_args("D:"));

    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Failed to create directory: Not a directory");
    EXPECT_EQ(tree(machine.sandbox.path()), before);
    EXPECT_TRUE(bridge.seam.asked.empty());
    EXPECT_TRUE(server->requests().empty());
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The old installation holds a link to a folder of the user's, and its folder is open to
// every user: the reinstall removes the link, not the folder behind it, and closes the folder.
TEST(InstallCommandSetup, AReinstallOverALinkLeavesTheLinkedFolderWholeAndClosesTheFolder) {
    Machine machine;
    machine.old_installation();
    const fs::path outside = machine.sandbox.path() / "users-own";
    fs::create_directories(outside / "inner");
    std::ofstream(outside / "inner" / "letter.txt") << "mine";
    fs::create_directory_symlink(outside, machine.install_dir / "data");
    ::chmod(machine.install_dir.c_str(), 0777);
    auto server = start_signed_server(serving(fixture("layout_top.zip")));
    Bridge bridge(machine, *server);

    Result<Json> answer = bridge.call(install_args("C:"));

    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["success"], true) << answer->dump();
    EXPECT_EQ(tree(machine.install_dir), installed(top_files));
    EXPECT_EQ(tree(outside), (std::set<std::string>{"inner/", "inner/letter.txt"}));
    EXPECT_EQ(read_file(outside / "inner" / "letter.txt"), "mine");
    EXPECT_EQ(mode_of(machine.install_dir), 0755u);
}

TEST(InstallCommandSetup, TheFolderIsMadeClosedToOthersWhateverTheUmask) {
    Machine machine;
    auto server = start_signed_server(serving(fixture("layout_top.zip")));
    Bridge bridge(machine, *server);

    mode_t old_mask = ::umask(0);
    Result<Json> answer = bridge.call(install_args("C:"));
    ::umask(old_mask);

    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["success"], true) << answer->dump();
    EXPECT_EQ(mode_of(machine.install_dir), 0755u);
}

bool runs_program(pid_t pid, const fs::path& program) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program;
}

// A dummy running copy: a copy of sleep named like the application, started from `dir`.
// With `as_user` the child drops to that user first (only possible for root).
pid_t start_dummy(const fs::path& program, std::optional<uid_t> as_user = std::nullopt) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (as_user && (::setgid(*as_user) != 0 || ::setuid(*as_user) != 0)) ::_exit(126);
        ::execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the child has replaced its image, /proc still shows this test program.
    for (int i = 0; i < 500 && !runs_program(pid, program); ++i) std::this_thread::sleep_for(10ms);
    return pid;
}

bool still_running(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

int end_signal(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// An argument that names no drive of the table is refused before anything happens: no file
// touched, no running copy stopped, nothing downloaded. A valid one then stops the copy.
TEST(InstallCommandSetup, BadDriveLetterTouchesNothingAndAValidOneStopsTheRunningCopy) {
    Machine machine;
    machine.old_installation();
    fs::path program = machine.install_dir / "quenlark-desktop.exe";
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(machine.home / "C" / "Quenlark");
    std::ofstream(machine.home / "C" / "Quenlark" / "keep.txt") << "not ours";
    pid_t ours = start_dummy(program);
    // Someone else's copy is none of our business (needs root to start one).
    std::optional<pid_t> theirs;
    if (::geteuid() == 0) theirs = start_dummy(program, 65534);
    if (theirs && !runs_program(*theirs, program)) {  // that user may not reach the sandbox
        ::kill(*theirs, SIGKILL);
        ::waitpid(*theirs, nullptr, 0);
        theirs.reset();
    }

    auto server = start_signed_server(serving(fixture("layout_top.zip")));
    Bridge bridge(machine, *server);
    auto before = tree(machine.sandbox.path());
    const std::string missing_key =
        "invalid args `driveLetter` for command `install_app`: command install_app missing "
        "required key driveLetter";
    struct Refusal {
        Json args;
        std::string message;  // empty: "Failed to create directory: " and a cause
    } refusals[] = {
        {install_args("C"), ""},
        {install_args("Z:"), ""},
        {install_args("E:"), ""},
        {install_args("C:\\.."), ""},
        {install_args("../C:"), ""},
        {install_args(""), ""},
        {install_args("C:/"), ""},
        {install_args("1:"), ""},
        {install_args("CC:"), ""},
        {Json{{"language", "en"}}, missing_key},
        {Json{{"driveLetter", nullptr}, {"language", "en"}},
         "invalid args `driveLetter` for command `install_app`: invalid type: null, expected a "
         "string"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.args.dump());
        Result<Json> answer = bridge.call(refusal.args);
        ASSERT_FALSE(answer.ok());
        if (refusal.message.empty()) {
            EXPECT_TRUE(answer.error().starts_with("Failed to create directory: ") &&
                        answer.error().size() > 28)
                << answer.error();
        } else {
            EXPECT_EQ(answer.error(), refusal.message);
        }
        EXPECT_EQ(tree(machine.sandbox.path()), before);
        EXPECT_EQ(bridge.seam.stops, 0);
    }
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(bridge.events.all().empty());

    Result<Json> answer = bridge.call(install_args("c:"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["success"], true) << answer->dump();
    EXPECT_EQ(bridge.seam.stops, 1);
    EXPECT_EQ(end_signal(ours), SIGKILL);
    EXPECT_EQ(tree(machine.install_dir), installed(top_files));
    if (theirs) {
        EXPECT_TRUE(still_running(*theirs)) << "another user's process was stopped";
        ::kill(*theirs, SIGKILL);
        ::waitpid(*theirs, nullptr, 0);
    }
}

// Two runs on one directory would destroy each other's files: the second is refused at
// once while the first goes on to the end.
TEST(InstallCommandSetup, ASecondCallWhileOneRunsIsRefused) {
    Machine machine;
    ds::Route slow{.body = ds::Body{ds::Body::Kind::File, fixture("layout_top.zip").string(), 0},
                   .stall_before_head_ms = 1500};
    auto server = start_signed_server(ds::Scenario{{slow}});
    Bridge bridge(machine, *server);

    std::optional<Result<Json>> first, second;
    bridge.start(install_args("C:"), first);
    for (int i = 0; i < 500 && server->requests().empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(server->requests().empty());
    bridge.start(install_args("C:"), second);
    ASSERT_TRUE(bridge.main.pump_until([&] { return second.has_value(); }));
    EXPECT_FALSE(first.has_value());
    ASSERT_FALSE(second->ok());
    EXPECT_EQ(second->error(), "Another installation is already running");

    ASSERT_TRUE(bridge.main.pump_until([&] { return first.has_value(); }));
    ASSERT_TRUE(first->ok()) << first->error();
    EXPECT_EQ((**first)["success"], true);
    EXPECT_EQ(tree(machine.install_dir), installed(top_files));
    EXPECT_EQ(server->requests().size(), 2u);  // the signature and the archive
}

}  // namespace
}  // namespace quenlark
