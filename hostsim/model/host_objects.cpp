/*
 * Implements the getters and the one setter of the host objects. Each method hands its work to the
 * base's Serve, ServeValue or ServeCall, so tracing, fault counting and error objects are handled
 * before the body reads the active catalog under the state's lock. Objects name their set or item
 * by its position in the catalog's vectors. A getter that returns an object builds a new handle
 * under that lock, and the handle's constructor counts the client reference. Collections are
 * 1-based: Item(1) maps to index 0 of the listed set positions or of a set's item positions.
 */
#include "model/host_objects.h"

using namespace HostOperation;

void* CHostApplicationObject::OtherInterfaceLocked(REFIID riid)
{
    // Runs with the state's lock held. Returning null here makes the base's QueryInterface answer
    // E_NOINTERFACE for IRunnableObject.
    return riid == IID_IRunnableObject && m_state->RunnableLocked() ? static_cast<IRunnableObject*>(this) : nullptr;
}

HRESULT CHostApplicationObject::GetRunningClass(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = CLSID_LumoraApplication;
    return S_OK;
}

#ifdef _WIN32
HRESULT CHostApplicationObject::Run(LPBINDCTX)
#else
HRESULT CHostApplicationObject::Run(void*)
#endif
{
    const CHostCodeScope hostCode;
    std::lock_guard<std::mutex> lock(m_state->Mutex());
    // The catalog's switch traces Run as an operation, so a client in another
    // process can be seen to run the host; a unit test's host only counts it.
    try {
        const CFaultAction fault = m_state->ApplicationLocked().m_runnable
                                       ? m_state->BeginCallLocked(TraceLabelIfTraced(), kApplicationRun, std::nullopt)
                                       : CountPlumbingLocked(kApplicationRun, nullptr);
        // Only a Fail action changes the result. ReturnNull still gives S_OK, and unlike ServeCall
        // no error object is set on failure.
        return fault.m_kind == CFaultAction::Kind::Fail ? fault.m_hresult : S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CHostApplicationObject::get_Name(BSTR* name)
{
    // With no catalog active, ApplicationLocked gives the default application record. A null text
    // in it becomes a null BSTR with S_OK.
    return Serve(kApplicationName, name, [&](BSTR& out) { return CopyHostText(m_state->ApplicationLocked().m_name, out); });
}

HRESULT CHostApplicationObject::get_Version(BSTR* version)
{
    return Serve(kApplicationVersion, version,
                 [&](BSTR& out) { return CopyHostText(m_state->ApplicationLocked().m_version, out); });
}

HRESULT CHostApplicationObject::get_Path(BSTR* path)
{
    return Serve(kApplicationPath, path, [&](BSTR& out) { return CopyHostText(m_state->ApplicationLocked().m_path, out); });
}

HRESULT CHostApplicationObject::get_ActiveCatalog(IHostCatalog** catalog)
{
    // No catalog active: success with nothing.
    return ServeValue(kApplicationActiveCatalog, catalog, [&]() -> IHostCatalog* {
        // The new object is built under the lock its constructor needs. If new throws bad_alloc,
        // ServeCall catches it and returns E_OUTOFMEMORY with an error object.
        return m_state->CatalogLocked() ? new CHostCatalogObject(m_state) : nullptr;
    });
}

HRESULT CHostCatalogObject::get_Index(LONG* index)
{
    // Catalog() dereferences the active catalog without a check; a catalog object is only made by
    // get_ActiveCatalog when one exists.
    return ServeValue(kCatalogIndex, index, [&] { return Catalog().m_catalog.m_index; });
}

HRESULT CHostCatalogObject::get_Name(BSTR* name)
{
    return Serve(kCatalogName, name, [&](BSTR& out) { return CopyHostText(Catalog().m_catalog.m_name, out); });
}

HRESULT CHostCatalogObject::get_Path(BSTR* path)
{
    return Serve(kCatalogPath, path, [&](BSTR& out) { return CopyHostText(Catalog().m_catalog.m_path, out); });
}

HRESULT CHostCatalogObject::get_MediaSets(IHostMediaSets** sets)
{
    // Every call makes a separate sets object, each counting its own client reference.
    return ServeValue(kCatalogMediaSets, sets, [&] { return new CHostMediaSetsObject(m_state); });
}

HRESULT CHostMediaSetsObject::get_Count(LONG* count)
{
    return ServeValue(kSetsCount, count, [&] {
        // A host under test may change the catalog, or the count, mid-walk.
        const std::optional<LONG> hooked = m_state->CountHookedLocked() ? m_state->CountHookLocked("sets") : std::nullopt;
        // When the hook gives nothing, the count is the number of listed (not hidden) sets, which
        // may be fewer than m_sets holds.
        return hooked ? *hooked : static_cast<LONG>(Catalog().m_listedSets.size());
    });
}

HRESULT CHostMediaSetsObject::get_Item(LONG position, IHostMediaSet** set)
{
    return Serve(
        kSetsItem, set,
        [&](IHostMediaSet*& out) {
            const std::vector<std::size_t>& listed = Catalog().m_listedSets;
            // With three listed sets, position 3 reads listed[2], while 0 or 4 give E_INVALIDARG,
            // which ServeCall turns into an error object.
            if (position < 1 || static_cast<std::size_t>(position) > listed.size()) return E_INVALIDARG;
            // The new object gets the set's catalog position, not its list position, so its
            // Record() indexes m_sets directly.
            out = new CHostMediaSetObject(m_state, listed[static_cast<std::size_t>(position) - 1]);
            return S_OK;
        },
        position);
}

std::string CHostMediaSetObject::LabelOf(const CHostState& state, std::size_t set)
{
    // Called with the lock held; the label names the set by its m_id, not by its position.
    return "set:" + state.CatalogLocked()->m_sets[set].m_id;
}

HRESULT CHostMediaSetObject::get_Name(BSTR* name)
{
    return Serve(kSetName, name, [&](BSTR& out) { return CopyHostText(Record().m_name, out); });
}

HRESULT CHostMediaSetObject::get_Index(LONG* index)
{
    return ServeValue(kSetIndex, index, [&] { return Record().m_index; });
}

HRESULT CHostMediaSetObject::get_IsSkipped(VARIANT_BOOL* skipped)
{
    return ServeValue(kSetIsSkipped, skipped, [&] { return Record().m_skipped; });
}

HRESULT CHostMediaSetObject::get_Level(LONG* level)
{
    return ServeValue(kSetLevel, level, [&] { return Record().m_level; });
}

HRESULT CHostMediaSetObject::get_Parent(IHostMediaSet** parent)
{
    // A hidden parent is still returned: hiding only leaves a set out of the list.
    return ServeValue(kSetParent, parent, [&]() -> IHostMediaSet* {
        // A set without m_parent gets null with S_OK.
        return Record().m_parent ? new CHostMediaSetObject(m_state, *Record().m_parent) : nullptr;
    });
}

HRESULT CHostMediaSetObject::get_MediaItems(IHostMediaItems** items)
{
    return ServeValue(kSetMediaItems, items, [&]() -> IHostMediaItems* {
        // The items object keeps the set's own catalog position. A set without an item list gives
        // null with S_OK.
        return Record().m_hasItemList ? new CHostMediaItemsObject(m_state, m_position) : nullptr;
    });
}

std::string CHostMediaItemsObject::LabelOf(const CHostState& state, std::size_t set)
{
    return "items:" + state.CatalogLocked()->m_sets[set].m_id;
}

HRESULT CHostMediaItemsObject::get_Count(LONG* count)
{
    return ServeValue(kItemsCount, count, [&] {
        // The hook is keyed by the label "items:<id>", so each set's Count calls are counted apart
        // from those of other sets and from "sets".
        const std::optional<LONG> hooked = m_state->CountHookedLocked() ? m_state->CountHookLocked(TraceLabel()) : std::nullopt;
        return hooked ? *hooked : static_cast<LONG>(Catalog().m_sets[m_position].m_items.size());
    });
}

HRESULT CHostMediaItemsObject::get_Item(LONG position, IHostMediaItem** item)
{
    return Serve(
        kItemsItem, item,
        [&](IHostMediaItem*& out) {
            const std::vector<std::size_t>& items = Catalog().m_sets[m_position].m_items;
            if (position < 1 || static_cast<std::size_t>(position) > items.size()) return E_INVALIDARG;
            // Converts the 1-based position to the item's catalog position through the set's
            // m_items.
            out = new CHostMediaItemObject(m_state, items[static_cast<std::size_t>(position) - 1]);
            return S_OK;
        },
        position);
}

std::string CHostMediaItemObject::LabelOf(const CHostState& state, std::size_t item)
{
    return "item:" + state.CatalogLocked()->m_items[item].m_label;
}

HRESULT CHostMediaItemObject::get_Annotations(IHostAnnotations** annotations)
{
    // The annotations object names the same item position as this item.
    return ServeValue(kItemAnnotations, annotations, [&] { return new CHostAnnotationsObject(m_state, m_position); });
}

std::string CHostAnnotationsObject::LabelOf(const CHostState& state, std::size_t item)
{
    return "annotations:" + state.CatalogLocked()->m_items[item].m_label;
}

HRESULT CHostAnnotationsObject::get_Keywords(BSTR* keywords)
{
    return Serve(kKeywordsGet, keywords,
                 [&](BSTR& out) { return CopyHostText(Catalog().m_items[m_position].m_keywords, out); });
}

HRESULT CHostAnnotationsObject::put_Keywords(BSTR keywords)
{
    // The fault action is ignored: a Fail fault returns before this body runs, while a ReturnNull
    // fault still lets the write happen.
    return ServeCall(kKeywordsPut, std::nullopt, [&](const CFaultAction&) {
        // The whole BSTR, by its length: embedded NULs are part of the list.
        const WideString text = keywords ? WideString(keywords, SysStringLen(keywords)) : WideString();
        // Marking the catalog changed is all; it is saved when the
        // clients let go of the host, or when the host ends.
        if (m_state->SetKeywordsLocked(m_position, text) == KeywordChange::NotStorable) return E_INVALIDARG;
        // Only a stored change reaches the ledger.
        if (CHostLedger* ledger = m_state->LedgerLocked()) ledger->RecordWrite(m_position, text);
        return S_OK;
    });
}
