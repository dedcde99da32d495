/*
 * Requests the removal as the window rather than as a quiet run, then forwards its failure or its
 * refused entries as JSON.
 */
#include "app/uninstall_command.h"

#include "uninstall/self_removal.h"

namespace quenlark {

shell::Command uninstall_command() {
    auto handler = [](const shell::Json&, shell::EventSink&) -> Result<shell::Json> {
        auto removed = uninstall::uninstall_self(uninstall::Asker::Window);
        if (!removed) return fail(removed);
        return shell::Json{{"refused", removed->refused}};
    };
    return shell::Command{"uninstall_app", {}, shell::Mode::Async, std::move(handler)};
}

}  // namespace quenlark
