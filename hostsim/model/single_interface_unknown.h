// IUnknown for the stand-in's objects that answer one interface besides it:
// the class factory and the error object. The creator holds the first
// reference; the count is safe to change from any thread.
#pragma once

#include "platform/com.h"

#include <atomic>

template <class I, const IID& kIid>
class CSingleInterfaceUnknown : public I {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = riid == IID_IUnknown || riid == kIid ? static_cast<I*>(this) : nullptr;
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~CSingleInterfaceUnknown() = default;

private:
    std::atomic<ULONG> m_references{1};
};
