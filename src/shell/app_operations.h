#pragma once
// "app|…" operations: read-only facts about the application.

#include "shell/shell_operation.h"

namespace quenlark::shell {

void add_app_operations(ShellOperations& operations);

}  // namespace quenlark::shell
