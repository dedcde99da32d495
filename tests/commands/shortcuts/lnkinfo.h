#pragma once
// Shell Link files read back by an independent reader, lnkinfo (liblnk-utils).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/process.h"

#ifdef _WIN32
#include <windows.h>

#include "support/read_file.h"
#include "support/scoped_environment.h"
#endif

namespace quenlark::testing_support {

#ifdef _WIN32
// The file's Unix path, which Wine gives through an export of its own.
inline std::string unix_path(const std::filesystem::path& file) {
    using Convert = char*(__cdecl*)(const wchar_t*);
    auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* found = convert ? convert(std::filesystem::absolute(file).c_str()) : nullptr;
    if (!found) return file.string();
    std::string text = found;
    ::HeapFree(::GetProcessHeap(), 0, found);
    return text;
}

// Under Wine, lnkinfo is the Unix program. Wine starts a Unix program found on the search
// path under a Windows program's name, but hands it its own standard handles rather than the
// pipes asked for, and does not wait for its end: a Unix shell (a copy of /bin/sh beside the
// test program) writes lnkinfo's output and exit status into a file that appears whole.
inline platform::CapturedRun run_lnkinfo(const std::filesystem::path& link) {
    wchar_t self[MAX_PATH];
    std::filesystem::path bin =
        std::filesystem::path(std::wstring(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH)))
            .parent_path();
    if (!std::filesystem::exists(bin / "sh.exe"))
        std::filesystem::copy_file("Z:\\bin\\sh", bin / "sh.exe");
    ScopedEnvironment environment;
    environment.set("PATH", bin.string());
    std::filesystem::path dump = link.string() + ".lnkinfo";
    std::filesystem::remove(dump);
    auto run = platform::run_and_capture(
        "sh", {"-c",
               "/usr/bin/lnkinfo \"$1\" > \"$2.part\" 2>&1; echo $? >> \"$2.part\"; "
               "mv \"$2.part\" \"$2\"",
               "sh", unix_path(link), unix_path(dump)});
    EXPECT_TRUE(run.ok()) << run.error();
    for (int i = 0; i < 1500 && !std::filesystem::exists(dump); ++i) ::Sleep(20);
    std::string text = read_file(dump);
    std::filesystem::remove(dump);
    // The last line is the exit status.
    auto status_at = text.rfind('\n', text.size() - 2) + 1;
    if (text.empty() || status_at == 0) return {-1, text, {}};
    return {std::atoi(text.c_str() + status_at), text.substr(0, status_at), {}};
}
#else
inline platform::CapturedRun run_lnkinfo(const std::filesystem::path& link) {
    auto run = platform::run_and_capture("lnkinfo", {link.string()});
    EXPECT_TRUE(run.ok()) << run.error();
    return run ? *run : platform::CapturedRun{-1, {}, {}};
}
#endif

inline std::string lnkinfo(const std::filesystem::path& link) {
    platform::CapturedRun run = run_lnkinfo(link);
    EXPECT_EQ(run.exit_code, 0) << run.standard_output << run.standard_error;
    return run.standard_output;
}

// The value that lnkinfo prints after "label<tabs>: ".
inline std::string lnkinfo_field(const std::string& dump, const std::string& label) {
    auto at = dump.find("\t" + label + "\t");
    if (at == std::string::npos) return "<missing " + label + ">";
    auto begin = dump.find(": ", at) + 2;
    return dump.substr(begin, dump.find('\n', begin) - begin);
}

}  // namespace quenlark::testing_support
