#include "platform/known_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/linux/xdg_user_dirs.h"
#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using quenlark::platform::desktop_folder;
using quenlark::platform::start_menu_folder;
using quenlark::platform::user_dir_entry;
using quenlark::testing_support::ScopedEnvironment;
using quenlark::testing_support::ScratchDir;

namespace {

TEST(XdgUserDirs, ReadsTheDesktopEntry) {
    const std::optional<fs::path> home = fs::path("/home/ana");
    struct Row {
        std::string text;
        std::optional<fs::path> home;
        std::optional<fs::path> desktop;
    } rows[] = {
        {"# "
         "comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         home, "/home/ana/Schreibtisch"},
        {"  XDG_DESKTOP_DIR = \"/data/desk top\"", std::nullopt, "/data/desk top"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"", home, "/home/ana"},
        {"XDG_DESKTOP_DIR=\"$HOME/say \\\"hi\\\"\"", home, "/home/ana/say \"hi\""},
        {"XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"", home, "/home/ana/b"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", std::nullopt, std::nullopt},
        {"XDG_DESKTOP_DIR=\"relative/Desktop\"", home, std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOMEWORK\"", home, std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/unquoted", home, std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/unterminated", home, std::nullopt},
        {"XDG_DESKTOP_DIRS=\"/x\"", home, std::nullopt},
        {"", home, std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(user_dir_entry(row.text, "XDG_DESKTOP_DIR", row.home), row.desktop) << row.text;
    }
}

class KnownFolders : public testing::Test {
protected:
    void SetUp() override {
        environment.set("HOME", (scratch.path() / "home").string());
        environment.set("XDG_CONFIG_HOME", (scratch.path() / "config").string());
        environment.set("XDG_DATA_HOME", (scratch.path() / "data").string());
        fs::create_directories(scratch.path() / "config");
    }
    void write_user_dirs(const std::string& text) {
        std::ofstream(scratch.path() / "config" / "user-dirs.dirs") << text;
    }

    ScratchDir scratch{"known_folders"};
    ScopedEnvironment environment;
};

TEST_F(KnownFolders, DesktopFromUserDirsThenHome) {
    EXPECT_EQ(desktop_folder(), scratch.path() / "home" / "Desktop");
    write_user_dirs("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(desktop_folder(), scratch.path() / "home" / "Bureau");
    // An absolute desktop is found even without a home; the config folder defaults below it.
    write_user_dirs("XDG_DESKTOP_DIR=\"/srv/desk\"\n");
    environment.unset("HOME");
    EXPECT_EQ(desktop_folder(), fs::path("/srv/desk"));
    environment.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(desktop_folder(), std::nullopt);
    environment.set("HOME", (scratch.path() / "home").string());
    EXPECT_EQ(desktop_folder(), scratch.path() / "home" / "Desktop");
}

TEST_F(KnownFolders, StartMenuFromDataHomeThenHome) {
    EXPECT_EQ(start_menu_folder(), scratch.path() / "data" / "applications");
    environment.set("XDG_DATA_HOME", "relative/data");  // ignored, as the rules ask
    EXPECT_EQ(start_menu_folder(), scratch.path() / "home" / ".local/share/applications");
    environment.unset("XDG_DATA_HOME");
    EXPECT_EQ(start_menu_folder(), scratch.path() / "home" / ".local/share/applications");
    environment.unset("HOME");
    EXPECT_EQ(start_menu_folder(), std::nullopt);
}

}  // namespace
