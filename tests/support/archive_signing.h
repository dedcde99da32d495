#pragma once
// Publisher key pairs made at test time by the real minisign tool (no key is ever committed),
// and signatures made with them.
//
//   request.publisher_keys = {signing_key().public_line};
//   sign_archive(signing_key(), archive, dir / "quenlark-desktop.zip.minisig");

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/process.h"

namespace quenlark::testing_support {

struct SigningKey {
    std::filesystem::path secret_key;
    std::string public_line;  // the base64 line of the .pub file
};

inline std::string run_minisign(const std::vector<std::string>& args) {
    auto run = platform::run_and_capture("minisign", args);
    if (!run || run->exit_code != 0)
        throw std::runtime_error("minisign failed: " + (run ? run->standard_error : run.error()));
    return run->standard_output;
}

// A key pair without a password under the test temporary directory, made on first use;
// `name` tells apart independent keys.
inline const SigningKey& signing_key(const std::string& name = "publisher") {
    // Removed with the program's static objects, secret keys included.
    static struct Made {
        std::filesystem::path root = std::filesystem::path(::testing::TempDir()) /
                                     ("quenlark-keys-" + std::to_string(::getpid()));
        std::map<std::string, SigningKey> keys;
        ~Made() {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    } made;
    if (auto found = made.keys.find(name); found != made.keys.end()) return found->second;
    std::filesystem::create_directories(made.root);
    auto base = made.root / name;
    run_minisign({"-G", "-f", "-W", "-p", base.string() + ".pub", "-s", base.string() + ".key"});
    std::ifstream pub(base.string() + ".pub");
    std::string line;
    while (std::getline(pub, line) && !line.starts_with("RW")) {
    }
    return made.keys.emplace(name, SigningKey{base.string() + ".key", line}).first->second;
}

// Signs `file` into `signature` as a publisher would: under the name `signed_name`, which
// minisign's trusted comment carries. `options` go to minisign as they are (such as "-l").
inline void sign_archive(const SigningKey& key, const std::filesystem::path& file,
                         const std::filesystem::path& signature,
                         const std::vector<std::string>& options = {},
                         const std::string& signed_name = "quenlark-desktop.zip") {
    auto stage = signature.parent_path() / (".signing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(stage);
    auto named = stage / signed_name;
    std::filesystem::remove(named);
    std::filesystem::create_symlink(std::filesystem::absolute(file), named);
    std::vector<std::string> args = {"-S",           "-s", key.secret_key.string(), "-m",
                                     named.string(), "-x", signature.string()};
    args.insert(args.end(), options.begin(), options.end());
    run_minisign(args);
    std::filesystem::remove_all(stage);
}

}  // namespace quenlark::testing_support
