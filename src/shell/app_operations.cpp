/*
 * Registers operations that answer with fixed values, each under an "app|" key in the caller's
 * table.
 */
#include "shell/app_operations.h"

#include "shell/identity.h"

namespace quenlark::shell {

namespace {

// The lambda keeps its own copy of the value and ignores its argument, so repeated calls give the
// same answer.
ShellOperation constant(Json value) {
    return [value](const Json&) -> Result<Json> { return value; };
}

}  // namespace

void add_app_operations(ShellOperations& operations) {
    operations["app|version"] = constant(std::string(kProductVersion));
    operations["app|identifier"] = constant(std::string(kAppIdentifier));
    operations["app|shell_version"] = constant(std::string(kProductVersion));
    // A single executable, not an installed package.
    operations["app|package_kind"] = constant(nullptr);
    operations["app|supports_multiple_windows"] = constant(false);
}

}  // namespace quenlark::shell
