#pragma once
// The built-in shortcut writer (the first method): a writer of this system's own shortcut
// files, with the names under which the log reports it.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/result.h"
#include "platform/shortcut_style.h"

namespace quenlark::commands {

struct BuiltInWriter {
    std::string name;        // how the log and the failure message call the writer
    std::string build_step;  // how the log calls its construction step
    std::string file_name;   // the shortcut file's name
    // The file's bytes for a shortcut to `target` working in `work_dir`; fails when the
    // target's attributes cannot be read.
    std::function<Result<std::string>(const std::filesystem::path& target,
                                      const std::filesystem::path& work_dir)>
        build;
    // Writes the bytes to the shortcut file, replacing an existing one.
    std::function<Result<void>(const std::filesystem::path& file, const std::string& bytes)> save;
};

BuiltInWriter built_in_writer(platform::ShortcutStyle style);

}  // namespace quenlark::commands
