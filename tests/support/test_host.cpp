/*
 * A fake host for tests. One shared CHostState holds the catalog content, the fault rules, the
 * trace and the ledger. The application, catalog and class factory objects handed out all use that
 * same state, so edits made here show in what the code under test reads. Sets and items are named
 * by string ids, which the maps here turn into positions in the content's vectors.
 */
#include "support/test_host.h"

#include "model/host_class_factory.h"
#include "model/host_objects.h"

#include <stdexcept>

// Every test host starts with one open catalog and fixed application and catalog records. Once
// CloseCatalog runs, Content() and everything built on it throw.
CTestHost::CTestHost() : m_state(std::make_shared<CHostState>(CHostState::CForTests()))
{
    CCatalogContent content;
    content.m_application.m_name = WideString(OLESTR("Lumora"));
    content.m_application.m_version = WideString(OLESTR("3.1"));
    content.m_application.m_path = WideString(OLESTR("C:\\Apps\\Lumora"));
    content.m_catalog.m_index = 1;
    content.m_catalog.m_name = WideString(OLESTR("Photos"));
    content.m_catalog.m_path = WideString(OLESTR("D:\\Archive\\Photos"));
    m_state->ActivateCatalog(std::move(content));
}

CTestHost::~CTestHost() = default;

CCatalogContent& CTestHost::Content()
{
    CCatalogContent* content = m_state->EditableCatalogLocked();
    if (!content) throw std::logic_error("the test host's catalog was closed");
    return *content;
}

CApplicationRecord& CTestHost::Application() { return Content().m_application; }

CCatalogRecord& CTestHost::Catalog() { return Content().m_catalog; }

CMediaSetRecord& CTestHost::AddSet(LONG index, const OptionalText& name, std::optional<LONG> parentIndex)
{
    CCatalogContent& content = Content();
    std::string id = std::to_string(index);
    // Set ids stay unique even when indexes repeat. Adding index 5 three times gives the ids "5",
    // "5b" and "5c". A parentIndex always names the unsuffixed id, here "5".
    for (char suffix = 'b'; m_setsById.count(id) != 0; ++suffix) id = std::to_string(index) + suffix;
    const std::size_t position = content.m_sets.size();
    CMediaSetRecord set;
    set.m_id = id;
    set.m_index = index;
    set.m_name = name;
    content.m_sets.push_back(std::move(set));
    m_setsById[id] = position;
    content.m_listedSets.push_back(position);
    // Children that named this id before it existed find their parent now.
    const auto waiting = m_waitingForParent.equal_range(id);
    // A child that named this id while it did not exist yet gets this set as its parent now.
    for (auto child = waiting.first; child != waiting.second; ++child) content.m_sets[child->second].m_parent = position;
    m_waitingForParent.erase(waiting.first, waiting.second);
    if (parentIndex) {
        SetParent(id, std::to_string(*parentIndex));
        // The level is set to 2 only when a parent index is given, whatever the parent's own
        // depth.
        content.m_sets[position].m_level = 2;
    }
    // The returned reference holds only until the next AddSet pushes onto m_sets and may
    // reallocate it.
    return content.m_sets[position];
}

std::size_t CTestHost::SetPosition(const std::string& id) const
{
    const auto found = m_setsById.find(id);
    if (found == m_setsById.end()) throw std::out_of_range("the test host has no set " + id);
    return found->second;
}

CMediaSetRecord& CTestHost::Set(const std::string& id) { return Content().m_sets[SetPosition(id)]; }

void CTestHost::SetParent(const std::string& id, const std::string& parentId)
{
    const std::size_t position = SetPosition(id);
    CMediaSetRecord& set = Content().m_sets[position];
    // A set waits for at most one parent id, so any earlier wait is dropped before the new link is
    // made. An empty parentId leaves the set with no parent.
    for (auto waiting = m_waitingForParent.begin(); waiting != m_waitingForParent.end();)
        waiting = waiting->second == position ? m_waitingForParent.erase(waiting) : std::next(waiting);
    set.m_parent.reset();
    if (parentId.empty()) return;
    const auto parent = m_setsById.find(parentId);
    // An unknown parent id is kept in m_waitingForParent until an AddSet with that id resolves it.
    if (parent == m_setsById.end()) m_waitingForParent.emplace(parentId, position);
    else set.m_parent = parent->second;
}

void CTestHost::SetHidden(const std::string& id, bool hidden)
{
    Set(id).m_hidden = hidden;
    RelistSets();
}

void CTestHost::RelistSets()
{
    CCatalogContent& content = Content();
    content.m_listedSets.clear();
    // The list is rebuilt in the order the sets were added, so any other order set before is lost.
    for (std::size_t position = 0; position < content.m_sets.size(); ++position)
        if (!content.m_sets[position].m_hidden) content.m_listedSets.push_back(position);
}

CMediaItemRecord& CTestHost::AddItem(const std::string& id, const OptionalText& keywords)
{
    CCatalogContent& content = Content();
    // Item ids must be unique, unlike set ids, which get a suffix instead.
    if (m_itemsById.count(id) != 0) throw std::logic_error("the test host already has an item " + id);
    m_itemsById[id] = content.m_items.size();
    content.m_items.push_back(CMediaItemRecord{id, keywords});
    // Like AddSet's, this reference holds only until the next AddItem.
    return content.m_items.back();
}

std::size_t CTestHost::ItemPosition(const std::string& id) const
{
    const auto found = m_itemsById.find(id);
    if (found == m_itemsById.end()) throw std::out_of_range("the test host has no item " + id);
    return found->second;
}

CMediaItemRecord& CTestHost::Item(const std::string& id) { return Content().m_items[ItemPosition(id)]; }

void CTestHost::SetItems(const std::string& setId, std::initializer_list<const char*> itemIds)
{
    std::vector<std::size_t> items;
    // Every id is looked up before the set is touched, so an unknown id throws out_of_range and
    // leaves the set's items as they were.
    for (const char* id : itemIds) items.push_back(ItemPosition(id));
    Set(setId).m_items = std::move(items);
}

void CTestHost::CloseCatalog() { m_state->CloseCatalogLocked(); }

void CTestHost::FailCall(const std::string& operation, HRESULT hr, int nth, const std::string& label)
{
    AddFault(operation, nth, label, [hr](CFaultRule& rule) { rule.m_hresult = hr; });
}

void CTestHost::NullResult(const std::string& operation, int nth, const std::string& label)
{
    AddFault(operation, nth, label, [](CFaultRule& rule) { rule.m_returnsNull = true; });
}

void CTestHost::AddFault(const std::string& operation, int nth, const std::string& label,
                         const std::function<void(CFaultRule&)>& outcome)
{
    CFaultRule rule;
    rule.m_operation = operation;
    rule.m_nth = static_cast<std::uint64_t>(nth);
    rule.m_label = label;
    outcome(rule);
    m_state->AddFaultLocked(rule);
}

void CTestHost::SetErrorInfo(HostErrorInfo mode) { m_state->SetErrorInfoLocked(mode); }

void CTestHost::SetRunnable(bool runnable) { m_state->SetRunnableLocked(runnable); }

void CTestHost::SetCountHook(CountHook hook)
{
    // The hook captures this, so it must not run after this CTestHost is gone, even though the
    // shared state may still be alive.
    m_state->SetCountHookLocked([this, hook = std::move(hook)](CCatalogContent&, const std::string& label, int number) {
        return hook(*this, label, number);
    });
}

std::vector<std::string> CTestHost::Calls() const { return m_state->TraceLinesLocked(); }

std::vector<std::string> CTestHost::Events() const { return Ledger().Events(); }

void CTestHost::ClearCalls()
{
    m_state->ClearTraceLocked();
    Ledger().ClearEvents();
}

std::vector<WideString> CTestHost::Writes(const std::string& itemId) const
{
    const std::size_t item = ItemPosition(itemId);
    std::vector<WideString> writes;
    // This keeps only this item's writes from the ledger, in the ledger's order.
    for (const auto& write : Ledger().Writes())
        if (write.first == item) writes.push_back(write.second);
    return writes;
}

const CHostLedger& CTestHost::Ledger() const { return *m_state->LedgerLocked(); }

CHostLedger& CTestHost::Ledger() { return *m_state->LedgerLocked(); }

std::string CTestHost::LedgerName(IUnknown* object) const { return Ledger().NameOf(object); }

CCountedRef<IHostApplication> CTestHost::ObtainApplication()
{
    // Construction happens under the state's mutex, which the objects share with the test host.
    std::lock_guard<std::mutex> lock(m_state->Mutex());
    CCountedRef<IHostApplication> application;
    *application.Put() = new CHostApplicationObject(m_state);
    return application;
}

CCountedRef<IHostCatalog> CTestHost::ObtainCatalog()
{
    std::lock_guard<std::mutex> lock(m_state->Mutex());
    CCountedRef<IHostCatalog> catalog;
    *catalog.Put() = new CHostCatalogObject(m_state);
    return catalog;
}

IClassFactory* CTestHost::NewFactory() { return new CHostClassFactory(m_state, nullptr); }

CTestHostRegistration::CTestHostRegistration(CTestHost& host)
{
    IClassFactory* factory = host.NewFactory();
    m_registered = SUCCEEDED(
        CoRegisterClassObject(CLSID_LumoraApplication, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie));
    // On success, CoRegisterClassObject holds its own reference to the factory, so releasing this
    // one leaves COM's as the only one.
    factory->Release();
}

CTestHostRegistration::~CTestHostRegistration()
{
    // m_cookie has meaning only after a successful registration.
    if (m_registered) CoRevokeClassObject(m_cookie);
}
