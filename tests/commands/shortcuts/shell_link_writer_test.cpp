// Shell Link files read back by an independent reader.

#include "commands/shortcuts/shell_link_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/shortcuts/lnkinfo.h"
#include "os_causes.h"
#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using quenlark::Result;
using quenlark::commands::ShellLink;
using quenlark::platform::file_attributes;
using quenlark::platform::FileAttributes;
using quenlark::testing_support::lnkinfo;
using quenlark::testing_support::lnkinfo_field;
using quenlark::testing_support::ScratchDir;

namespace {

// The Windows path stands for a real file here, whose attributes the link records.
quenlark::commands::AttributeProbe probe_of(const fs::path& stand_in) {
    return [stand_in](const std::string&) { return file_attributes(stand_in); };
}

TEST(ShellLinkWriter, LnkinfoReadsBackTargetAndWorkingDirectory) {
    ScratchDir dir("shell_link");
    fs::path stand_in = dir.path() / "quenlark-desktop.exe";
    // These ten characters are the "10 bytes" that lnkinfo must report as the file size below.
    std::ofstream(stand_in) << "MZ program";
    struct Row {
        // The rows cover plain ASCII, characters outside ASCII including Chinese ones, and an
        // apostrophe. Both strings must come back unchanged as UTF-8.
        std::string target, working_directory;
    } rows[] = {
        {"C:\\Quenlark\\app\\quenlark-desktop.exe", "C:\\Quenlark\\app"},
        {"D:\\Programme\\Zürich\\应用\\quenlark-desktop.exe", "D:\\Programme\\Zürich\\应用"},
        {"C:\\Users\\O'Neil\\Straße\\quenlark-desktop.exe", "C:\\Users\\O'Neil\\Straße"},
    };
    for (const auto& row : rows) {
        auto link = ShellLink::for_target(row.target, probe_of(stand_in));
        ASSERT_TRUE(link.ok()) << link.error();
        link->set_working_directory(row.working_directory);
        fs::path file = dir.path() / "Quenlark.lnk";
        // Binary mode keeps the bytes free of newline translation, and trunc matters because each
        // row reuses the same file name. The temporary stream closes here, before lnkinfo opens
        // the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << link->encode();

        std::string dump = lnkinfo(file);
        EXPECT_EQ(lnkinfo_field(dump, "Local path"), row.target) << dump;
        EXPECT_EQ(lnkinfo_field(dump, "Working directory"), row.working_directory) << dump;
        EXPECT_EQ(lnkinfo_field(dump, "File size"), "10 bytes") << dump;
        EXPECT_EQ(lnkinfo_field(dump, "File attribute flags"), "0x00000020") << dump;
        EXPECT_EQ(lnkinfo_field(dump, "Drive type"), "Fixed (3)") << dump;
    }
}

TEST(ShellLinkWriter, HeaderNamesTheShellLinkClassAndItsParts) {
    ScratchDir dir("shell_link_header");
    fs::path stand_in = dir.path() / "target";
    std::ofstream(stand_in) << "x";
    auto link = ShellLink::for_target("C:\\target", probe_of(stand_in));
    ASSERT_TRUE(link.ok());
    // One character beyond the 16-bit range takes two UTF-16 units, so the stored count is 2, not
    // 1. The last ten bytes are then 2 for the count, 4 for the pair D83D DE00 in little-endian
    // order and 4 for the terminal block.
    link->set_working_directory("\U0001F600");
    std::string bytes = link->encode();
    // Stops the test on short output, since size() - 10 below would wrap around for fewer than ten
    // bytes. The first 24 bytes are 4 for the size, 16 for the class and 4 for the flags, where
    // 0x92 is 0x02 + 0x10 + 0x80.
    ASSERT_GE(bytes.size(), 0x4Cu);
    // Header size, then CLSID 00021401-0000-0000-C000-000000000046, then the flags
    // HasLinkInfo | HasWorkingDir | IsUnicode.
    EXPECT_EQ(bytes.substr(0, 24),
              std::string("\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"
                          "\x92\0\0\0",
                          24));
    // The working directory in UTF-16 code units (a surrogate pair here; lnkinfo 20181227
    // misreads pairs, so they are checked here), then the terminal block.
    EXPECT_EQ(bytes.substr(bytes.size() - 10), std::string("\x02\0\x3D\xD8\x00\xDE\0\0\0\0", 10));
}

TEST(ShellLinkWriter, FailsAtConstructionWhenTheTargetCannotBeRead) {
    ScratchDir dir("shell_link_missing");
    // The probe runs inside for_target, so an unreadable target is reported there and no link
    // object exists to encode. The error must be the system's cause with nothing added.
    auto link = ShellLink::for_target("C:\\missing.exe", probe_of(dir.path() / "missing.exe"));
    ASSERT_FALSE(link.ok());
    EXPECT_EQ(link.error(), quenlark::testing_support::missing_file_cause());
}

}  // namespace
