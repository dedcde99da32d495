#pragma once
// Which kind of shortcut file the desktop of this system understands.

namespace quenlark::platform {

enum class ShortcutStyle {
    ShellLink,     // ".lnk" files
    DesktopEntry,  // freedesktop ".desktop" files
};

ShortcutStyle native_shortcut_style();

}  // namespace quenlark::platform
