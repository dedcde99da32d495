/*
 * Turns a location name, matched exactly and with case, into a platform folder; an unknown name
 * and a folder that cannot be found fail with different messages, which create_shortcut hands on
 * to its caller.
 */
#include "commands/shortcuts/shortcut_locations.h"

#include <string>

#include "platform/known_folders.h"

namespace quenlark::commands {

Result<std::filesystem::path> shortcut_folder(std::string_view location) {
    if (location == "desktop") {
        if (auto folder = platform::desktop_folder()) return *folder;
        return fail("Cannot find desktop directory (location: desktop)");
    }
    if (location == "startmenu") {
        if (auto folder = platform::start_menu_folder()) return *folder;
        return fail("Cannot find start menu directory (location: startmenu)");
    }
    return fail("Invalid shortcut location");
}

}  // namespace quenlark::commands
