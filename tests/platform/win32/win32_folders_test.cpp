/*
 * Checks how the desktop, Start Menu and temporary folders are found, first from made-up answers
 * and then on the live system. sources() turns two maps into the lookups that the fallback
 * functions call, so a table row can withhold an answer. The later tests call the real functions,
 * and the last one also appends to and replaces a file in the temporary directory.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/known_folders.h"
#include "platform/private_file.h"
#include "platform/temp_dir.h"
#include "platform/win32/folder_fallbacks.h"

namespace fs = std::filesystem;
using namespace quenlark::platform;

namespace {

using Folders = std::map<KnownFolder, fs::path>;
using Variables = std::map<ProfileVariable, fs::path>;

// Both maps are captured by value, so the lookups outlive the arguments. An id that a map lacks
// comes back as nullopt, meaning that this source has no answer.
FolderSources sources(const Folders& folders, const Variables& variables) {
    return {[folders](KnownFolder id) -> std::optional<fs::path> {
                auto found = folders.find(id);
                if (found == folders.end()) return std::nullopt;
                return found->second;
            },
            [variables](ProfileVariable id) -> std::optional<fs::path> {
                auto found = variables.find(id);
                if (found == variables.end()) return std::nullopt;
                return found->second;
            }};
}

// Added below a roaming folder: C:\R becomes C:\R\Microsoft\Windows\Start Menu\Programs, while a
// StartMenu answer such as C:\SM is used unchanged.
const fs::path kPrograms = fs::path("Microsoft") / "Windows" / "Start Menu" / "Programs";

TEST(FolderFallbacks, KnownFolderThenEnvironmentInOrder) {
    const Variables both{{ProfileVariable::UserProfile, "C:\\Users\\ann"},
                         {ProfileVariable::AppData, "C:\\Users\\ann\\AppData\\Roaming"}};
    struct Row {
        const char* name;
        Folders folders;
        Variables variables;
        std::optional<fs::path> desktop;
        std::optional<fs::path> start_menu;
    } rows[] = {
        {"known folders win",
         {{KnownFolder::Desktop, "E:\\Desk"},
          {KnownFolder::StartMenu, "C:\\SM"},
          {KnownFolder::RoamingAppData, "C:\\R"}},
         both,
         fs::path("E:\\Desk"),
         fs::path("C:\\SM")},
        {"roaming folder before APPDATA",
         {{KnownFolder::RoamingAppData, "C:\\R"}},
         both,
         fs::path("C:\\Users\\ann\\Desktop"),
         fs::path("C:\\R") / kPrograms},
        {"environment last",
         {},
         both,
         fs::path("C:\\Users\\ann\\Desktop"),
         fs::path("C:\\Users\\ann\\AppData\\Roaming") / kPrograms},
        {"nothing known", {}, {}, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        auto given = sources(row.folders, row.variables);
        EXPECT_EQ(desktop_folder_from(given), row.desktop) << row.name;
        EXPECT_EQ(start_menu_folder_from(given), row.start_menu) << row.name;
    }
}

TEST(KnownFolders, TheShellAnswersForTheUser) {
    auto desktop = desktop_folder();
    auto start_menu = start_menu_folder();
    ASSERT_TRUE(desktop && start_menu);
    EXPECT_EQ(desktop->filename(), "Desktop");
    EXPECT_EQ(start_menu->filename(), "Start Menu");
}

TEST(TempDir, TheUsersTemporaryDirectory) {
    wchar_t buffer[MAX_PATH + 1];
    std::wstring expected(buffer, ::GetTempPathW(MAX_PATH + 1, buffer));
    auto dir = private_temp_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    // Paths compare element by element, so the separator that GetTempPathW puts at the end has to
    // be there too.
    EXPECT_EQ(*dir, fs::path(expected));
    EXPECT_EQ(private_temp_dir_path(), *dir);

    fs::path file = *dir / "quenlark_private_file_test.txt";
    // Appending keeps earlier text, so a leftover file would spoil the comparison below.
    fs::remove(file);
    ASSERT_TRUE(append_private_file(file, "one\n").ok());
    ASSERT_TRUE(append_private_file(file, "two\n").ok());
    {
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\ntwo\n");
    }
    // The old text is longer than the new: a write that did not truncate would leave "new\ntwo\n".
    ASSERT_TRUE(write_private_file(file, "new").ok());
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    // An open stream could keep Windows from deleting the file.
    in.close();
    fs::remove(file);
}

}  // namespace
