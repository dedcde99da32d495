/*
 * Builds the one frameless, fixed-size window around a web view and runs the GTK main loop until
 * that window is destroyed. run_app starts GTK, allocates the shell state, hands the window
 * operations to the dispatcher and only then opens the window, so page calls find them in place.
 * open_window creates the window and view, attaches the bridge, injected scripts and signal
 * handlers to them, and loads the start page last. Handlers and operations keep the address of the
 * one ShellWindow, which therefore must not move or be freed.
 */
#include "shell/app.h"

#include "shell/assets/private_origin.h"
#include "shell/gtk/shell_window.h"
#include "shell/identity.h"

namespace quenlark::shell {

namespace {

// The pixels must be RGBA with four bytes each: a 32 × 32 icon needs exactly 4096 bytes. A buffer
// of another size, or an empty one, leaves the window without this icon.
void set_icon(GtkWindow* window, const WindowIcon& icon) {
    if (icon.rgba.size() != static_cast<std::size_t>(icon.width * icon.height * 4) ||
        icon.rgba.empty())
        return;
    // The pixbuf borrows the pixels and has no destroy function, so the icon's bytes must outlive
    // it. They belong to the shell's context, which is never freed.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                 icon.height, icon.width * 4, nullptr, nullptr);
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
}

// The page's own background colour (#0a0a0f) on the window and the view, so that the
// window is not a white sheet until the page first paints.
void paint_page_background(GtkWindow* window) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window { background-color: #0a0a0f; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                   GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

GtkWindow* make_window(const WindowIcon& icon) {
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, std::string(kWindowTitle).c_str());
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, FALSE);
    set_icon(window, icon);
    paint_page_background(window);
    // This is what makes gtk_main return in run_app.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    return window;
}

WebKitSettings* make_settings() {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    webkit_settings_set_enable_javascript(settings, TRUE);
    return settings;
}

// An ephemeral context keeps no profile, cache or storage on disk.
WebKitWebView* make_view(ShellWindow& shell, WebKitUserContentManager* content) {
    WebKitWebContext* web_context = webkit_web_context_new_ephemeral();
    serve_assets(web_context, shell.core.context.assets);
    WebKitSettings* settings = make_settings();
    // The web context and content manager can only be set while the view is being constructed,
    // hence g_object_new with properties.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                              "user-content-manager", content, "settings", settings,
                                              nullptr));
    g_object_unref(settings);
    g_object_unref(web_context);
    // GDK wants channels from 0 to 1: 0x0a is 10 / 255, about 0.039, and 0x0f is 15 / 255, about
    // 0.059.
    const GdkRGBA background{10 / 255.0, 10 / 255.0, 15 / 255.0, 1.0};
    webkit_web_view_set_background_color(view, &background);
    // The view's size request fixes the window's inner size: min = max = 1100 × 800.
    gtk_widget_set_size_request(GTK_WIDGET(view), kWindowWidth, kWindowHeight);
    return view;
}

void open_window(ShellWindow& shell) {
    shell.window = make_window(shell.core.context.icon);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The view must be stored before the calls below, several of which read shell.view.
    shell.view = make_view(shell, content);
    gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
    connect_bridge(shell, content);
    state_software_renderer(content);
    add_bench_hooks(content);
    add_test_hooks(shell.view);
    g_object_unref(content);
    guard_navigation(shell.view);
    watch_web_process(shell.view);
    track_held_button(shell);
    connect_inspector_toggle(shell);
    gtk_widget_show_all(GTK_WIDGET(shell.window));
    gtk_window_present(shell.window);
    bench_mark("load-uri");
    // Loading comes last because document-start scripts and the navigation handlers must be in
    // place for the first page.
    webkit_web_view_load_uri(shell.view, private_uri(shell.core.context.start_page).c_str());
}

}  // namespace

Result<void> run_app(AppContext context) {
    bench_mark("app-start");
    // Set before GTK starts, since GDK takes the window's class from the program name.
    g_set_prgname(std::string(kAppIdentifier).c_str());
    g_set_application_name(std::string(kWindowTitle).c_str());
    // Unlike gtk_init, this returns when there is no display, so the caller gets an error instead
    // of an exit.
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    bench_mark("gtk-ready");
    // Never destroyed: the process ends when the window closes, without waiting for a
    // task still running on a worker thread.
    auto* shell = new ShellWindow(std::move(context));
    ShellOperations window_operations;
    add_window_operations(*shell, window_operations);
    if (auto started = shell->core.start_dispatcher(std::move(window_operations)); !started)
        return started;
    open_window(*shell);
    gtk_main();
    return {};
}

}  // namespace quenlark::shell
