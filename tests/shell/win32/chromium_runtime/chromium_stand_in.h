#pragma once
// The stand-in web view whose calls are carried out by a headless Chromium: Navigate, the
// injected scripts, the messages both ways, the bounds and DPI, and Close go to the relay;
// what the page does comes back as the runtime's events, raised on the window's thread, and
// every request and navigation the page makes waits in Chromium for the window's answer.

#include <wrl/client.h>

#include <map>
#include <string>

#include "shell/win32/chromium_runtime/relay_link.h"
#include "shell/win32/stand_in/stand_in.h"

namespace quenlark::stand_in {

class ChromiumStandIn final : public StandIn {
public:
    // On the window's thread. False when the relay does not answer on `port`.
    bool connect(int port);

    void navigation_requested(std::string uri) override;
    void script_added(const std::string& script) override;
    void message_posted(const std::string& text, bool json) override;
    void bounds_changed() override;
    void controller_closed() override;
    void script_executed(const std::string& script,
                         ICoreWebView2ExecuteScriptCompletedHandler* done) override;

private:
    void handle(const nlohmann::json& event);
    void answer_request(const nlohmann::json& event);

    RelayLink m_relay;
    int m_next_evaluation = 0;
    std::map<int, Microsoft::WRL::ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>> m_evaluations;
};

}  // namespace quenlark::stand_in
