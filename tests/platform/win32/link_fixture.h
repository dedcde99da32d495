#pragma once
// The folder of Unix links that tests/platform/win32/with_outside_link makes for a run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/utf8.h"
#include "support/scoped_environment.h"

namespace quenlark::testing_support {

inline std::filesystem::path link_fixture() {
    auto folder = variable("QUENLARK_LINK_FIXTURE");
    EXPECT_TRUE(folder) << "run through with_outside_link";
    return platform::path_from_text(folder.value_or(""));
}

// Every entry beneath `root` with the text of each file, links not entered.
inline std::set<std::string> listing(const std::filesystem::path& root) {
    std::set<std::string> found;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        std::string name = platform::path_text(item.path().lexically_relative(root));
        if (item.is_directory()) {
            found.insert(name + "\\");
        } else {
            std::ifstream file(item.path(), std::ios::binary);
            found.insert(name + " = " + std::string(std::istreambuf_iterator<char>(file), {}));
        }
    }
    return found;
}

// What the fixture's links lead to, as it was made.
inline const std::set<std::string> kOutside = {"keep.txt = kept", "inner\\",
                                               "inner\\deep.txt = deep"};

}  // namespace quenlark::testing_support
