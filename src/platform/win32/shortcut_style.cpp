/*
 * Names the shell link as the shortcut style for Windows.
 */
#include "platform/shortcut_style.h"

namespace quenlark::platform {

ShortcutStyle native_shortcut_style() { return ShortcutStyle::ShellLink; }

}  // namespace quenlark::platform
