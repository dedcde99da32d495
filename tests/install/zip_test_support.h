#pragma once
// Shared by the archive tests: the committed fixtures, a fresh sandbox per test, and the
// whole tree below a directory as relative paths.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/read_file.h"

namespace quenlark::testing_zip {

namespace fs = std::filesystem;

inline fs::path fixture(const std::string& name) {
    return fs::path(QUENLARK_SOURCE_DIR) / "tests/fixtures/zip" / name;
}

using testing_support::read_file;

// An empty directory of its own for the running test.
inline fs::path fresh_sandbox() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    fs::path dir =
        fs::path(::testing::TempDir()) / "quenlark_zip" / (name + "_" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Every path below `root` (directories end in "/"), without following links.
inline std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(item.path(), root).generic_string();
        found.insert(item.is_directory() ? relative + "/" : relative);
    }
    return found;
}

}  // namespace quenlark::testing_zip
