#include "uninstall/registration.h"

#include <cstdint>
#include <system_error>

#include "app_layout/app_layout.h"
#include "app_layout/install_record.h"
#include "platform/app_list_entry.h"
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
    app_layout::InstallRecord record{install_dir, executable, {}, {}};
    if (previous) record.shortcuts = previous->shortcuts;
    return app_layout::write_install_record(record);
}

// What the installation holds on disk, its uninstaller included; a file that cannot be read
// counts as nothing, since the size is only shown in the app list.
std::uint64_t bytes_under(const fs::path& dir) {
    std::uint64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(dir, error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code size_error;
        if (it->is_regular_file(size_error)) {
            auto size = it->file_size(size_error);
            if (!size_error) total += size;
        }
    }
    return total;
}

Result<void> write_app_list_entry(const fs::path& install_dir, const fs::path& executable) {
    return platform::write_app_list_entry({install_dir, executable,
                                           install_dir / app_layout::uninstaller_name(),
                                           QUENLARK_VERSION, bytes_under(install_dir)});
}

}  // namespace

std::vector<std::string> register_installation(const fs::path& install_dir,
                                               const fs::path& executable) {
    std::vector<std::string> warnings;
    // The entry is written last: its size counts the uninstaller's copy.
    for (auto step : {copy_uninstaller(install_dir), write_record(install_dir, executable),
                      write_app_list_entry(install_dir, executable)}) {
        if (!step) warnings.push_back("Failed to register the installation: " + step.error());
    }
    return warnings;
}

}  // namespace quenlark::uninstall
