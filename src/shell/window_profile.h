#pragma once
// What the window keeps on disk between runs, per user: the uninstaller removes it last, once
// no window of this program runs any more.

#include "platform/result.h"

namespace quenlark::shell {

// Removes the window's profile folder and the program's folder above it when that is left
// empty. A profile that still resists after a few seconds (the web view's own processes can
// outlive the window briefly) is reported, never half-claimed as gone.
Result<void> remove_window_profile();

}  // namespace quenlark::shell
