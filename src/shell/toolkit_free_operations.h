#pragma once
// The shell's operations that are the same on every window toolkit: events, application
// facts, path utilities and the window queries the configuration answers. Each toolkit adds
// its window operations to these.

#include "shell/bridge/event_hub.h"
#include "shell/shell_operation.h"

namespace quenlark::shell {

ShellOperations toolkit_free_operations(EventHub& hub);

}  // namespace quenlark::shell
