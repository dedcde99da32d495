#include "uninstall/shortcut_rule.h"

#include "commands/shortcuts/shortcut_writer.h"
#include "platform/known_folders.h"
#include "platform/shortcut_style.h"
#include "platform/utf8.h"
#include "uninstall/shortcut_target.h"

namespace quenlark::uninstall {
namespace {

namespace fs = std::filesystem;

// Compared as spelled, element by element: the record holds the very path the installer made
// from the same folder, and a path reaching it another way ("..", a link) is left alone.
bool in_shortcut_folder(const fs::path& shortcut) {
    for (const auto& folder : {platform::desktop_folder(), platform::start_menu_folder()}) {
        if (folder && *folder / shortcut.filename() == shortcut) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> shortcut_refusal(const fs::path& shortcut, const fs::path& program) {
    const std::string left = "Left " + platform::path_text(shortcut) + " alone: ";
    if (!in_shortcut_folder(shortcut)) return left + "it is not in a shortcut folder.";
    const std::string name = commands::built_in_writer(platform::native_shortcut_style()).file_name;
    if (shortcut.filename() != platform::path_from_text(name))
        return left + "it is not named " + name + ".";
    if (!shortcut_starts(shortcut, program))
        return left + "it no longer starts this installation's program.";
    return std::nullopt;
}

}  // namespace quenlark::uninstall
