#include "lib/command_table.h"

#include "lib/drives_command.h"

namespace quenlark {

shell::CommandTable application_commands() {
    shell::CommandTable table;
    table.push_back(drives_command());
    return table;
}

}  // namespace quenlark
