/*
 * Holds the data of one web view event per object and collects what the window's handler decides
 * about it. The getters and setters here record their call in the journal before doing their work.
 * A handler answers through put_Response, put_Cancel or put_Handled, and the code that raised the
 * event then reads the outcome through the plain accessors response(), cancelled() and handled(),
 * which leave no trace in the journal. Methods declared with STAND_IN_UNUSED are recorded and fail
 * with E_NOTIMPL.
 */
#pragma once
// The event argument objects the stand-in raises its events with, and the request and
// response of a resource request.

#include <wrl/client.h>

#include <optional>
#include <string>

#include "shell/win32/com_adopt.h"
#include "shell/win32/stand_in/com_object.h"
#include "shell/win32/stand_in/task_text.h"

namespace quenlark::stand_in {

using Microsoft::WRL::ComPtr;

// The request side of a resource event: only the URI varies, and it cannot be changed after
// construction.
class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
public:
    Request(Journal& journal, std::wstring uri)
        : ComObject(journal, "Request", {&IID_ICoreWebView2WebResourceRequest}),
          m_uri(std::move(uri)) {}

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        record("get_Uri");
        return task_text(m_uri, uri);
    }
    // GET is reported for each request, since no method is passed in.
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
        record("get_Method");
        return task_text(L"GET", method);
    }
    STAND_IN_UNUSED(put_Uri, LPCWSTR)
    STAND_IN_UNUSED(put_Method, LPCWSTR)
    STAND_IN_UNUSED(get_Content, IStream**)
    STAND_IN_UNUSED(put_Content, IStream*)
    STAND_IN_UNUSED(get_Headers, ICoreWebView2HttpRequestHeaders**)

private:
    std::wstring m_uri;
};

// What CreateWebResourceResponse made: the stream is kept as given, the headers as text.
class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
public:
    // m_content takes a reference of its own, so the caller still has to release the one it holds.
    // A null stream is allowed and stands for no body.
    Response(Journal& journal, IStream* content, int status, std::wstring reason,
             std::wstring headers)
        : ComObject(journal, "Response", {&IID_ICoreWebView2WebResourceResponse}),
          m_content(content),
          m_status(status),
          m_reason(std::move(reason)),
          m_headers(std::move(headers)) {}

    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
        record("get_Content");
        *content = m_content.Get();
        // The caller releases what it gets, so it needs a reference of its own; without this
        // AddRef its Release would use up the one m_content holds.
        if (*content != nullptr) (*content)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override {
        record("put_Content");
        // The assignment takes a reference to the new stream and releases the former one.
        m_content = content;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override {
        record("get_StatusCode");
        *status = m_status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override {
        record("put_StatusCode");
        m_status = status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override {
        record("get_ReasonPhrase");
        return task_text(m_reason, reason);
    }
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override {
        record("put_ReasonPhrase");
        // The text is copied, so the caller may free its own afterwards. It must not be null,
        // because a wstring cannot be assigned from a null pointer.
        m_reason = reason;
        return S_OK;
    }
    STAND_IN_UNUSED(get_Headers, ICoreWebView2HttpResponseHeaders**)

    const std::wstring& headers() const { return m_headers; }

private:
    ComPtr<IStream> m_content;
    int m_status;
    std::wstring m_reason;
    // Fixed at construction. get_Headers is refused, so headers() is the one way to read them.
    std::wstring m_headers;
};

// Carries a request to the window's handler and its response back. The response is optional: a
// handler that puts none leaves response() null.
class ResourceRequestedArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    ResourceRequestedArgs(Journal& journal, std::wstring uri)
        : ComObject(journal, "ResourceRequestedArgs",
                    {&IID_ICoreWebView2WebResourceRequestedEventArgs}) {
        // A new Request already counts one reference. Plain ComPtr assignment would add a second
        // that nothing releases, hence `adopt`.
        shell::adopt(m_request, new Request(journal, std::move(uri)));
    }

    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        record("get_Request");
        // The template argument is spelled out because m_request holds the concrete Request while
        // the out pointer is typed as the interface, so deduction would find two different types.
        return hand_out<ICoreWebView2WebResourceRequest>(m_request.Get(), request);
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
        record("get_Response");
        // Before a response is put, this gives null and still succeeds.
        return hand_out(m_response.Get(), response);
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        record("put_Response");
        // The last response put is the one that counts: an earlier one is released here, and null
        // clears it.
        m_response = response;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
        // Scripts, images and pages alike are reported as documents, so a handler cannot tell them
        // apart by context.
        record("get_ResourceContext");
        *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
        return S_OK;
    }
    STAND_IN_UNUSED(GetDeferral, ICoreWebView2Deferral**)

    // Only stand-in responses can be put here: the window's environment is the stand-in.
    Response* response() const { return static_cast<Response*>(m_response.Get()); }

private:
    ComPtr<Request> m_request;
    ComPtr<ICoreWebView2WebResourceResponse> m_response;
};

// The JSON and string forms are passed in separately and not checked against each other. For a
// posted string hi, the caller gives the JSON with its quotes and the text without them.
class MessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    // `text` is the message when the page posted a string, else none: only its JSON.
    MessageArgs(Journal& journal, std::wstring source, std::wstring json,
                std::optional<std::wstring> text)
        : ComObject(journal, "MessageArgs", {&IID_ICoreWebView2WebMessageReceivedEventArgs}),
          m_source(std::move(source)),
          m_json(std::move(json)),
          m_text(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
        record("get_Source");
        return task_text(m_source, source);
    }
    // As the runtime: a message that is not a string has no string form.
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
        record("TryGetWebMessageAsString");
        *text = nullptr;
        // The test is whether a string was given, not its length: an empty string succeeds, while
        // a number or an object fails with the out pointer left null.
        return m_text ? task_text(*m_text, text) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
        record("get_WebMessageAsJson");
        return task_text(m_json, json);
    }

private:
    std::wstring m_source;
    std::wstring m_json;
    std::optional<std::wstring> m_text;
};

// Asks the window whether a navigation may go ahead. It starts as allowed, so a handler that does
// nothing lets it through.
class NavigationStartingArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
public:
    // Events of one navigation share an id in WebView2, so the caller must pass the same one to
    // ContentLoadingArgs and NavigationCompletedArgs.
    NavigationStartingArgs(Journal& journal, std::wstring uri, UINT64 id)
        : ComObject(journal, "NavigationStartingArgs",
                    {&IID_ICoreWebView2NavigationStartingEventArgs}),
          m_uri(std::move(uri)),
          m_id(id) {}

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        record("get_Uri");
        return task_text(m_uri, uri);
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
        record("get_Cancel");
        *cancel = m_cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        record("put_Cancel");
        // Kept as given, and a later call overrides an earlier one. cancelled() compares with
        // FALSE, so any nonzero value cancels, 2 as well as TRUE.
        m_cancel = cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        record("get_NavigationId");
        *id = m_id;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override {
        record("get_IsUserInitiated");
        *user = FALSE;
        return S_OK;
    }
    // Fixed, like get_IsUserInitiated above: a handler that treats redirects or user clicks
    // differently takes its plain branch here.
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override {
        record("get_IsRedirected");
        *redirected = FALSE;
        return S_OK;
    }
    STAND_IN_UNUSED(get_RequestHeaders, ICoreWebView2HttpRequestHeaders**)

    bool cancelled() const { return m_cancel != FALSE; }

private:
    std::wstring m_uri;
    UINT64 m_id;
    BOOL m_cancel = FALSE;
};

// Tells the window that the page wants to open another one. put_NewWindow is refused, so a handler
// cannot supply a view for it and can only mark the request as handled.
class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    NewWindowArgs(Journal& journal, std::wstring uri)
        : ComObject(journal, "NewWindowArgs", {&IID_ICoreWebView2NewWindowRequestedEventArgs}),
          m_uri(std::move(uri)) {}

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        record("get_Uri");
        return task_text(m_uri, uri);
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        record("put_Handled");
        // Stays FALSE until a handler sets it, so handled() tells a popup the window took care of
        // from one it ignored.
        m_handled = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        record("get_Handled");
        *handled = m_handled;
        return S_OK;
    }
    // Unlike a navigation, a popup is reported as the user's own act.
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override {
        record("get_IsUserInitiated");
        *user = TRUE;
        return S_OK;
    }
    STAND_IN_UNUSED(put_NewWindow, ICoreWebView2*)
    STAND_IN_UNUSED(get_NewWindow, ICoreWebView2**)
    STAND_IN_UNUSED(GetDeferral, ICoreWebView2Deferral**)
    STAND_IN_UNUSED(get_WindowFeatures, ICoreWebView2WindowFeatures**)

    bool handled() const { return m_handled != FALSE; }

private:
    std::wstring m_uri;
    BOOL m_handled = FALSE;
};

// Marks the point where a navigation's new document begins to load; the id is all that differs
// between two of these.
class ContentLoadingArgs final : public ComObject<ICoreWebView2ContentLoadingEventArgs> {
public:
    ContentLoadingArgs(Journal& journal, UINT64 id)
        : ComObject(journal, "ContentLoadingArgs", {&IID_ICoreWebView2ContentLoadingEventArgs}),
          m_id(id) {}

    // Also FALSE for a load that later completes with a failure, so a handler learns of that only
    // from NavigationCompletedArgs.
    HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error) override {
        record("get_IsErrorPage");
        *error = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        record("get_NavigationId");
        *id = m_id;
        return S_OK;
    }

private:
    UINT64 m_id;
};

// Both the success flag and the error status come from m_success, so the two cannot contradict
// each other.
class NavigationCompletedArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
public:
    NavigationCompletedArgs(Journal& journal, UINT64 id, bool success)
        : ComObject(journal, "NavigationCompletedArgs",
                    {&IID_ICoreWebView2NavigationCompletedEventArgs}),
          m_id(id),
          m_success(success) {}

    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
        record("get_IsSuccess");
        *success = m_success ? TRUE : FALSE;
        return S_OK;
    }
    // A success reports UNKNOWN, as there is no error to name. Any failure reports
    // CONNECTION_ABORTED, whatever its cause, so the status says no more than get_IsSuccess.
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
        record("get_WebErrorStatus");
        *status = m_success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN
                            : COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        record("get_NavigationId");
        *id = m_id;
        return S_OK;
    }

private:
    UINT64 m_id;
    bool m_success;
};

// Reports which process failed and nothing else. Only the first version of the interface is
// listed, so a query for ICoreWebView2ProcessFailedEventArgs2, with its reason and exit code, gets
// E_NOINTERFACE.
class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
public:
    ProcessFailedArgs(Journal& journal, COREWEBVIEW2_PROCESS_FAILED_KIND kind)
        : ComObject(journal, "ProcessFailedArgs", {&IID_ICoreWebView2ProcessFailedEventArgs}),
          m_kind(kind) {}

    HRESULT STDMETHODCALLTYPE
    get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
        record("get_ProcessFailedKind");
        *kind = m_kind;
        return S_OK;
    }

private:
    // Passed through unchecked; a crashed page arrives as RENDER_PROCESS_EXITED.
    COREWEBVIEW2_PROCESS_FAILED_KIND m_kind;
};

}  // namespace quenlark::stand_in
