/*
 * Gives the page a command that creates the shortcuts it asks for, passing its path and two
 * choices to the shortcut routine. The services are chosen when the command is built and kept in
 * the handler, so later calls share them, and a caller can supply others through the second
 * overload.
 */
#include "app/shortcuts_command.h"

#include <string>
#include <utility>

#include "commands/shortcuts/shortcuts.h"

namespace quenlark {

shell::Command shortcuts_command() {
    return shortcuts_command(commands::native_shortcut_services());
}

shell::Command shortcuts_command(commands::ShortcutServices services) {
    auto handler = [services = std::move(services)](const shell::Json& args,
                                                    shell::EventSink&) -> Result<shell::Json> {
        auto made = commands::create_shortcuts(args.at("installPath").get<std::string>(),
                                               args.at("createDesktop").get<bool>(),
                                               args.at("createStartMenu").get<bool>(), services);
        if (!made) return fail(made);
        // Success has no data to report, so null just marks the call as done.
        return shell::Json(nullptr);
    };
    return shell::Command{"create_shortcuts",
                          {{"installPath", shell::ArgType::String},
                           {"createDesktop", shell::ArgType::Boolean},
                           {"createStartMenu", shell::ArgType::Boolean}},
                          shell::Mode::Sync,
                          std::move(handler)};
}

}  // namespace quenlark
