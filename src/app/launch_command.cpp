/*
 * Hands the page's install path to the launch routine and passes on its failure. The handler reads
 * installPath unchecked, so that argument must stay declared with the command.
 */
#include "app/launch_command.h"

#include <string>

#include "commands/launch.h"

namespace quenlark {

shell::Command launch_command() {
    auto handler = [](const shell::Json& args, shell::EventSink&) -> Result<shell::Json> {
        auto launched = commands::launch_app(args.at("installPath").get<std::string>());
        if (!launched) return fail(launched);
        return shell::Json(nullptr);
    };
    return shell::Command{"launch_app",
                          {{"installPath", shell::ArgType::String}},
                          shell::Mode::Sync,
                          std::move(handler)};
}

}  // namespace quenlark
