#pragma once
// The uninstaller removing the installation it sits in, its own file included, the same way
// whether a script or the window asked.

#include "platform/result.h"
#include "uninstall/uninstaller.h"

namespace quenlark::uninstall {

// Who waits for the answer. A script reads only the exit status, so before the hand-over the
// quiet removal also makes sure that nothing holds the folder, which the copy could not
// remove then; the window's own helpers still hold it and end shortly after the window.
enum class Asker { Script, Window };

// Removes the running uninstaller's installation. Where a running program cannot remove its
// own file, removes everything else now, so that what resists is reported here, and hands the
// app list entry, its own file, the record and the folder to a copy that finishes once this
// process has ended.
Result<Outcome> uninstall_self(Asker asker);

}  // namespace quenlark::uninstall
