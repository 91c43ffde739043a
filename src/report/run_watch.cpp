// The run's watch: the stop handlers, and a thread that keeps the console's
// title up to date. The run's own thread only stores counts; every title is
// made and set here, a few times a second at most, so a host call costs what
// it cost before.
#include "host/host_call_gate.h"
#include "report/console_title.h"
#include "report/run_progress.h"
#include "report/stop_request.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often the title is looked at: a few times a second at most.
constexpr auto kTick = std::chrono::milliseconds(250);

std::mutex g_watchLock;
std::condition_variable g_wake;
bool g_ending = false;
std::thread g_watcher;

void KeepTitle() noexcept
{
    try {
        CRunPulseClock clock(Clock::now());
        std::string shown = ComposeRunTitle(CurrentRunPosition(), CRunPulse());
        SetConsoleTitleText(shown);
        std::unique_lock<std::mutex> lock(g_watchLock);
        while (!g_wake.wait_for(lock, kTick, [] { return g_ending; })) {
            const CRunPosition position = CurrentRunPosition();
            const CRunPulse pulse = clock.Look(Clock::now(), HostCallSequence(), position, HostCallsStopRequested());
            std::string title = ComposeRunTitle(position, pulse);
            if (title != shown) {
                SetConsoleTitleText(title);
                shown = std::move(title);
            }
        }
    } catch (...) {
        // Without memory for a title the run goes on with the last one shown.
    }
}

}  // namespace

CRunWatch::CRunWatch(int stoppedExitValue) noexcept
{
    ReopenHostCalls();
    ReportRunBegun();
    InstallStopHandlers(stoppedExitValue);
    if (!OpenConsoleTitle()) return;
    try {
        g_ending = false;
        g_watcher = std::thread(KeepTitle);
    } catch (...) {
        CloseConsoleTitle();  // no thread to keep it: the title stays as it was
    }
}

CRunWatch::~CRunWatch()
{
    if (g_watcher.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(g_watchLock);
            g_ending = true;
        }
        g_wake.notify_all();
        g_watcher.join();
    }
    CloseConsoleTitle();
    RemoveStopHandlers();
}

bool CRunWatch::StopRequested() const noexcept { return HostCallsStopRequested(); }
