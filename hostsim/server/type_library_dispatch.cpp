/*
 * Answers the host objects' IDispatch calls from this exe's own type library. Install loads the
 * library and only then sets this object as the host dispatch hook; the destructor clears the
 * hook. GetIDsOfNames and Invoke both go through VtableInfo, which turns a dispatch description
 * into its vtable half. GetTypeInfo hands back the library's entry for the interface unchanged.
 */
#include "type_library_dispatch.h"

#include "exe_type_library.h"

#include <utility>

// The hook is cleared whether or not Install ever succeeded.
CTypeLibraryDispatch::~CTypeLibraryDispatch() { SetHostDispatchHook(nullptr); }

HRESULT CTypeLibraryDispatch::Install()
{
    const HRESULT hr = LoadExeTypeLibrary(m_library);
    // A failed load leaves the hook untouched and returns the load's own failure.
    if (SUCCEEDED(hr)) SetHostDispatchHook(this);
    return hr;
}

HRESULT CTypeLibraryDispatch::VtableInfo(REFIID iid, CCountedRef<ITypeInfo>& info)
{
    if (!m_library) return E_UNEXPECTED;
    CCountedRef<ITypeInfo> described;
    HRESULT hr = m_library.Get()->GetTypeInfoOfGuid(iid, described.Put());
    if (FAILED(hr)) return hr;
    if (!described) return E_UNEXPECTED;
    TYPEATTR* attributes = nullptr;
    hr = described.Get()->GetTypeAttr(&attributes);
    if (FAILED(hr)) return hr;
    const bool dispatchHalf = attributes->typekind == TKIND_DISPATCH;
    // The attributes are released before branching, so neither path keeps them.
    described.Get()->ReleaseTypeAttr(attributes);
    if (!dispatchHalf) {
        info = std::move(described);
        return S_OK;
    }
    HREFTYPE vtable = 0;
    // For a dual interface's dispatch description, index -1 names its vtable interface; a
    // dispinterface without one fails here, and that failure is returned.
    hr = described.Get()->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable);
    if (SUCCEEDED(hr)) hr = described.Get()->GetRefTypeInfo(vtable, info.Put());
    // Success with a null result becomes E_UNEXPECTED, so callers may dereference `info` whenever
    // this succeeds.
    return SUCCEEDED(hr) && !info ? E_UNEXPECTED : hr;
}

HRESULT CTypeLibraryDispatch::GetTypeInfoCount(REFIID, UINT* count)
{
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT CTypeLibraryDispatch::GetTypeInfo(REFIID iid, UINT index, LCID, ITypeInfo** info)
{
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    if (!m_library) return E_UNEXPECTED;
    // Clients expect the dispatch view of a dual interface here.
    return m_library.Get()->GetTypeInfoOfGuid(iid, info);
}

HRESULT CTypeLibraryDispatch::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    CCountedRef<ITypeInfo> info;
    const HRESULT hr = VtableInfo(iid, info);
    return FAILED(hr) ? hr : info.Get()->GetIDsOfNames(names, count, ids);
}

HRESULT CTypeLibraryDispatch::Invoke(IDispatch* self, REFIID iid, DISPID id, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    CCountedRef<ITypeInfo> info;
    const HRESULT hr = VtableInfo(iid, info);
    return FAILED(hr) ? hr : info.Get()->Invoke(self, id, flags, params, result, exception, argError);
}
