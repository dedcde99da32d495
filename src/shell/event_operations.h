#pragma once
// "event|…" operations: the page's listeners, and events the page sends to itself.

#include "shell/bridge/event_hub.h"
#include "shell/shell_operation.h"

namespace quenlark::shell {

void add_event_operations(ShellOperations& operations, EventHub& hub);

}  // namespace quenlark::shell
