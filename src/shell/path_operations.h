#pragma once
// "path|…" operations: pure path text utilities.

#include "shell/shell_operation.h"

namespace quenlark::shell {

void add_path_operations(ShellOperations& operations);

}  // namespace quenlark::shell
