#pragma once
// A WebView2 completion or event handler from a function. The SDK's own helper for this
// needs a library MinGW lacks; a handler interface is IUnknown plus one Invoke.

#include <windows.h>
// (EventRegistrationToken, which the event sources take)
#include <eventtoken.h>

#include <atomic>
#include <functional>
#include <utility>

namespace quenlark::shell {

template <class Interface, class... Args>
class ComHandler final : public Interface {
public:
    ComHandler(const IID& iid, std::function<HRESULT(Args...)> function)
        : m_iid(iid), m_function(std::move(function)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid != m_iid && iid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return m_function(args...); }

private:
    const IID& m_iid;
    std::function<HRESULT(Args...)> m_function;
    std::atomic<ULONG> m_references{1};
};

// The handler with one reference, which the caller hands over to the SDK and releases.
template <class Interface, class... Args, class Function>
Interface* make_handler(const IID& iid, Function function) {
    return new ComHandler<Interface, Args...>(iid,
                                              std::function<HRESULT(Args...)>(std::move(function)));
}

// Handlers that last as long as the object whose event they follow: the registration token is
// dropped, as nothing unsubscribes, and the source keeps its own reference to the handler.
// The handler's argument types come from its interface's Invoke.
template <class Method>
struct InvokeArguments;
template <class Interface, class... Args>
struct InvokeArguments<HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> {
    template <class Function>
    static Interface* handler(const IID& iid, Function function) {
        return make_handler<Interface, Args...>(iid, std::move(function));
    }
};

template <class Source, class Interface, class Function>
HRESULT subscribe(Source* source,
                  HRESULT (STDMETHODCALLTYPE Source::*add)(Interface*, EventRegistrationToken*),
                  const IID& iid, Function function) {
    Interface* handler =
        InvokeArguments<decltype(&Interface::Invoke)>::handler(iid, std::move(function));
    EventRegistrationToken token;
    HRESULT added = (source->*add)(handler, &token);
    handler->Release();
    return added;
}

}  // namespace quenlark::shell
