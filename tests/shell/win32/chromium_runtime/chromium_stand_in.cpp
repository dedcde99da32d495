/*
 * Sends the web view's calls to the relay as JSON messages and turns the relay's events back into
 * web view events. Events arrive on the link's reader thread and go through `later` to reach
 * `handle` on the window's thread. Replies to requests and popups repeat the id they came with.
 * Script evaluations get an id here, and m_evaluations keeps their handlers until the answer names
 * it.
 */
#include "shell/win32/chromium_runtime/chromium_stand_in.h"

#include "platform/win32/wide_text.h"
#include "shell/win32/chromium_runtime/base64.h"
#include "shell/win32/stand_in/web_view.h"

namespace quenlark::stand_in {

namespace {

using nlohmann::json;

// "Content-Type: text/html\r\nX: y" -> [["Content-Type", "text/html"], ["X", "y"]].
json header_pairs(const std::string& text) {
    // An explicit array, so that text without headers gives [] and not null.
    json pairs = json::array();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; `start` then passes the end and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // Spaces after the colon are dropped, and "X:" gives ["X", ""]. A line without a colon
            // is skipped.
            std::size_t value = line.find_first_not_of(' ', colon + 1);
            pairs.push_back(
                {line.substr(0, colon), value == std::string::npos ? "" : line.substr(value)});
        }
        start = end + 1;
    }
    return pairs;
}

}  // namespace

bool ChromiumStandIn::connect(int port) {
    bool made = m_relay.connect(
        port, [this](json event) { later([this, event] { handle(event); }); }, nullptr);
    if (made) m_relay.send({{"hello", "runtime"}});
    return made;
}

void ChromiumStandIn::navigation_requested(std::string uri) { m_relay.send({{"navigate", uri}}); }

// Registered in Chromium before the navigation that follows: the relay takes the lines in order.
void ChromiumStandIn::script_added(const std::string& script) {
    m_relay.send({{"script", script}});
}

void ChromiumStandIn::message_posted(const std::string& text, bool is_json) {
    m_relay.send({{"post", text}, {"json", is_json}});
}

// The bounds are the window's pixels; the page's CSS pixels are those over the DPI's scale.
void ChromiumStandIn::bounds_changed() {
    // No window, or a DPI of 0, counts as 96. Dividing by 96.0 keeps the fraction: 144 DPI gives a
    // scale of 1.5.
    UINT dpi = window() != nullptr ? GetDpiForWindow(window()) : 96;
    m_relay.send({{"viewport",
                   {{"width", bounds.right - bounds.left},
                    {"height", bounds.bottom - bounds.top},
                    {"scale", (dpi == 0 ? 96 : dpi) / 96.0}}}});
}

void ChromiumStandIn::controller_closed() { m_relay.send({{"close", true}}); }

void ChromiumStandIn::script_executed(const std::string& script,
                                      ICoreWebView2ExecuteScriptCompletedHandler* done) {
    // Ids start at 1, so an answer without an id, read as 0 in `handle`, matches no handler.
    int id = ++m_next_evaluation;
    // The map holds a reference to the handler until its answer comes. A script without a handler
    // is still run, and its answer is dropped.
    if (done != nullptr) m_evaluations[id] = done;
    m_relay.send({{"evaluate", script}, {"id", id}});
}

void ChromiumStandIn::handle(const json& event) {
    const std::string kind = event.value("event", "");
    if (kind == "request") return answer_request(event);
    if (kind == "popup") {
        bool handled = navigate(Navigation::NewWindow, event.value("url", ""));
        m_relay.send({{"popup", event["id"]}, {"handled", handled}});
    } else if (kind == "content_loading") {
        new_document();
    } else if (kind == "completed") {
        navigation_completed(event.value("ok", true));
    } else if (kind == "message") {
        std::string source = event.value("source", "");
        std::string text = event.value("json", "null");
        // Parsed without exceptions: malformed text gives a discarded value, which is not a string
        // and so is passed on as JSON text. The JSON "hi" in quotes is posted as the bare string
        // hi.
        auto parsed = json::parse(text, nullptr, false);
        if (parsed.is_string())
            post_message(source, parsed.get<std::string>());
        else
            post_json_message(source, text);
    } else if (kind == "evaluated") {
        auto found = m_evaluations.find(event.value("id", 0));
        if (found == m_evaluations.end()) return;
        // The copy keeps the handler alive once its entry is erased. Erasing before Invoke means a
        // callback that runs another script finds the map already settled.
        auto handler = found->second;
        m_evaluations.erase(found);
        handler->Invoke(S_OK, platform::widen(event.value("json", "null")).c_str());
    } else if (kind == "crashed") {
        fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    }
}

// A request the page made, held in Chromium: a navigation first asks NavigationStarting (or
// FrameNavigationStarting); a request the window's filter covers is answered with exactly the
// response the window made; any other goes on to the network, as the runtime lets it.
void ChromiumStandIn::answer_request(const json& event) {
    const std::string url = event.value("url", "");
    const std::string navigation = event.value("navigation", "");
    json reply{{"reply", event["id"]}, {"action", "continue"}};
    // A true result from `navigate` is a refusal here and fails the request. An allowed navigation
    // falls through to the filter like any other request.
    if (!navigation.empty() &&
        navigate(navigation == "top" ? Navigation::TopFrame : Navigation::Frame, url)) {
        reply["action"] = "fail";
    } else if (filtered(url)) {
        Served served = request(url);
        // Status 0 means no response was made, so the action stays "continue".
        if (served.status != 0) {
            reply["action"] = "fulfil";
            reply["status"] = served.status;
            reply["reason"] = served.reason;
            reply["headers"] = header_pairs(served.headers);
            reply["body"] = base64(served.body);
        }
    }
    // Each path ends in this one reply, since Chromium holds the request until it comes.
    m_relay.send(reply);
}

}  // namespace quenlark::stand_in
