/*
 * Supplies the built-in method for each shortcut style as a bundle of names, a build function and
 * a save function. Build reads the target's attributes and returns the file's bytes without
 * writing anything; save then puts those bytes on disk. Callers can therefore treat both styles
 * alike and report the two steps separately.
 */
#include "commands/shortcuts/shortcut_writer.h"

#include <span>
#include <system_error>

#include "app_layout/app_layout.h"
#include "app_layout/install_record.h"
#include "commands/shortcuts/desktop_entry_writer.h"
#include "commands/shortcuts/shell_link_writer.h"
#include "platform/file_attributes.h"
#include "platform/file_io.h"
#include "platform/utf8.h"

namespace quenlark::commands {
namespace {

namespace fs = std::filesystem;
using platform::path_text;

// File managers start a desktop entry only when it is executable.
Result<void> write_executable_file(const fs::path& file, const std::string& bytes) {
    auto written = platform::write_text_file(file, bytes);
    if (!written) return written;
    std::error_code error;
    // Replaces the mode with 0755 after the write. If this fails, the call reports an error
    // although the file is already there.
    fs::permissions(file,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    error);
    if (error) return fail(error.message());
    return {};
}

Result<std::string> desktop_entry_bytes(const fs::path& target, const fs::path& work_dir) {
    // The values are not used; the lookup only makes an unreadable target fail before an entry is
    // built.
    auto attributes = platform::file_attributes(target);
    if (!attributes) return fail(attributes);
    auto root = app_layout::find_install_root(target);
    // Outside an install root there is no uninstaller path to give, so the entry is built without
    // one.
    if (!root) return desktop_entry_text(path_text(target), path_text(work_dir));
    return desktop_entry_text(path_text(target), path_text(work_dir),
                              path_text(*root / app_layout::uninstaller_name()));
}

Result<std::string> shell_link_bytes(const fs::path& target, const fs::path& work_dir) {
    // The probe ignores its text argument and reads the original path, so the lookup does not
    // depend on converting the text back to a path.
    auto link = ShellLink::for_target(
        path_text(target), [&](const std::string&) { return platform::file_attributes(target); });
    if (!link) return fail(link);
    // Must come before encode, which writes the directory held at that moment.
    link->set_working_directory(path_text(work_dir));
    return link->encode();
}

}  // namespace

BuiltInWriter built_in_writer(platform::ShortcutStyle style) {
    if (style == platform::ShortcutStyle::ShellLink) {
        return {"built-in Shell Link writer", "Shell Link target lookup", "Quenlark.lnk",
                shell_link_bytes, platform::write_text_file};
    }
    return {"built-in desktop entry writer", "desktop entry target lookup", "Quenlark.desktop",
            desktop_entry_bytes, write_executable_file};
}

}  // namespace quenlark::commands
