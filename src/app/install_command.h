#pragma once

#include <functional>
#include <memory>

#include "install/install_app.h"
#include "shell/bridge/command.h"

namespace quenlark {

using InstallServicesFactory = std::function<std::unique_ptr<install::InstallServices>()>;

// "install_app": arguments driveLetter and language, runs on the worker pool, sends
// "install-progress" while it downloads and answers with an InstallResult. Uses this
// machine's services, or those of `make_services` in tests.
shell::Command install_command();
shell::Command install_command(InstallServicesFactory make_services);

}  // namespace quenlark
