/*
 * Lists the commands each page may call, building a new table on every call. The two lists are
 * separate, so a command added to one stays out of reach of the other page.
 */
#include "lib/command_table.h"

#include "lib/drives_command.h"
#include "lib/install_command.h"
#include "lib/launch_command.h"
#include "lib/shortcuts_command.h"
#include "lib/uninstall_command.h"

namespace quenlark {

shell::CommandTable application_commands() {
    shell::CommandTable table;
    table.push_back(drives_command());
    table.push_back(install_command());
    table.push_back(shortcuts_command());
    table.push_back(launch_command());
    return table;
}

shell::CommandTable uninstall_commands() { return {uninstall_command()}; }

}  // namespace quenlark
