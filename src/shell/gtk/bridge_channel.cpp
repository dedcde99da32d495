#include "shell/assets/private_origin.h"
#include "shell/bridge/bridge_message.h"
#include "shell/bridge/bridge_script.h"
#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

// The script message handler the bridge posts to; WebKit resolves the post with the reply.
constexpr const char* kHandlerName = "quenlark";

// The handler is taken once at injection, before any page script could replace it.
std::string webkit_transport() {
    return std::string(
               "((channel) => (message) => "
               "channel.postMessage(message))(window.webkit.messageHandlers.") +
           kHandlerName + ")";
}

// A call counts only from a page of the private origin; anything else reaches the
// dispatcher without a key and is refused there.
Call read_call(ShellWindow& shell, JSCValue* value) {
    const char* page = webkit_web_view_get_uri(shell.view);
    if (page == nullptr || !is_private_origin_uri(page) || !jsc_value_is_string(value)) return {};
    char* text = jsc_value_to_string(value);
    Call call = parse_call(text);
    g_free(text);
    return call;
}

Reply reply_to(WebKitScriptMessageReply* reply, JSCContext* script_context) {
    webkit_script_message_reply_ref(reply);
    g_object_ref(script_context);
    return [reply, script_context](Result<Json> result) {
        std::string text = encode_reply(result);
        JSCValue* answer = jsc_value_new_string(script_context, text.c_str());
        webkit_script_message_reply_return_value(reply, answer);
        g_object_unref(answer);
        g_object_unref(script_context);
        webkit_script_message_reply_unref(reply);
    };
}

gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer data) {
    auto& shell = *static_cast<ShellWindow*>(data);
    shell.core.dispatcher->dispatch(read_call(shell, value),
                                    reply_to(reply, jsc_value_get_context(value)));
    return TRUE;
}

// A new document has no listeners yet.
void on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer data) {
    if (load_event == WEBKIT_LOAD_COMMITTED)
        static_cast<ShellWindow*>(data)->core.events.clear_listeners();
}

}  // namespace

void connect_bridge(ShellWindow& shell, WebKitUserContentManager* content) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                           nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_call), &shell);

    std::string source = bridge_script(shell.core.context.call_key.text(), webkit_transport());
    std::string origin_pattern = private_uri("*");
    const char* allowed[] = {origin_pattern.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    g_signal_connect(shell.view, "load-changed", G_CALLBACK(on_load_changed), &shell);
}

}  // namespace quenlark::shell
