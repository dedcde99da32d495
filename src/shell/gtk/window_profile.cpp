#include "shell/window_profile.h"

namespace quenlark::shell {

// The GTK window's web context is ephemeral: it keeps nothing on disk.
Result<void> remove_window_profile() { return {}; }

}  // namespace quenlark::shell
