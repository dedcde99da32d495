#pragma once
// The uninstaller removing the installation it sits in, its own file included, the same way
// whether a script or the window asked.

#include "platform/result.h"

namespace quenlark::uninstall {

// Removes the running uninstaller's installation. Where a running program cannot remove its
// own file, removes everything else now, so that what resists is reported here, and hands its
// own file, the record and the folder to a copy that finishes once this process has ended.
Result<void> uninstall_self();

}  // namespace quenlark::uninstall
