/*
 * Translates between the page's "ID:..." strings and the shell's calls and replies, and builds the
 * script for the page's end of that channel. The ID read from a call must go back unchanged in its
 * reply, since it is all that pairs the two.
 */
#include "shell/win32/web_message.h"

#include <charconv>

#include "shell/bridge/bridge_message.h"
#include "shell/bridge/bridge_script.h"
#include "shell/identity.h"
#include "shell/win32/web_message_transport.h"

namespace quenlark::shell {

namespace {

// IDs stay below 2^53, where the page's numbers are still exact.
constexpr std::size_t kMaxIdDigits = 15;

}  // namespace

std::optional<WebMessage> parse_web_message(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > kMaxIdDigits) return {};
    WebMessage message;
    const char* end = text.data() + colon;
    auto [stop, error] = std::from_chars(text.data(), end, message.id);
    // The digits must reach right up to the colon: "12a:" stops at the "a" and is refused, as are
    // "0:" and "-5:".
    if (error != std::errc() || stop != end || message.id <= 0) return {};
    message.call = parse_call(text.substr(colon + 1));
    return message;
}

std::string encode_web_reply(std::int64_t id, const Result<Json>& result) {
    return std::to_string(id) + ":" + encode_reply(result);
}

std::string web_message_transport() {
    std::string transport(web_message_transport_source());
    while (!transport.empty() && (transport.back() == '\n' || transport.back() == ' '))
        transport.pop_back();
    // The source has to be one function expression: it is called at once, and its result is the
    // transport.
    return "(" + transport + ")(window.chrome.webview)";
}

std::string top_frame_bridge_script(std::string_view call_key) {
    // Dumping as JSON adds the quotes and escapes that make the origin a script string literal.
    std::string origin = Json(std::string(kPrivateOrigin)).dump();
    return "if (window === window.top && window.location.origin === " + origin + ") {\n" +
           bridge_script(call_key, web_message_transport()) + "}\n";
}

}  // namespace quenlark::shell
