// The commands the page may call: each registered once, where it runs, and the argument
// keys it decodes, in order.
#include "lib/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quenlark {
namespace {

struct Registration {
    std::string name;
    shell::Mode mode;
    std::vector<std::string> keys;
};

TEST(CommandTable, HoldsEachApplicationCommandOnceWithItsModeAndArguments) {
    const Registration expected[] = {
        {"get_available_drives", shell::Mode::Sync, {}},
        {"install_app", shell::Mode::Async, {"driveLetter", "language"}},
        {"create_shortcuts",
         shell::Mode::Sync,
         {"installPath", "createDesktop", "createStartMenu"}},
        {"launch_app", shell::Mode::Sync, {"installPath"}},
    };
    auto table = application_commands();
    EXPECT_EQ(table.size(), std::size(expected));
    for (const Registration& row : expected) {
        auto named = [&](const shell::Command& command) { return command.name == row.name; };
        ASSERT_EQ(std::count_if(table.begin(), table.end(), named), 1) << row.name;
        const shell::Command& found = *std::find_if(table.begin(), table.end(), named);
        EXPECT_EQ(found.mode, row.mode) << row.name;
        std::vector<std::string> keys;
        for (const auto& arg : found.args) keys.push_back(arg.key);
        EXPECT_EQ(keys, row.keys) << row.name;
    }
}

// The uninstaller's page reaches the uninstall command alone; the installer's never does.
TEST(CommandTable, UninstallCommandOnlyInTheUninstallersTable) {
    auto table = uninstall_commands();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name, "uninstall_app");
    EXPECT_EQ(table[0].mode, shell::Mode::Async);
    EXPECT_TRUE(table[0].args.empty());
    for (const auto& command : application_commands()) EXPECT_NE(command.name, "uninstall_app");
}

}  // namespace
}  // namespace quenlark
