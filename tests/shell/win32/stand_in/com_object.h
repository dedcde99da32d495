#pragma once
// The stand-in's COM objects: each answers its own interfaces only, keeps its own reference
// count, and records every call it receives (with the calling thread) in the stand-in's
// journal.

#include <windows.h>
// WebView2.h needs the COM and window types above.
#include <WebView2.h>

#include <initializer_list>
#include <vector>

#include "shell/win32/stand_in/journal.h"

namespace quenlark::stand_in {

template <class Interface>
class ComObject : public Interface {
public:
    ComObject(Journal& journal, const char* kind, std::initializer_list<const IID*> interfaces)
        : m_journal(journal), m_kind(kind), m_interfaces(interfaces) {
        m_journal.object_made(m_kind);
    }
    virtual ~ComObject() { m_journal.object_gone(m_kind); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        record("QueryInterface");
        *object = nullptr;
        if (iid != IID_IUnknown && !answers(iid)) return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        record("AddRef");
        return ++m_references;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        record("Release");
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    void record(const char* method) const { m_journal.call(m_kind, method); }
    // Recorded; the error the test wants this call to fail with, else S_OK.
    HRESULT enter(const char* method) const {
        record(method);
        return m_journal.refusal(m_kind, method);
    }
    Journal& journal() const { return m_journal; }

private:
    bool answers(REFIID iid) const {
        for (const IID* known : m_interfaces)
            if (*known == iid) return true;
        return false;
    }

    Journal& m_journal;
    const char* m_kind;
    std::vector<const IID*> m_interfaces;
    ULONG m_references = 1;
};

// An object handed out with a reference of the caller's own, as a getter hands it out.
template <class Interface>
HRESULT hand_out(Interface* object, Interface** out) {
    *out = object;
    if (object != nullptr) object->AddRef();
    return S_OK;
}

}  // namespace quenlark::stand_in

// A method the window has no business calling: recorded, and refused as the runtime refuses
// what it does not implement.
#define STAND_IN_UNUSED(method, ...)                         \
    HRESULT STDMETHODCALLTYPE method(__VA_ARGS__) override { \
        record(#method);                                     \
        return E_NOTIMPL;                                    \
    }
