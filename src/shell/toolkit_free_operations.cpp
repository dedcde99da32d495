/*
 * Builds the operation map that every toolkit starts from, with fixed answers for queries that
 * need no live window.
 */
#include "shell/toolkit_free_operations.h"

#include "shell/app_operations.h"
#include "shell/event_operations.h"
#include "shell/identity.h"
#include "shell/path_operations.h"

namespace quenlark::shell {

namespace {

ShellOperation constant(Json value) {
    // The handler ignores its arguments and returns a copy on each call, so the stored value stays
    // unchanged.
    return [value](const Json&) -> Result<Json> { return value; };
}

// Window queries whose answers the window configuration fixes.
void add_fixed_window_queries(ShellOperations& operations) {
    operations["window|is_minimizable"] = constant(true);
    operations["window|is_closable"] = constant(true);
    operations["window|title"] = constant(std::string(kWindowTitle));
    operations["window|get_all_windows"] = constant(Json::array({kWindowLabel}));
    operations["webview|get_all_webviews"] =
        constant(Json::array({{{"label", kWindowLabel}, {"windowLabel", kWindowLabel}}}));
    // The view starts at the window's client origin; on Windows, configure_view gives it the whole
    // client rectangle.
    operations["webview|webview_position"] = constant(Json{{"x", 0}, {"y", 0}});
}

}  // namespace

ShellOperations toolkit_free_operations(EventHub& hub) {
    ShellOperations operations;
    add_event_operations(operations, hub);
    add_app_operations(operations);
    add_path_operations(operations);
    // Runs last, and assigns by name, so these answers replace any earlier entry with the same
    // name.
    add_fixed_window_queries(operations);
    return operations;
}

}  // namespace quenlark::shell
