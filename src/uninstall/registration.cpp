#include "uninstall/registration.h"

#include <system_error>

#include "app_layout/app_layout.h"
#include "app_layout/install_record.h"
#include "platform/executable_file.h"
#include "platform/own_executable.h"

namespace quenlark::uninstall {
namespace {

namespace fs = std::filesystem;

Result<void> copy_uninstaller(const fs::path& install_dir) {
    auto self = platform::own_executable();
    if (!self) return fail(self);
    fs::path target = install_dir / app_layout::uninstaller_name();
    std::error_code error;
    // Reinstalling from the uninstaller's own copy would copy the file onto itself.
    if (fs::equivalent(*self, target, error)) return {};
    fs::copy_file(*self, target, fs::copy_options::overwrite_existing, error);
    if (error) return fail("cannot copy the uninstaller: " + error.message());
    return platform::make_executable(target);
}

// A reinstall keeps the shortcuts the record already names: they are still this
// installation's, and the shortcut command may not run again.
Result<void> write_record(const fs::path& install_dir, const fs::path& executable) {
    auto previous = app_layout::read_install_record(install_dir);
    app_layout::InstallRecord record{install_dir, executable, {}};
    if (previous) record.shortcuts = previous->shortcuts;
    return app_layout::write_install_record(record);
}

}  // namespace

std::vector<std::string> register_installation(const fs::path& install_dir,
                                               const fs::path& executable) {
    std::vector<std::string> warnings;
    for (auto step : {copy_uninstaller(install_dir), write_record(install_dir, executable)}) {
        if (!step) warnings.push_back("Failed to register the installation: " + step.error());
    }
    return warnings;
}

}  // namespace quenlark::uninstall
