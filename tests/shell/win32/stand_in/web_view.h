/*
 * Declares the COM objects the window is handed. The environment makes a controller, the
 * controller holds the view, and the view holds its settings and a list of handlers for each event
 * it supports. The window fills those lists through the add_ methods and StandIn raises them
 * directly, which is why they are public. All four classes refer to one StandIn by plain
 * reference, so it has to outlive them. The STAND_IN_UNUSED lines cover the rest of each
 * interface, because a class with a COM method left undefined could not be created.
 */
#pragma once
// The stand-in's environment, controller, web view and settings.

#include <wrl/client.h>

#include <utility>
#include <vector>

#include "shell/win32/stand_in/com_object.h"
#include "shell/win32/stand_in/stand_in.h"

namespace quenlark::stand_in {

using Microsoft::WRL::ComPtr;

// The handlers subscribed to one event, each with its token.
template <class Handler>
class Handlers {
public:
    // Tokens start at 1 and count up within one list, so a zeroed token matches nothing, and
    // tokens from two lists can be equal: each has to go back to the list that gave it. The ComPtr
    // keeps the handler alive until remove or clear.
    HRESULT add(Handler* handler, EventRegistrationToken* token) {
        if (handler == nullptr || token == nullptr) return E_POINTER;
        token->value = ++m_last_token;
        m_entries.emplace_back(token->value, handler);
        return S_OK;
    }
    HRESULT remove(EventRegistrationToken token) {
        // An unknown or already removed token changes nothing and still reports success.
        std::erase_if(m_entries, [&](const auto& entry) { return entry.first == token.value; });
        return S_OK;
    }
    template <class Sender, class Args>
    void raise(Sender* sender, Args* args) {
        // The copy also holds a reference to each handler, so one that closes the controller,
        // which clears m_entries and may destroy the view, does not cut the loop short: the
        // handlers after it are still called.
        auto entries = m_entries;  // a handler may subscribe more
        // Called in order of subscription, on the raising thread; their results are ignored, so a
        // failing handler does not stop the next.
        for (auto& [token, handler] : entries) handler->Invoke(sender, args);
    }
    void clear() { m_entries.clear(); }

private:
    std::vector<std::pair<INT64, ComPtr<Handler>>> m_entries;
    INT64 m_last_token = 0;
};

// Holds no flags itself: they live in StandIn's settings map, where a test can read them by name
// after this object has gone.
class Settings final : public ComObject<ICoreWebView2Settings> {
public:
    explicit Settings(StandIn& world)
        : ComObject(world.journal, "Settings", {&IID_ICoreWebView2Settings}), m_world(world) {}

// For IsScriptEnabled this writes get_IsScriptEnabled and put_IsScriptEnabled over the map entry
// "IsScriptEnabled". Reading a flag that was not put yet answers FALSE and adds it to the map as
// false, since operator[] inserts. Values are stored as bool, so 2 put in reads back as TRUE,
// which is 1.
#define STAND_IN_FLAG(name)                                      \
    HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override { \
        record("get_" #name);                                    \
        *value = m_world.settings[#name] ? TRUE : FALSE;         \
        return S_OK;                                             \
    }                                                            \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override {  \
        record("put_" #name);                                    \
        m_world.settings[#name] = value != FALSE;                \
        return S_OK;                                             \
    }
    STAND_IN_FLAG(IsScriptEnabled)
    STAND_IN_FLAG(IsWebMessageEnabled)
    STAND_IN_FLAG(AreDefaultScriptDialogsEnabled)
    STAND_IN_FLAG(IsStatusBarEnabled)
    STAND_IN_FLAG(AreDevToolsEnabled)
    STAND_IN_FLAG(AreDefaultContextMenusEnabled)
    STAND_IN_FLAG(AreHostObjectsAllowed)
    STAND_IN_FLAG(IsZoomControlEnabled)
    STAND_IN_FLAG(IsBuiltInErrorPageEnabled)
#undef STAND_IN_FLAG

private:
    StandIn& m_world;
};

// Lives as long as the controller or the window holds a reference. StandIn reaches it by a bare
// pointer that the destructor clears.
class View final : public ComObject<ICoreWebView2> {
public:
    explicit View(StandIn& world);
    ~View() override;

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override;
    HRESULT STDMETHODCALLTYPE
    ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
        const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
        const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
    HRESULT STDMETHODCALLTYPE Reload() override;

// add_ContentLoading, for instance, may be refused by enter before content_loading.add hands out a
// token. The remove half has no such gate: it records the call and removes.
#define STAND_IN_EVENT(name, Handler, list)                                               \
    HRESULT STDMETHODCALLTYPE add_##name(Handler* handler, EventRegistrationToken* token) \
        override {                                                                        \
        if (HRESULT refused = enter("add_" #name); FAILED(refused)) return refused;       \
        return list.add(handler, token);                                                  \
    }                                                                                     \
    HRESULT STDMETHODCALLTYPE remove_##name(EventRegistrationToken token) override {      \
        record("remove_" #name);                                                          \
        return list.remove(token);                                                        \
    }
    // This event and the frame one share a handler type but not a list, so a handler added to both
    // gets two separate tokens.
    STAND_IN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                   navigation_starting)
    STAND_IN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                   frame_navigation_starting)
    STAND_IN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler, content_loading)
    STAND_IN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler,
                   navigation_completed)
    STAND_IN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler,
                   message_received)
    STAND_IN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler,
                   new_window_requested)
    STAND_IN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler,
                   resource_requested)
    STAND_IN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, process_failed)
#undef STAND_IN_EVENT

    STAND_IN_UNUSED(get_Source, LPWSTR*)
    STAND_IN_UNUSED(NavigateToString, LPCWSTR)
    STAND_IN_UNUSED(add_SourceChanged, ICoreWebView2SourceChangedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_SourceChanged, EventRegistrationToken)
    STAND_IN_UNUSED(add_HistoryChanged, ICoreWebView2HistoryChangedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_HistoryChanged, EventRegistrationToken)
    STAND_IN_UNUSED(add_FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_FrameNavigationCompleted, EventRegistrationToken)
    STAND_IN_UNUSED(add_ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_ScriptDialogOpening, EventRegistrationToken)
    STAND_IN_UNUSED(add_PermissionRequested, ICoreWebView2PermissionRequestedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_PermissionRequested, EventRegistrationToken)
    STAND_IN_UNUSED(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
    STAND_IN_UNUSED(CapturePreview, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                    ICoreWebView2CapturePreviewCompletedHandler*)
    STAND_IN_UNUSED(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR,
                    ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*)
    STAND_IN_UNUSED(get_BrowserProcessId, UINT32*)
    STAND_IN_UNUSED(get_CanGoBack, BOOL*)
    STAND_IN_UNUSED(get_CanGoForward, BOOL*)
    STAND_IN_UNUSED(GoBack)
    STAND_IN_UNUSED(GoForward)
    STAND_IN_UNUSED(GetDevToolsProtocolEventReceiver, LPCWSTR,
                    ICoreWebView2DevToolsProtocolEventReceiver**)
    STAND_IN_UNUSED(Stop)
    STAND_IN_UNUSED(add_DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_DocumentTitleChanged, EventRegistrationToken)
    STAND_IN_UNUSED(get_DocumentTitle, LPWSTR*)
    STAND_IN_UNUSED(AddHostObjectToScript, LPCWSTR, VARIANT*)
    STAND_IN_UNUSED(RemoveHostObjectFromScript, LPCWSTR)
    STAND_IN_UNUSED(add_ContainsFullScreenElementChanged,
                    ICoreWebView2ContainsFullScreenElementChangedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
    STAND_IN_UNUSED(get_ContainsFullScreenElement, BOOL*)
    STAND_IN_UNUSED(add_WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_WindowCloseRequested, EventRegistrationToken)

    // The runtime lets go of every handler when its controller closes.
    void drop_handlers();

    // Raised by load and by navigate; in load a cancel means no document, no requests and no
    // completed event.
    Handlers<ICoreWebView2NavigationStartingEventHandler> navigation_starting;
    // Raised by navigate alone, for Navigation::Frame; load does not touch it.
    Handlers<ICoreWebView2NavigationStartingEventHandler> frame_navigation_starting;
    Handlers<ICoreWebView2ContentLoadingEventHandler> content_loading;
    // In load, raised after the page and its assets have been requested, with success only for a
    // page status of 200.
    Handlers<ICoreWebView2NavigationCompletedEventHandler> navigation_completed;
    // Carries string and JSON messages alike; the arguments are built with a text for the first
    // and without one for the second.
    Handlers<ICoreWebView2WebMessageReceivedEventHandler> message_received;
    // Its handled flag becomes navigate's answer.
    Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested;
    // Raised only for URIs that pass a filter. A handler has to set its response before it
    // returns.
    Handlers<ICoreWebView2WebResourceRequestedEventHandler> resource_requested;
    Handlers<ICoreWebView2ProcessFailedEventHandler> process_failed;

private:
    StandIn& m_world;
    ComPtr<Settings> m_settings;
    int m_scripts = 0;
};

// Implements the second version of the interface, which adds the background colour, and names both
// interface ids to its base. It still answers after Close, except that get_CoreWebView2 then
// fails.
class Controller final : public ComObject<ICoreWebView2Controller2> {
public:
    // Takes its own reference to view; the caller still has to release the one it got from new.
    Controller(StandIn& world, HWND parent, View* view);

    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override;
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override;
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override;
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* colour) override;
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) override;

    STAND_IN_UNUSED(get_ZoomFactor, double*)
    STAND_IN_UNUSED(put_ZoomFactor, double)
    STAND_IN_UNUSED(add_ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_ZoomFactorChanged, EventRegistrationToken)
    STAND_IN_UNUSED(SetBoundsAndZoomFactor, RECT, double)
    STAND_IN_UNUSED(add_MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_MoveFocusRequested, EventRegistrationToken)
    STAND_IN_UNUSED(add_GotFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    STAND_IN_UNUSED(remove_GotFocus, EventRegistrationToken)
    STAND_IN_UNUSED(add_LostFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    STAND_IN_UNUSED(remove_LostFocus, EventRegistrationToken)
    STAND_IN_UNUSED(add_AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler*,
                    EventRegistrationToken*)
    STAND_IN_UNUSED(remove_AcceleratorKeyPressed, EventRegistrationToken)
    STAND_IN_UNUSED(put_ParentWindow, HWND)

private:
    StandIn& m_world;
    HWND m_parent;
    ComPtr<View> m_view;
};

// Needed beyond the controller's creation: during a load, CreateWebResourceResponse builds what a
// resource handler answers with.
class Environment final : public ComObject<ICoreWebView2Environment> {
public:
    explicit Environment(StandIn& world)
        : ComObject(world.journal, "Environment", {&IID_ICoreWebView2Environment}),
          m_world(world) {}

    // Fails at once with E_POINTER without a handler; otherwise the controller arrives by a queued
    // job.
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override;
    // StandIn::request reads the content back from its start after the handlers have returned,
    // wherever the stream was left.
    HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                              ICoreWebView2WebResourceResponse** response) override;
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;
    STAND_IN_UNUSED(add_NewBrowserVersionAvailable,
                    ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*)
    STAND_IN_UNUSED(remove_NewBrowserVersionAvailable, EventRegistrationToken)

private:
    StandIn& m_world;
};

}  // namespace quenlark::stand_in
