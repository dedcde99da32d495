#include <cstring>

#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

// GL drivers reach a GPU through a DRM render node; with none, or when told to, Mesa draws in
// software (llvmpipe). Asking the driver itself would load it, which costs start-up time
// before the view can be made.
bool renders_in_software() {
    const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "0") != 0) return true;
    GDir* devices = g_dir_open("/dev/dri", 0, nullptr);
    if (devices == nullptr) return true;
    bool render_node = false;
    while (const char* name = g_dir_read_name(devices)) {
        if (g_str_has_prefix(name, "renderD")) render_node = true;
    }
    g_dir_close(devices);
    return !render_node;
}

constexpr const char* kStateSoftwareRenderer =
    "window.quenlarkSoftwareRenderer = 'software (no GPU render node)';";

}  // namespace

void state_software_renderer(WebKitUserContentManager* content) {
    if (!renders_in_software()) return;
    WebKitUserScript* script =
        webkit_user_script_new(kStateSoftwareRenderer, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace quenlark::shell
