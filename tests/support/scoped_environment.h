#pragma once
// Test helpers: environment variables changed for one test, and a scratch directory.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#ifdef _WIN32
#include "platform/win32/wide_text.h"
#endif

namespace quenlark::testing_support {

// Windows has no setenv: _wputenv_s changes the C runtime's copy and the process's own
// block together (the system calls read the latter), with the UTF-8 text widened.
inline void set_variable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    ::_wputenv_s(platform::widen(name).c_str(), value ? platform::widen(*value).c_str() : L"");
#else
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
#endif
}

inline std::optional<std::string> variable(const std::string& name) {
#ifdef _WIN32
    const wchar_t* value = ::_wgetenv(platform::widen(name).c_str());
    if (!value) return std::nullopt;
    return platform::narrow(value);
#else
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
#endif
}

// Sets or unsets variables; every one touched gets its old value back on destruction.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved) set_variable(name, value);
    }

    void set(const std::string& name, const std::string& value) {
        remember(name);
        set_variable(name, value);
    }

    void unset(const std::string& name) {
        remember(name);
        set_variable(name, std::nullopt);
    }

private:
    void remember(const std::string& name) {
        if (m_saved.count(name) == 0) m_saved[name] = variable(name);
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

// A fresh, empty directory for one test, removed afterwards.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name)
        : m_path(std::filesystem::path(::testing::TempDir()) /
                 (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace quenlark::testing_support
