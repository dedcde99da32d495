#pragma once
// A stand-in for the WebView2 runtime's side of the SDK's interfaces, for running the
// Windows window without Chromium. It plays the page: loads it by asking the window for
// index.html and every asset the page names, and then runs the test's scenario, one step
// after another, on the window's thread. Everything it is asked is recorded for the test.
//
// It proves the window's side of the contract (what it calls, when, on which thread, with
// what; what it answers), never the runtime's: nothing of the page's script runs.

#include <windows.h>
// WebView2.h needs the COM and window types above.
#include <WebView2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/win32/stand_in/journal.h"

namespace quenlark::stand_in {

class View;
class Controller;

struct Served {
    std::string uri;
    int status = 0;  // 0: no resource filter matched, the window was not asked
    std::string reason;
    std::string headers;
    std::vector<std::uint8_t> body;
};

// A message the window posted to the page, and the document that was showing then.
struct Posted {
    long document = 0;
    std::string text;
};

// One step of the page's life after its first load: `act` runs once `ready` answers true.
struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};
Step act(std::function<void()> action);
Step wait_until(std::function<bool()> condition);

enum class Navigation { TopFrame, Frame, NewWindow };

class StandIn {
public:
    // On the thread that will run the window.
    StandIn();
    virtual ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // The window's environment factory.
    HRESULT create_environment(LPCWSTR profile_folder,
                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);
    // Makes the environment fail to start, as without a runtime.
    void refuse_environment(HRESULT error) { m_environment_error = error; }
    void after_load(std::vector<Step> steps) { m_steps = std::move(steps); }
    // The web view's process is lost when the page is first asked for.
    void fail_before_load(COREWEBVIEW2_PROCESS_FAILED_KIND kind) { m_fail_before_load = kind; }

    // The page's doings, for the steps.
    void post_message(std::string_view source, std::string_view text);
    // A message that is not a string: its JSON only, as postMessage({...}) sends it.
    void post_json_message(std::string_view source, std::string_view json);
    // True when the window refused (cancelled or handled) it.
    bool navigate(Navigation kind, std::string_view uri);
    // The user reloads (F5, Ctrl+R, the context menu): a new document unless refused.
    void reload();
    // A new document of the page, as after a reload the window did not refuse.
    void new_document();
    void fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
    // The page's call text with the key, as the injected bridge posts it.
    std::string call_text(std::int64_t id, std::string_view key, std::string_view name,
                          std::string_view args_json = "{}") const;

    HWND window() const { return m_parent; }
    bool loaded() const { return m_loads > 0; }
    std::vector<Posted> posted_to(long document) const;

    // What was seen, all on the window's thread except the journal.
    Journal journal;
    std::wstring profile_folder;
    std::vector<std::string> navigated;  // Navigate's URIs
    std::vector<std::string> injected;   // AddScriptToExecuteOnDocumentCreated's scripts
    std::vector<std::string> filters;    // AddWebResourceRequestedFilter's URIs
    std::vector<std::string> executed;   // ExecuteScript's scripts
    std::vector<Served> served;
    std::vector<Posted> posted;
    std::map<std::string, bool> settings;
    long document = 0;
    RECT bounds{};
    std::vector<RECT> bounds_history;
    bool visible = true;
    int focus_moves = 0;
    int position_notes = 0;
    bool closed = false;
    bool background_set = false;
    int devtools_opened = 0;

    // For the stand-in's objects. `later` may be called from any thread.
    void later(std::function<void()> job);
    void controller_made(HWND parent, Controller* controller, View* view);
    void view_gone() { m_view = nullptr; }
    void run_job();
    void tick();

    // What the window asked of the runtime, after it has been recorded above. This stand-in
    // plays the page itself; another may carry the calls out elsewhere.
    virtual void navigation_requested(std::string uri);
    virtual void script_added(const std::string&) {}
    virtual void message_posted(const std::string&, bool /*json*/) {}
    virtual void bounds_changed() {}
    virtual void controller_closed() {}
    virtual void script_executed(const std::string& script,
                                 ICoreWebView2ExecuteScriptCompletedHandler* done);

protected:
    // Asks the window for `uri` through its resource filter and event; recorded in `served`.
    Served request(const std::string& uri);
    bool filtered(const std::string& uri) const;
    void navigation_completed(bool success);
    View* view() const { return m_view; }

private:
    void load(std::string uri);
    void load_assets(std::vector<std::string> pending);
    void raise_message(std::string_view source, std::string_view json,
                       std::optional<std::string_view> text);

    HWND m_queue = nullptr;
    std::mutex m_jobs_mutex;
    std::deque<std::function<void()>> m_jobs;
    HRESULT m_environment_error = S_OK;
    std::optional<COREWEBVIEW2_PROCESS_FAILED_KIND> m_fail_before_load;
    HWND m_parent = nullptr;
    View* m_view = nullptr;  // not owned: the window holds it
    UINT64 m_navigation_id = 0;
    int m_loads = 0;
    std::vector<Step> m_steps;
    std::size_t m_next_step = 0;
};

}  // namespace quenlark::stand_in
