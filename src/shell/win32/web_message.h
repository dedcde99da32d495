#pragma once
// The bridge over a web view's string message channel (WebView2's chrome.webview), which has
// no replies of its own: the page posts each call as "ID:CALL" and the shell answers with
// "ID:REPLY", where CALL and REPLY are the texts of bridge_message.h and ID a positive
// integer the page picks per call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/dispatcher.h"

namespace quenlark::shell {

struct WebMessage {
    std::int64_t id = 0;
    Call call;
};

// Nothing when the text carries no usable ID (no reply can reach its sender then); a call
// text that does not parse gives a call without a key, which the dispatcher refuses.
std::optional<WebMessage> parse_web_message(std::string_view text);

std::string encode_web_reply(std::int64_t id, const Result<Json>& result);

// The transport for bridge_script() (web_message_transport.js on window.chrome.webview):
// posts "ID:CALL" and resolves with the REPLY of the answer carrying the same ID.
std::string web_message_transport();

// A web view that injects into every frame: the bridge script installs itself only in the
// top frame of the private origin, so that no other document learns the call key.
std::string top_frame_bridge_script(std::string_view call_key);

}  // namespace quenlark::shell
