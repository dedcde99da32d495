/*
 * Gives process tests a helper program to start: the constructor copies it from beside the running
 * test binary and puts its folder in front of this process's PATH, so that a search by bare name
 * meets the copy. start() skips that search, and its caller must close the returned handle.
 * Objects that overlap must be destroyed in reverse order of creation, as locals are, or the wrong
 * PATH is put back.
 */
#pragma once
// A copy of test_child.exe under a chosen name in a scratch folder of its own, with PATH
// pointing there for as long as the object lives.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/command_line.h"
#include "platform/win32/wide_text.h"

namespace quenlark::testing_support {

class TestChild {
public:
    TestChild(const std::string& scratch, const std::string& file_name) {
        wchar_t self[MAX_PATH];
        std::filesystem::path test_program(
            std::wstring(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH)));
        m_dir = std::filesystem::temp_directory_path() / ("quenlark_" + scratch);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_program = m_dir / file_name;
        std::filesystem::copy_file(test_program.parent_path() / "test_child.exe", m_program);
        // The size asked for includes the terminator, the second call's result does not: for a
        // PATH of C:\a they are 5 and 4, so the last resize drops the terminator.
        DWORD length = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
        m_saved_path.resize(length);
        m_saved_path.resize(::GetEnvironmentVariableW(L"PATH", m_saved_path.data(), length));
        set_path(m_dir);
    }
    ~TestChild() {
        ::SetEnvironmentVariableW(L"PATH", m_saved_path.c_str());
        // The error code keeps the destructor from throwing when a copy still runs and its file
        // cannot be deleted.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    TestChild(const TestChild&) = delete;
    TestChild& operator=(const TestChild&) = delete;

    const std::filesystem::path& dir() const { return m_dir; }
    const std::filesystem::path& program() const { return m_program; }
    // Builds on the saved PATH, so a second call replaces the first folder instead of adding to
    // it.
    void set_path(const std::filesystem::path& dir) {
        ::SetEnvironmentVariableW(L"PATH", (dir.native() + L";" + m_saved_path).c_str());
    }

    // Started directly, with a handle kept for waiting on it; null when it cannot start.
    HANDLE start(const std::vector<std::string>& args) {
        std::vector<std::wstring> wide;
        for (const auto& arg : args) wide.push_back(platform::widen(arg));
        std::wstring line = platform::command_line(m_program.native(), wide);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(m_program.c_str(), line.data(), nullptr, nullptr, FALSE,
                              CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
            return nullptr;
        ::CloseHandle(process.hThread);
        return process.hProcess;
    }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_program;
    std::wstring m_saved_path;
};

}  // namespace quenlark::testing_support
