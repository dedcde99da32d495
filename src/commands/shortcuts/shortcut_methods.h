#pragma once
// The three ways of making one shortcut file, tried in this order by create_shortcut.

#include <filesystem>
#include <functional>
#include <string_view>

#include "commands/shortcuts/shortcut_writer.h"
#include "platform/result.h"

namespace quenlark::commands {

struct ShortcutFiles {
    std::filesystem::path link;        // the shortcut file to make
    std::filesystem::path executable;  // its target
    std::filesystem::path work_dir;    // its working directory
};

using LogLine = std::function<void(std::string_view message)>;

// Each method gives true when the shortcut file exists afterwards and false when the next
// method should be tried; the two that start programs may also end the attempt at once with
// an error.

bool try_built_in_writer(const ShortcutFiles& files, const BuiltInWriter& writer,
                         const LogLine& log);

Result<bool> try_powershell(const ShortcutFiles& files, const LogLine& log);

// `temp_dir` is the private temporary directory, or why it is not available.
Result<bool> try_vbscript(const ShortcutFiles& files, const Result<std::filesystem::path>& temp_dir,
                          const LogLine& log);

}  // namespace quenlark::commands
