#include "shell/toolkit_free_operations.h"

#include "shell/app_operations.h"
#include "shell/event_operations.h"
#include "shell/path_operations.h"

namespace quenlark::shell {

ShellOperations toolkit_free_operations(EventHub& hub) {
    ShellOperations operations;
    add_event_operations(operations, hub);
    add_app_operations(operations);
    add_path_operations(operations);
    return operations;
}

}  // namespace quenlark::shell
