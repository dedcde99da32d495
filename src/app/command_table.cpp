/*
 * Puts the installer's commands and the removal command in separate tables, so a context given one
 * of them does not carry the other's commands.
 */
#include "app/command_table.h"

#include "app/drives_command.h"
#include "app/install_command.h"
#include "app/launch_command.h"
#include "app/shortcuts_command.h"
#include "app/uninstall_command.h"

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
