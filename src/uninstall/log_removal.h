#pragma once
// The install logs go with the last of an installation: once a removal has succeeded nothing
// of ours is left behind, a failed one keeps them for support.

namespace quenlark::uninstall {

// Closes the run's log and removes the log folder (through the link-safe tree removal), and
// on Windows the "Quenlark" folder above it once empty. Best effort.
void remove_log_folder();

}  // namespace quenlark::uninstall
