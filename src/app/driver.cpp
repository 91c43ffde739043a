#include "app/driver.h"

#include "app/active_catalog_check.h"
#include "app/application.h"
#include "app/catalog.h"
#include "host/host_call.h"
#include "report/console_writer.h"
#include "report/report_line.h"
#include "report/run_progress.h"
#include "tree/media_set_tree.h"

#include <string_view>

namespace {

void Fail(const OLECHAR* message)
{
    try {
        WriteConsoleLine(ConsoleStream::Error, WideString(message));
    } catch (const std::bad_alloc&) {
        // The exit value still tells the failure.
    }
}

// A step's failure, with its message unless the user stopped the run: a
// stopped run has one line of its own, written once everything is released.
HRESULT StepFailed(const CRunWatch& watch, HRESULT hr, const OLECHAR* message)
{
    if (hr != kRunStopped || !watch.StopRequested()) Fail(message);
    return hr;
}

// How far a stopped run got, and that a second run finishes the work: the
// keywords already present are not added again.
WideString StopLine()
{
    const CRunPosition position = CurrentRunPosition();
    if (position.m_phase != RunPhase::Keywords)
        return OLESTR("Stopped before any keyword was written; run Quillfen again to finish");
    return OLESTR("Stopped: ") + DecimalText(static_cast<long long>(position.m_done)) + OLESTR(" of ") +
           DecimalText(static_cast<long long>(position.m_total)) +
           OLESTR(" media sets have their keywords; run Quillfen again to finish");
}

// Every step from COM's start to the keyword pass. The run's objects live
// here, so all of them are released when it returns.
HRESULT RunSteps(const OLECHAR* catalogPath, const CRunWatch& watch)
{
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) {
        Fail(OLESTR("Failed to initialize COM"));
        return hr;
    }

    CApplication application;
    hr = application.Open();
    if (FAILED(hr)) return StepFailed(watch, hr, OLESTR("Failed to open application"));
    (void)application.PrintInfo();

    CCatalog catalog;
    hr = catalog.Open(application.Get());
    if (FAILED(hr)) return StepFailed(watch, hr, OLESTR("Failed to open catalog"));
    (void)catalog.PrintInfo();

    // A host failure while the path is read again ends the run with that
    // failure and no message, like a failed copy of the path.
    bool matches = false;
    hr = HostBoundary([&] {
        matches = CheckActiveCatalog(catalog.Get(), WideString(catalogPath));
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    if (!matches) {
        Fail(OLESTR("Active catalog does not match requested catalog"));
        return E_FAIL;
    }

    CMediaSetTree tree;
    hr = tree.Load(catalog.Get());
    if (FAILED(hr)) return StepFailed(watch, hr, OLESTR("Failed to load media sets"));
    (void)tree.Print();
    // The listing's result is not looked at, so a stop during it is seen
    // here, before the keyword pass begins.
    if (watch.StopRequested()) return kRunStopped;

    hr = tree.AddKeywords();
    if (FAILED(hr)) return StepFailed(watch, hr, OLESTR("Failed to add keywords"));
    return S_OK;
}

constexpr const OLECHAR* kUsage = OLESTR("Usage: Quillfen.exe CatalogFileName");

// How a Windows console program is asked for help, with its dash variant. A
// '?' cannot be part of a Windows path, so neither can name a catalog.
bool AsksForUsage(std::basic_string_view<OLECHAR> argument)
{
    return argument == OLESTR("/?") || argument == OLESTR("-?");
}

}  // namespace

HRESULT RunQuillfen(int argc, const OLECHAR* const* argv)
{
    if (argc == 2 && AsksForUsage(argv[1])) {
        // Asked for, the usage line is the answer, not a failure; the host
        // is not needed for it, so COM is never started. Lacking the memory
        // to write it, the run ends with E_OUTOFMEMORY.
        WriteConsoleLine(ConsoleStream::Output, WideString(kUsage));
        return S_OK;
    }
    if (argc != 2) {
        Fail(kUsage);
        return E_INVALIDARG;
    }

    const CRunWatch watch(ExitValueFor(kRunStopped));
    const HRESULT hr = RunSteps(argv[1], watch);
    if (hr == kRunStopped && watch.StopRequested()) {
        try {
            WriteConsoleLine(ConsoleStream::Error, StopLine());
        } catch (const std::bad_alloc&) {
            // The exit value still tells that the run was stopped.
        }
    }
    return hr;
}

int ExitValueFor(HRESULT hr) noexcept
{
#ifdef _WIN32
    return static_cast<int>(hr);
#else
    // A POSIX shell sees only the low byte; a failure must never read as 0.
    if (SUCCEEDED(hr)) return 0;
    const int low = static_cast<int>(static_cast<DWORD>(hr) & 0xFFu);
    return low == 0 ? 1 : low;
#endif
}
