#include "lib/uninstall_command.h"

#include "uninstall/uninstaller.h"

namespace quenlark {

shell::Command uninstall_command() {
    auto handler = [](const shell::Json&, shell::EventSink&) -> Result<shell::Json> {
        auto install_dir = uninstall::own_installation();
        if (!install_dir) return fail(install_dir);
        auto removed = uninstall::uninstall_installation(*install_dir);
        if (!removed) return fail(removed);
        return shell::Json(nullptr);
    };
    return shell::Command{"uninstall_app", {}, shell::Mode::Async, std::move(handler)};
}

}  // namespace quenlark
