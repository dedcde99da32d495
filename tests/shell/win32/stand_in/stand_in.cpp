/*
 * Plays the browser's part for the window: what the window asks for is noted in StandIn's public
 * fields, and answers arrive later as queued jobs, run by a message-only window on the thread that
 * built the object. A navigation goes through load, which raises the events in order and fetches
 * the page, then the files it names, from the window's own resource handler. The first load to
 * finish starts a timer whose ticks walk the scenario's steps. Raising an event first checks
 * m_view, which turns null once the view is destroyed.
 */
#include "shell/win32/stand_in/stand_in.h"

#include <nlohmann/json.hpp>
#include <regex>

#include "platform/win32/wide_text.h"
#include "shell/win32/com_adopt.h"
#include "shell/win32/stand_in/event_args.h"
#include "shell/win32/stand_in/web_view.h"

namespace quenlark::stand_in {

namespace {

using platform::narrow;
using platform::widen;
using shell::adopt;

constexpr UINT kRunJob = WM_APP + 7;
constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepMilliseconds = 5;
constexpr wchar_t kQueueClass[] = L"QuenlarkStandInQueue";

LRESULT CALLBACK queue_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* world = reinterpret_cast<StandIn*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (world != nullptr && message == kRunJob) {
        world->run_job();
        return 0;
    }
    if (world != nullptr && message == WM_TIMER) {
        world->tick();
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

// The window belongs to the calling thread, so its jobs and timer ticks wait until that thread
// pumps messages.
HWND make_queue_window(StandIn* world) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = queue_procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = kQueueClass;
    RegisterClassExW(&type);  // already registered by an earlier stand-in: fine
    HWND window = CreateWindowExW(0, kQueueClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(world));
    return window;
}

std::vector<std::uint8_t> read_all(IStream* stream) {
    std::vector<std::uint8_t> bytes;
    if (stream == nullptr) return bytes;
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    std::uint8_t block[4096];
    ULONG got = 0;
    // At the end of the stream Read still reports success, so a count of zero is what stops the
    // loop.
    while (SUCCEEDED(stream->Read(block, sizeof block, &got)) && got > 0)
        bytes.insert(bytes.end(), block, block + got);
    return bytes;
}

// "http://host/a/b.js" -> "http://host/a/".
std::string folder_of(const std::string& uri) { return uri.substr(0, uri.rfind('/') + 1); }

// For the example above, the "://" is at 4, so the search starts at 7 and finds the slash at 11,
// which leaves scheme and host. A text without a scheme or a path comes back whole.
std::string origin_of(const std::string& uri) {
    std::size_t host = uri.find("://");
    std::size_t path = host == std::string::npos ? std::string::npos : uri.find('/', host + 3);
    return path == std::string::npos ? uri : uri.substr(0, path);
}

// The same-origin files a document names: the page's src and href attributes, and a
// script's static and dynamic imports.
std::vector<std::string> named_files(const Served& document) {
    // Attributes, and the fonts the inline style sheet names with url(...).
    static const std::regex kHtml(
        R"re((?:src|href)\s*=\s*"([^"#?]+)"|url\(\s*["']?([^"')#?]+)["']?\s*\))re");
    // The build writes dynamic imports with template quotes.
    static const std::regex kScript(R"re((?:import\s*\(?|from)\s*["'`](\.{0,2}/[^"'`]+)["'`])re");
    std::string text(document.body.begin(), document.body.end());
    // Anything not served as javascript gets the HTML pattern, style sheets included. A request
    // without an answer has no headers and no body, so it names nothing.
    const std::regex& pattern =
        document.headers.find("javascript") != std::string::npos ? kScript : kHtml;
    std::vector<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        if (name.find("://") != std::string::npos || name.rfind("data:", 0) == 0) continue;
        // For a document in the folder /assets/, ./b.js becomes /assets/b.js, /c.css stays at the
        // origin's root, a bare d.png becomes /assets/d.png, and ../e.js is skipped.
        if (name.rfind("./", 0) == 0)
            name = folder_of(document.uri) + name.substr(2);
        else if (name[0] == '/')
            name = origin_of(document.uri) + name;
        else if (name.rfind("../", 0) != 0)
            name = folder_of(document.uri) + name;
        else
            continue;
        names.push_back(name);
    }
    return names;
}

}  // namespace

Step act(std::function<void()> action) {
    return {[] { return true; }, std::move(action)};
}
// The action does nothing but must be there: tick calls it, and an empty std::function would
// throw.
Step wait_until(std::function<bool()> condition) {
    return {std::move(condition), [] {}};
}

StandIn::StandIn() : m_queue(make_queue_window(this)) {}

// Must run on the constructing thread, since DestroyWindow refuses a window of another thread.
// Jobs still queued are dropped unrun.
StandIn::~StandIn() { DestroyWindow(m_queue); }

// A refusal set by refuse_environment is returned at once and done is not invoked; otherwise the
// call succeeds and done gets the environment from a queued job.
HRESULT StandIn::create_environment(
    LPCWSTR profile, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
    journal.call("Loader", "CreateCoreWebView2EnvironmentWithOptions");
    profile_folder = profile != nullptr ? profile : L"";
    if (FAILED(m_environment_error)) return m_environment_error;
    ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler(done);
    later([this, handler] {
        ComPtr<Environment> environment;
        adopt(environment, new Environment(*this));
        handler->Invoke(S_OK, environment.Get());
    });
    return S_OK;
}

void StandIn::later(std::function<void()> job) {
    {
        std::lock_guard lock(m_jobs_mutex);
        m_jobs.push_back(std::move(job));
    }
    PostMessageW(m_queue, kRunJob, 0, 0);
}

void StandIn::run_job() {
    std::function<void()> job;
    {
        std::lock_guard lock(m_jobs_mutex);
        if (m_jobs.empty()) return;
        // Taken out under the lock but run outside it: a job may call later(), which locks the
        // same non-recursive mutex.
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
    job();
}

void StandIn::script_executed(const std::string&,
                              ICoreWebView2ExecuteScriptCompletedHandler* done) {
    if (done == nullptr) return;
    ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler(done);
    later([handler] { handler->Invoke(S_OK, L"null"); });
}

void StandIn::controller_made(HWND parent, Controller*, View* view) {
    m_parent = parent;
    m_view = view;
}

// Queued, so Navigate returns before the window sees the first event.
void StandIn::navigation_requested(std::string uri) {
    later([this, uri] { load(uri); });
}

bool StandIn::filtered(const std::string& uri) const {
    for (const std::string& filter : filters) {
        bool wildcard = !filter.empty() && filter.back() == '*';
        std::string_view stem(filter.data(), filter.size() - (wildcard ? 1 : 0));
        if (wildcard ? uri.rfind(stem, 0) == 0 : uri == stem) return true;
    }
    return false;
}

// The request is recorded whether answered or not. The status stays 0 also when the window was
// asked but set no response.
Served StandIn::request(const std::string& uri) {
    Served seen;
    seen.uri = uri;
    if (m_view == nullptr || !filtered(uri)) {
        served.push_back(seen);
        return seen;
    }
    ComPtr<ResourceRequestedArgs> args;
    adopt(args, new ResourceRequestedArgs(journal, widen(uri)));
    m_view->resource_requested.raise(static_cast<ICoreWebView2*>(m_view), args.Get());
    // Read as soon as the handlers have returned, so a response must be set within the event.
    if (Response* response = args->response()) {
        response->get_StatusCode(&seen.status);
        LPWSTR reason = nullptr;
        response->get_ReasonPhrase(&reason);
        seen.reason = narrow(reason);
        CoTaskMemFree(reason);
        seen.headers = narrow(response->headers());
        ComPtr<IStream> content;
        response->get_Content(&content);
        seen.body = read_all(content.Get());
    }
    served.push_back(seen);
    return seen;
}

// A top-level navigation: NavigationStarting, then (unless cancelled) a new document with
// the page and every file it names, then NavigationCompleted.
void StandIn::load(std::string uri) {
    if (m_view == nullptr) return;
    // A failure leaves m_loads at 0, so a further load fails the same way and the steps do not
    // start.
    if (m_fail_before_load && m_loads == 0) return fail_process(*m_fail_before_load);
    UINT64 id = ++m_navigation_id;
    ComPtr<NavigationStartingArgs> starting;
    adopt(starting, new NavigationStartingArgs(journal, widen(uri), id));
    m_view->navigation_starting.raise(static_cast<ICoreWebView2*>(m_view), starting.Get());
    if (starting->cancelled() || m_view == nullptr) return;
    new_document();
    Served page = request(uri);
    std::vector<std::string> pending = named_files(page);
    load_assets(std::move(pending));
    navigation_completed(page.status == 200);
    if (m_view != nullptr && ++m_loads == 1)
        SetTimer(m_queue, kStepTimer, kStepMilliseconds, nullptr);
}

void StandIn::navigation_completed(bool success) {
    if (m_view == nullptr) return;
    ComPtr<NavigationCompletedArgs> completed;
    adopt(completed, new NavigationCompletedArgs(journal, m_navigation_id, success));
    m_view->navigation_completed.raise(static_cast<ICoreWebView2*>(m_view), completed.Get());
}

void StandIn::load_assets(std::vector<std::string> pending) {
    // The list grows while it is walked, hence the index. Skipping names already met ends import
    // cycles: with a.js, b.js, then a.js again, the third is passed over.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) seen = seen || pending[j] == pending[i];
        if (seen) continue;
        Served file = request(pending[i]);
        for (std::string& more : named_files(file)) pending.push_back(std::move(more));
    }
}

void StandIn::tick() {
    while (m_next_step < m_steps.size() && m_steps[m_next_step].ready()) {
        // Advanced before the call, so that a nested tick, should the action pump messages, goes
        // on with the next step instead of repeating this one.
        auto action = m_steps[m_next_step++].act;
        action();
    }
    if (m_next_step == m_steps.size()) KillTimer(m_queue, kStepTimer);
}

void StandIn::post_message(std::string_view source, std::string_view text) {
    // A text of hi arrives in quotes as the JSON and bare as the string. dump throws on text that
    // is not valid UTF-8.
    raise_message(source, nlohmann::json(text).dump(), text);
}

void StandIn::post_json_message(std::string_view source, std::string_view json) {
    raise_message(source, json, std::nullopt);
}

void StandIn::raise_message(std::string_view source, std::string_view json,
                            std::optional<std::string_view> text) {
    if (m_view == nullptr) return;
    ComPtr<MessageArgs> args;
    std::optional<std::wstring> wide_text;
    if (text) wide_text = widen(*text);
    adopt(args, new MessageArgs(journal, widen(source), widen(json), std::move(wide_text)));
    m_view->message_received.raise(static_cast<ICoreWebView2*>(m_view), args.Get());
}

// Asks without loading anything: the event is raised at once and the window's verdict returned.
// After the view has gone the answer is false.
bool StandIn::navigate(Navigation kind, std::string_view uri) {
    if (m_view == nullptr) return false;
    auto* sender = static_cast<ICoreWebView2*>(m_view);
    if (kind == Navigation::NewWindow) {
        ComPtr<NewWindowArgs> args;
        adopt(args, new NewWindowArgs(journal, widen(uri)));
        m_view->new_window_requested.raise(sender, args.Get());
        return args->handled();
    }
    ComPtr<NavigationStartingArgs> args;
    adopt(args, new NavigationStartingArgs(journal, widen(uri), ++m_navigation_id));
    auto& handlers = kind == Navigation::TopFrame ? m_view->navigation_starting
                                                  : m_view->frame_navigation_starting;
    handlers.raise(sender, args.Get());
    return args->cancelled();
}

void StandIn::reload() {
    if (!navigated.empty()) load(navigated.back());
}

void StandIn::new_document() {
    if (m_view == nullptr) return;
    // Counted up before the event, so that what the window posts from its handler belongs to the
    // new document.
    ++document;
    ComPtr<ContentLoadingArgs> args;
    adopt(args, new ContentLoadingArgs(journal, m_navigation_id));
    m_view->content_loading.raise(static_cast<ICoreWebView2*>(m_view), args.Get());
}

void StandIn::fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    if (m_view == nullptr) return;
    ComPtr<ProcessFailedArgs> args;
    adopt(args, new ProcessFailedArgs(journal, kind));
    m_view->process_failed.raise(static_cast<ICoreWebView2*>(m_view), args.Get());
}

// Id 1, key ab and name x give 1:{"args":{},"bytes":false,"key":"ab","name":"x"}, the keys sorted
// by the library. args_json must be valid JSON, or parse throws.
std::string StandIn::call_text(std::int64_t id, std::string_view key, std::string_view name,
                               std::string_view args_json) const {
    nlohmann::json call{
        {"key", key}, {"name", name}, {"args", nlohmann::json::parse(args_json)}, {"bytes", false}};
    return std::to_string(id) + ":" + call.dump();
}

std::vector<Posted> StandIn::posted_to(long in_document) const {
    std::vector<Posted> found;
    for (const Posted& message : posted)
        if (message.document == in_document) found.push_back(message);
    return found;
}

}  // namespace quenlark::stand_in
