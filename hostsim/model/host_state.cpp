/*
 * Keeps the host's shared state behind one mutex: the active catalog, its fault plan, the trace,
 * an optional ledger and the count of client references. Methods named Locked expect the caller to
 * hold m_mutex; the others take it themselves. A changed catalog is saved when the client
 * reference count falls to zero and at Shutdown.
 */
#include "model/host_state.h"

#include "model/file_system.h"
#include "model/host_operations.h"

CHostState::CHostState(std::optional<std::filesystem::path> traceFile) : m_trace(std::move(traceFile)) {}

// Used for tests: the trace is kept in memory, and the ledger's presence is what makes plumbing
// calls recorded and counted.
CHostState::CHostState(CForTests) : m_trace(CHostTrace::CInMemory()), m_ledger(std::make_unique<CHostLedger>()) {}

HRESULT CHostState::ActivateCatalog(const std::filesystem::path& path) noexcept
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once a catalog is active, later calls return S_OK without reading `path`.
    if (m_catalog) return S_OK;
    try {
        std::unique_ptr<CCatalogFile> file;
        std::string problem;
        const HRESULT hr = CCatalogFile::Open(path, file, problem);
        if (FAILED(hr)) {
            ReportHostProblem(path, problem.c_str());
            return hr;
        }
        // The fault plan is taken from file before the move into m_catalog leaves file null, and
        // the new plan starts its counts afresh.
        m_faults = CFaultPlan(file->Content().m_faults);
        m_catalog = std::move(file);
        return S_OK;
    } catch (const std::bad_alloc&) {
        ReportHostProblem(path, "out of memory while reading the catalog");
        return E_OUTOFMEMORY;
    }
}

void CHostState::ActivateCatalog(CCatalogContent content)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = CFaultPlan(content.m_faults);
    // Unlike the path overload, this replaces any catalog already active.
    m_catalog = CCatalogFile::InMemory(std::move(content));
}

void CHostState::SetLastReleaseHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastReleaseHandler = std::move(handler);
}

void CHostState::Shutdown() noexcept
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second Shutdown does nothing, so the catalog is saved and the count traced once.
    if (m_shutDown) return;
    m_shutDown = true;
    SaveIfChangedLocked();
    try {
        m_trace.WriteLine("references held by clients: " + std::to_string(m_clientReferences));
    } catch (const std::bad_alloc&) {
    }
}

ULONG CHostState::ClientReferences()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clientReferences;
}

CFaultAction CHostState::BeginCallLocked(const std::string& label, const char* operation,
                                         std::optional<LONG> position)
{
    m_trace.WriteCall(label, operation, position);
    // Copies the trace's last line into the ledger.
    if (m_ledger) m_ledger->Event(m_trace.Lines().back());
    return m_faults.CountCall(operation, label);
}

CFaultAction CHostState::CountPlumbingLocked(const std::string& label, const std::string& operation)
{
    // Dereferences m_ledger without a check; the base's CountPlumbingLocked calls this only when
    // LedgerLocked is non-null.
    m_ledger->Event(label + " " + operation);
    return m_faults.CountCall(operation, label);
}

std::optional<LONG> CHostState::CountHookLocked(const std::string& label)
{
    if (!m_countHook || !m_catalog) return std::nullopt;
    // The per-label counter starts at 1: the first "sets" call passes 1, the next 2. The hook gets
    // editable content, so it can change the catalog mid-walk.
    return m_countHook(m_catalog->EditableContent(), label, ++m_countCalls[label]);
}

CFaultAction CHostState::CountCreationLocked()
{
    if (m_ledger) m_ledger->Event(std::string("factory ") + HostOperation::kCreateInstance);
    return m_faults.CountCall(HostOperation::kCreateInstance, "factory");
}

bool CHostState::ReleaseReferenceLocked() noexcept
{
    // A count of 2 becomes 1 and returns false. Only the step from 1 to 0 saves and returns true.
    // A count already at 0 stays 0.
    if (m_clientReferences == 0 || --m_clientReferences != 0) return false;
    SaveIfChangedLocked();
    return true;
}

const CApplicationRecord& CHostState::ApplicationLocked() const noexcept
{
    return m_catalog ? m_catalog->Content().m_application : m_defaultApplication;
}

KeywordChange CHostState::SetKeywordsLocked(std::size_t item, const WideString& keywords)
{
    return m_catalog ? m_catalog->SetKeywords(item, keywords) : KeywordChange::NotStorable;
}

void CHostState::NotifyLastRelease() noexcept
{
    // Called under the lock rather than copied out of it: a copy could fail
    // for lack of memory inside a client's Release.
    std::lock_guard<std::mutex> lock(m_mutex);
    // The handler runs with the non-recursive m_mutex held, so it must not call a method of this
    // state that takes the lock.
    if (m_lastReleaseHandler) m_lastReleaseHandler();
}

void CHostState::SaveIfChangedLocked() noexcept
{
    if (!m_catalog || !m_catalog->IsChanged()) return;
    try {
        std::string problem;
        // Failures go only to standard error; the method is noexcept and reports nothing back.
        if (!m_catalog->Save(problem)) ReportHostProblem(m_catalog->Path(), "cannot save the catalog: ", problem.c_str());
    } catch (const std::bad_alloc&) {
        ReportHostProblem(m_catalog->Path(), "out of memory while saving the catalog");
    }
}
