/*
 * Answers the window's calls on the environment, controller and view handed to it. A call is
 * typically noted in the shared StandIn first and then passed to one of its virtual hooks, so a
 * derived StandIn can act on it. Answers that go to a completion handler are queued and arrive
 * after the call has returned. A controller holds the view and the view its settings, while
 * StandIn keeps only a bare pointer to the view. Methods that start with enter can be turned away
 * with an error before they change anything.
 */
#include "shell/win32/stand_in/web_view.h"

#include <nlohmann/json.hpp>

#include "platform/win32/wide_text.h"
#include "shell/win32/com_adopt.h"
#include "shell/win32/stand_in/event_args.h"
#include "shell/win32/stand_in/task_text.h"

namespace quenlark::stand_in {

using platform::narrow;
using shell::adopt;

View::View(StandIn& world)
    : ComObject(world.journal, "View", {&IID_ICoreWebView2}),
      m_world(world),
      m_settings(new Settings(world)) {
    m_settings->Release();  // the ComPtr holds the one reference
}

// Runs when the last reference goes, which can be well after Close if the window kept its own.
View::~View() { m_world.view_gone(); }

HRESULT View::get_Settings(ICoreWebView2Settings** settings) {
    record("get_Settings");
    return hand_out<ICoreWebView2Settings>(m_settings.Get(), settings);
}

HRESULT View::Navigate(LPCWSTR uri) {
    if (HRESULT refused = enter("Navigate"); FAILED(refused)) return refused;
    // Noted before the hook runs, as reload later takes the last entry for the page to load again.
    m_world.navigated.push_back(narrow(uri));
    m_world.navigation_requested(narrow(uri));
    return S_OK;
}

// Done at once, reported later, as the runtime reports it.
HRESULT View::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) {
    if (HRESULT refused = enter("AddScriptToExecuteOnDocumentCreated"); FAILED(refused))
        return refused;
    m_world.injected.push_back(narrow(script));
    m_world.script_added(m_world.injected.back());
    std::wstring id = L"script-" + std::to_wstring(++m_scripts);
    if (done != nullptr) {
        ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> handler(done);
        m_world.later([handler, id] { handler->Invoke(S_OK, id.c_str()); });
    }
    return S_OK;
}

HRESULT View::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) {
    record("ExecuteScript");
    m_world.executed.push_back(narrow(script));
    m_world.script_executed(m_world.executed.back(), done);
    return S_OK;
}

HRESULT View::PostWebMessageAsString(LPCWSTR text) {
    record("PostWebMessageAsString");
    // Stamped with the current document number, so posted_to can tell messages sent before a
    // reload from those after.
    m_world.posted.push_back({m_world.document, narrow(text)});
    m_world.message_posted(m_world.posted.back().text, false);
    return S_OK;
}

// The runtime refuses text that is not JSON at once.
HRESULT View::PostWebMessageAsJson(LPCWSTR json) {
    record("PostWebMessageAsJson");
    std::string text = narrow(json);
    // accept checks without throwing. Refused text reaches neither posted nor the hook.
    if (!nlohmann::json::accept(text)) return E_INVALIDARG;
    m_world.posted.push_back({m_world.document, text});
    m_world.message_posted(text, true);
    return S_OK;
}

HRESULT View::AddWebResourceRequestedFilter(const LPCWSTR uri,
                                            const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) {
    if (HRESULT refused = enter("AddWebResourceRequestedFilter"); FAILED(refused)) return refused;
    // The resource context is ignored; filtered() goes by the URI alone.
    m_world.filters.push_back(narrow(uri));
    return S_OK;
}

HRESULT View::RemoveWebResourceRequestedFilter(const LPCWSTR uri,
                                               const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) {
    record("RemoveWebResourceRequestedFilter");
    // Takes out every equal entry, so one removal undoes repeated adds; an unknown URI is no
    // error.
    std::erase(m_world.filters, narrow(uri));
    return S_OK;
}

HRESULT View::OpenDevToolsWindow() {
    record("OpenDevToolsWindow");
    ++m_world.devtools_opened;
    return S_OK;
}

HRESULT View::Reload() {
    record("Reload");
    // Captures the world and not this, because the view may be gone by the time the job runs; load
    // then finds no view and returns.
    StandIn& world = m_world;
    m_world.later([&world] { world.reload(); });
    return S_OK;
}

// A new Handlers member has to be cleared here too, or its handlers live on as long as the view
// does.
void View::drop_handlers() {
    navigation_starting.clear();
    frame_navigation_starting.clear();
    content_loading.clear();
    navigation_completed.clear();
    message_received.clear();
    new_window_requested.clear();
    resource_requested.clear();
    process_failed.clear();
}

Controller::Controller(StandIn& world, HWND parent, View* view)
    : ComObject(world.journal, "Controller",
                {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2}),
      m_world(world),
      m_parent(parent),
      m_view(view) {}

HRESULT Controller::get_IsVisible(BOOL* visible) {
    record("get_IsVisible");
    *visible = m_world.visible ? TRUE : FALSE;
    return S_OK;
}

HRESULT Controller::put_IsVisible(BOOL visible) {
    record("put_IsVisible");
    m_world.visible = visible != FALSE;
    return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) {
    record("get_Bounds");
    *bounds = m_world.bounds;
    return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
    record("put_Bounds");
    m_world.bounds = bounds;
    m_world.bounds_history.push_back(bounds);
    m_world.bounds_changed();
    return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) {
    record("MoveFocus");
    ++m_world.focus_moves;
    return S_OK;
}

HRESULT Controller::get_ParentWindow(HWND* parent) {
    record("get_ParentWindow");
    *parent = m_parent;
    return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
    record("NotifyParentWindowPositionChanged");
    ++m_world.position_notes;
    return S_OK;
}

HRESULT Controller::Close() {
    record("Close");
    m_world.closed = true;
    // Dropped before the reference: the window may hold the view itself, and then Reset alone
    // would leave the handlers, and whatever they own, alive. A second Close finds m_view empty.
    if (m_view) m_view->drop_handlers();
    m_view.Reset();
    m_world.controller_closed();
    return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** view) {
    if (HRESULT refused = enter("get_CoreWebView2"); FAILED(refused)) return refused;
    if (!m_view) return E_UNEXPECTED;  // closed
    return hand_out<ICoreWebView2>(m_view.Get(), view);
}

HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* colour) {
    record("get_DefaultBackgroundColor");
    *colour = {255, 255, 255, 255};
    return S_OK;
}

HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR) {
    record("put_DefaultBackgroundColor");
    // The colour is not kept, so the getter goes on answering opaque white.
    m_world.background_set = true;
    return S_OK;
}

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) {
    record("CreateCoreWebView2Controller");
    if (done == nullptr) return E_POINTER;
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> handler(done);
    // As in Reload, the job must not depend on this object, which may be released first.
    StandIn& world = m_world;
    m_world.later([&world, parent, handler] {
        auto* view = new View(world);
        ComPtr<Controller> controller;
        adopt(controller, new Controller(world, parent, view));
        view->Release();  // the controller holds it
        // Told before the callback: if the window lets the controller go inside it, the view's
        // destructor clears the pointer, which must not be set again afterwards.
        world.controller_made(parent, controller.Get(), view);
        handler->Invoke(S_OK, controller.Get());
    });
    return S_OK;
}

// Null reason or headers become empty texts. The new object's first reference passes to the
// caller.
HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                               LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
    record("CreateWebResourceResponse");
    *response = new Response(m_world.journal, content, status, reason ? reason : L"",
                             headers ? headers : L"");
    return S_OK;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* version) {
    record("get_BrowserVersionString");
    return task_text(L"0.0.0.0 stand-in", version);
}

}  // namespace quenlark::stand_in
