/*
 * Decides which shell operations a page may call, by exact lookup of the full "group|operation"
 * name in one fixed table. A name that is not listed is refused, so a newly registered operation
 * stays out of the page's reach until it gets an entry here. The page's role can only narrow the
 * table, not add to it. Listing a name grants permission but provides no handler; the operation
 * maps do that.
 */
#include "shell/permission_table.h"

#include <algorithm>
#include <iterator>

namespace quenlark::shell {

namespace {

// Window moves, resizes, hiding and everything else absent here stay refused.
constexpr std::string_view kPermissions[] = {
    // window: the page's own buttons, a page-driven move, and read-only queries
    "window|minimize",
    "window|close",
    "window|start_dragging",
    "window|toggle_maximize",
    "window|get_all_windows",
    "window|scale_factor",
    "window|inner_position",
    "window|outer_position",
    "window|inner_size",
    "window|outer_size",
    "window|is_fullscreen",
    "window|is_minimized",
    "window|is_maximized",
    "window|is_focused",
    "window|is_decorated",
    "window|is_resizable",
    "window|is_maximizable",
    "window|is_minimizable",
    "window|is_closable",
    "window|is_visible",
    "window|is_enabled",
    "window|is_always_on_top",
    "window|title",
    "window|theme",
    "window|current_monitor",
    "window|primary_monitor",
    "window|available_monitors",
    "window|monitor_from_point",
    "window|cursor_position",
    "window|activity_name",
    "window|scene_identifier",
    // web view
    "webview|toggle_devtools",
    "webview|get_all_webviews",
    "webview|webview_position",
    "webview|webview_size",
    // events
    "event|listen",
    "event|unlisten",
    "event|emit",
    "event|emit_to",
    // application information and application-level listeners
    "app|version",
    "app|identifier",
    "app|shell_version",
    "app|package_kind",
    "app|supports_multiple_windows",
    "app|register_listener",
    "app|remove_listener",
    // path utilities
    "path|basename",
    "path|dirname",
    "path|extname",
    "path|is_absolute",
    "path|join",
    "path|normalize",
    "path|resolve",
    "path|resolve_directory",
    // images
    "image|new",
    "image|from_bytes",
    "image|from_path",
    "image|rgba",
    "image|size",
    // menus
    "menu|new",
    "menu|append",
    "menu|prepend",
    "menu|insert",
    "menu|remove",
    "menu|remove_at",
    "menu|items",
    "menu|get",
    "menu|popup",
    "menu|create_default",
    "menu|set_as_app_menu",
    "menu|set_as_window_menu",
    "menu|text",
    "menu|set_text",
    "menu|is_enabled",
    "menu|set_enabled",
    "menu|set_accelerator",
    "menu|set_as_windows_menu_for_nsapp",
    "menu|set_as_help_menu_for_nsapp",
    "menu|is_checked",
    "menu|set_checked",
    "menu|set_icon",
    // tray: changes to existing tray icons only
    "tray|get_by_id",
    "tray|set_icon",
    "tray|set_menu",
    "tray|set_tooltip",
    "tray|set_title",
    "tray|set_visible",
    "tray|set_temp_dir_path",
    "tray|set_icon_as_template",
    "tray|set_show_menu_on_left_click",
    // resources
    "resources|close",
};

}  // namespace

// The bar alone tells the two kinds of name apart, so this says nothing about whether the
// operation exists or is permitted.
bool is_shell_operation(std::string_view name) { return name.find('|') != std::string_view::npos; }

// The span points at the static table, so it stays valid for the life of the program and callers
// need not copy it.
std::span<const std::string_view> main_window_permissions() { return kPermissions; }

bool is_permitted(std::string_view operation, PageRole role) {
    // The bar in the prefix matters: "webview|toggle_devtools" does not match and is refused to
    // the uninstaller. Passing this test is not enough, since the name must still be in the table:
    // "window|minimize" is allowed, "window|hide" is not.
    if (role == PageRole::Uninstaller && !operation.starts_with("window|")) return false;
    // A linear search, so entries may stand in any order. The comparison is case-sensitive and
    // takes no wildcards.
    return std::find(std::begin(kPermissions), std::end(kPermissions), operation) !=
           std::end(kPermissions);
}

}  // namespace quenlark::shell
