#include "lib/command_table.h"

namespace quenlark {

shell::CommandTable application_commands() {
    shell::CommandTable table;
    return table;
}

}  // namespace quenlark
