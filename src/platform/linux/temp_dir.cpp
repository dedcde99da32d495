#include "platform/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/linux/os_error.h"

namespace quenlark::platform {
namespace {

std::filesystem::path absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

// A directory that is ours, not a link, and closed to group and others. One that fails is
// refused rather than repaired: someone else may already have put files into it.
Result<void> check_private(const std::filesystem::path& dir) {
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) return errno_error();
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        return fail(dir.string() + " is not a private directory of the current user");
    }
    return {};
}

std::filesystem::path shared_temp_base() {
    auto base = absolute_variable("TMPDIR");
    return base.empty() ? std::filesystem::path("/tmp") : base;
}

std::filesystem::path per_user_subdir() {
    return shared_temp_base() / ("quenlark-" + std::to_string(::geteuid()));
}

}  // namespace

std::filesystem::path private_temp_dir_path() {
    auto runtime = absolute_variable("XDG_RUNTIME_DIR");
    return runtime.empty() ? per_user_subdir() : runtime;
}

Result<std::filesystem::path> private_temp_dir() {
    auto dir = private_temp_dir_path();
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno_error();
    auto checked = check_private(dir);
    if (!checked) return fail(checked);
    return dir;
}

}  // namespace quenlark::platform
