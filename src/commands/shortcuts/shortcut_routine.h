#pragma once
// create_shortcut: one shortcut file at one location, trying the three methods in order and
// logging every step.

#include <filesystem>
#include <string_view>

#include "commands/shortcuts/shortcut_log.h"
#include "commands/shortcuts/shortcut_writer.h"
#include "platform/result.h"

namespace quenlark::commands {

inline constexpr const char* kShortcutLogName = "quenlark_shortcut_log.txt";

// What a shortcut attempt takes from its surroundings; tests replace the clock.
struct ShortcutServices {
    BuiltInWriter writer;
    Clock clock;
};

// The system's own writer and clock.
ShortcutServices native_shortcut_services();

// Makes the shortcut to `executable`, working in `work_dir`, for location "desktop" or
// "startmenu". Gives the shortcut file, or fails with the message that becomes the
// attempt's warning.
Result<std::filesystem::path> create_shortcut(const std::filesystem::path& executable,
                                              const std::filesystem::path& work_dir,
                                              std::string_view location,
                                              const ShortcutServices& services);

}  // namespace quenlark::commands
