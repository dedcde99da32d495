// The per-user app list entry as Windows' own registry tool reads it back, not through us.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app_list_entry.h"
#include "platform/process.h"

namespace quenlark::platform {
namespace {

// The trailing backslash lets a subkey name be appended directly. This is the real registry of the
// current user, so these tests must not run at the same time as each other.
const std::string kKeys = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct Query {
    bool found = false;
    std::map<std::string, std::string> values;  // name -> "TYPE data"
};

// `reg query` prints a value per line: name, type and data, separated by runs of spaces.
Query reg_query(const std::string& key) {
    auto run = run_and_capture("reg", {"query", key});
    EXPECT_TRUE(run) << (run ? "" : run.error());
    Query query;
    // reg exits with a nonzero code when the key does not exist, which leaves found false; a reg
    // that cannot start has already failed the test above.
    if (!run || run->exit_code != 0) return query;
    query.found = true;
    std::istringstream lines(run->standard_output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Value lines are indented by four spaces; the line naming the key starts at the margin
        // and is skipped.
        if (line.rfind("    ", 0) != 0) continue;
        std::istringstream fields(line);
        std::string name, type;
        fields >> name >> type;
        std::string data;
        // Takes the rest of the line, so data with spaces, such as a quoted path followed by
        // --uninstall, stays whole.
        std::getline(fields >> std::ws, data);
        query.values[name] = type + " " + data;
    }
    return query;
}

AppListEntry entry_on(const std::string& drive, std::string version, std::uint64_t bytes) {
    // The backslash is written out because joining C: and a name with operator/ gives the
    // drive-relative C:Quenlark.
    const std::filesystem::path dir = drive + "\\Quenlark";
    return {dir, dir / "quenlark-desktop.exe", dir / "quenlark-uninstall.exe", std::move(version),
            bytes};
}

class AppListEntryTest : public ::testing::Test {
protected:
    // Clears what an interrupted run may have left, which could pass for this test's own result.
    void SetUp() override { TearDown(); }
    void TearDown() override {
        for (const char* drive : {"C:", "D:"})
            (void)remove_app_list_entry(std::string(drive) + "\\Quenlark");
        (void)run_and_capture("reg", {"delete", kKeys + "Another Program", "/f"});
    }
};

TEST_F(AppListEntryTest, WritesEveryValueUnderTheUserOnly) {
    // 1,048,577 bytes are 1024 KiB and one byte, so the size is stored as 1025, printed as 0x401.
    ASSERT_TRUE(write_app_list_entry(entry_on("C:", "1.2.3", 1024 * 1024 + 1)));
    Query query = reg_query(kKeys + "Quenlark");
    ASSERT_TRUE(query.found);
    auto& v = query.values;
    EXPECT_EQ(v["DisplayName"], "REG_SZ Quenlark");
    EXPECT_EQ(v["DisplayIcon"], "REG_SZ C:\\Quenlark\\quenlark-desktop.exe");
    EXPECT_EQ(v["DisplayVersion"], "REG_SZ 1.2.3");
    EXPECT_EQ(v["Publisher"], "REG_SZ quenlark");
    EXPECT_EQ(v["InstallLocation"], "REG_SZ C:\\Quenlark");
    EXPECT_EQ(v["UninstallString"], "REG_SZ \"C:\\Quenlark\\quenlark-uninstall.exe\" --uninstall");
    EXPECT_EQ(v["QuietUninstallString"],
              "REG_SZ \"C:\\Quenlark\\quenlark-uninstall.exe\" --uninstall --quiet");
    // A started KiB counts as a whole one.
    EXPECT_EQ(v["EstimatedSize"], "REG_DWORD 0x401");
    EXPECT_EQ(v["NoModify"], "REG_DWORD 0x1");
    EXPECT_EQ(v["NoRepair"], "REG_DWORD 0x1");
    EXPECT_TRUE(v["InstallDate"].starts_with("REG_SZ 20")) << v["InstallDate"];
    EXPECT_EQ(v["InstallDate"].size(), std::string("REG_SZ yyyymmdd").size());
    EXPECT_TRUE(v.contains("QuenlarkMadeUninstallKey"));
    // operator[] adds a missing name with empty text, so an absent value fails its own comparison
    // above; this count catches a value that no line here expects.
    EXPECT_EQ(v.size(), 12u);
    EXPECT_FALSE(
        reg_query("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quenlark").found);
}

TEST_F(AppListEntryTest, OneEntryPerInstallationReplacedByAReinstallAndRemovedOnlyItself) {
    ASSERT_TRUE(write_app_list_entry(entry_on("C:", "1.0.0", 0)));
    // The lower-case letter shows that the key and display name use D: while the install location
    // keeps the path as given.
    ASSERT_TRUE(write_app_list_entry(entry_on("d:", "1.0.0", 0)));
    ASSERT_TRUE(write_app_list_entry(entry_on("C:", "2.0.0", 4096)));

    Query c = reg_query(kKeys + "Quenlark");
    EXPECT_EQ(c.values["DisplayVersion"], "REG_SZ 2.0.0");
    EXPECT_EQ(c.values["EstimatedSize"], "REG_DWORD 0x4");
    Query d = reg_query(kKeys + "Quenlark (D:)");
    EXPECT_EQ(d.values["DisplayName"], "REG_SZ Quenlark (D:)");
    EXPECT_EQ(d.values["InstallLocation"], "REG_SZ d:\\Quenlark");

    ASSERT_TRUE(remove_app_list_entry("C:\\Quenlark"));
    EXPECT_FALSE(reg_query(kKeys + "Quenlark").found);
    EXPECT_TRUE(reg_query(kKeys + "Quenlark (D:)").found);
    // Removing what is already gone is no failure: a second uninstall run finishes cleanly.
    EXPECT_TRUE(remove_app_list_entry("C:\\Quenlark"));
}

// The Uninstall key goes with our last entry only when our entry made it (a reinstall keeps
// knowing that), and never while it holds another program's entry.
TEST_F(AppListEntryTest, AnEmptyUninstallKeyGoesOnlyWhenOurEntryMadeIt) {
    const std::string uninstall = kKeys.substr(0, kKeys.size() - 1);
    const std::string other = kKeys + "Another Program";
    // ASSERT_TRUE returns from the lambda only, so a failed command marks the test as failed but
    // the steps after it still run.
    auto reg = [](std::vector<std::string> args) {
        auto ran = run_and_capture("reg", args);
        ASSERT_TRUE(ran && ran->exit_code == 0) << (ran ? ran->standard_error : ran.error());
    };
    (void)run_and_capture("reg", {"delete", uninstall, "/f"});

    // No Uninstall key exists here, so the first write creates it and records 1. The second finds
    // the key present and has to carry the 1 over rather than record 0.
    ASSERT_TRUE(write_app_list_entry(entry_on("C:", "1.0.0", 0)));
    ASSERT_TRUE(write_app_list_entry(entry_on("C:", "2.0.0", 0)));
    EXPECT_EQ(reg_query(kKeys + "Quenlark").values["QuenlarkMadeUninstallKey"], "REG_DWORD 0x1");
    reg({"add", other, "/v", "DisplayName", "/d", "Other", "/f"});
    ASSERT_TRUE(remove_app_list_entry("C:\\Quenlark"));
    EXPECT_EQ(reg_query(other).values["DisplayName"], "REG_SZ Other");

    // Found there, the key is not ours to take back, even once empty.
    reg({"delete", other, "/f"});
    // The entry that recorded 1 is gone and the key outlived it, so this write records 0.
    ASSERT_TRUE(write_app_list_entry(entry_on("C:", "1.0.0", 0)));
    EXPECT_EQ(reg_query(kKeys + "Quenlark").values["QuenlarkMadeUninstallKey"], "REG_DWORD 0x0");
    ASSERT_TRUE(remove_app_list_entry("C:\\Quenlark"));
    EXPECT_TRUE(reg_query(uninstall).found);

    // With the key deleted again, the next write makes it, and removing that sole entry takes the
    // key along.
    reg({"delete", uninstall, "/f"});
    ASSERT_TRUE(write_app_list_entry(entry_on("C:", "1.0.0", 0)));
    ASSERT_TRUE(remove_app_list_entry("C:\\Quenlark"));
    EXPECT_FALSE(reg_query(uninstall).found);
}

}  // namespace
}  // namespace quenlark::platform
