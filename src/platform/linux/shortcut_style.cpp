/*
 * Selects desktop entries as the shortcut format on Linux.
 */
#include "platform/shortcut_style.h"

namespace quenlark::platform {

ShortcutStyle native_shortcut_style() { return ShortcutStyle::DesktopEntry; }

}  // namespace quenlark::platform
