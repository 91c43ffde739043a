/*
 * Holds the process-wide dispatch hook in an atomic pointer that starts at a built-in hook
 * answering E_NOTIMPL to all four calls; setting null restores that hook, so HostDispatchHook
 * always has an object to return.
 */
#include "model/dispatch_hook.h"

#include <atomic>

namespace {

class CNoDispatch final : public CHostDispatchHook {
public:
    HRESULT GetTypeInfoCount(REFIID, UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(REFIID, UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(IDispatch*, REFIID, DISPID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// A namespace-scope object, so the fallback lives as long as the process's statics.
CNoDispatch g_noDispatch;
std::atomic<CHostDispatchHook*> g_hook{&g_noDispatch};

}  // namespace

void SetHostDispatchHook(CHostDispatchHook* hook) noexcept { g_hook.store(hook ? hook : &g_noDispatch); }

CHostDispatchHook& HostDispatchHook() noexcept { return *g_hook.load(); }
