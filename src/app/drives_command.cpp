/*
 * Wraps a drive lister as a command: the handler owns the lister, ignores its arguments and asks
 * it again on each call, then converts the answer to JSON.
 */
#include "app/drives_command.h"

#include <utility>

namespace quenlark {

shell::Command drives_command() {
    return drives_command([] { return commands::get_available_drives(); });
}

shell::Command drives_command(DriveLister list) {
    auto handler = [list = std::move(list)](const shell::Json&,
                                            shell::EventSink&) -> Result<shell::Json> {
        return commands::to_json(list());
    };
    return shell::Command{"get_available_drives", {}, shell::Mode::Sync, std::move(handler)};
}

}  // namespace quenlark
