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

// How often the title is looked at, and how long anything may stand still
// before the title says so.
constexpr auto kTick = std::chrono::milliseconds(250);
constexpr auto kStill = std::chrono::seconds(2);

std::mutex g_watchLock;
std::condition_variable g_wake;
bool g_ending = false;
std::thread g_watcher;

bool SamePosition(const CRunPosition& a, const CRunPosition& b)
{
    return a.m_phase == b.m_phase && a.m_done == b.m_done && a.m_total == b.m_total && a.m_item == b.m_item &&
           a.m_items == b.m_items;
}

std::chrono::seconds WholeSeconds(Clock::duration span)
{
    return std::chrono::duration_cast<std::chrono::seconds>(span);
}

void KeepTitle() noexcept
{
    try {
        const Clock::time_point began = Clock::now();
        std::uint64_t sequence = HostCallSequence();
        Clock::time_point sequenceSince = began, positionSince = began, keywordsSince = began;
        CRunPosition position = CurrentRunPosition();
        bool keywordsBegun = false;
        std::string shown = ComposeRunTitle(position, CRunPulse());
        SetConsoleTitleText(shown);
        std::unique_lock<std::mutex> lock(g_watchLock);
        while (!g_wake.wait_for(lock, kTick, [] { return g_ending; })) {
            const Clock::time_point now = Clock::now();
            const std::uint64_t nowSequence = HostCallSequence();
            if (nowSequence != sequence) {
                sequence = nowSequence;
                sequenceSince = now;
            }
            const CRunPosition nowPosition = CurrentRunPosition();
            if (!SamePosition(nowPosition, position)) {
                position = nowPosition;
                positionSince = now;
            }
            if (position.m_phase == RunPhase::Keywords && !keywordsBegun) {
                keywordsBegun = true;
                keywordsSince = now;
            }
            CRunPulse pulse;
            pulse.m_stopping = HostCallsStopRequested();
            // Reaching the host is a wait for it too, before any call is made.
            const bool inCall = sequence % 2 == 1 || position.m_phase == RunPhase::Connecting;
            if (inCall && now - sequenceSince >= kStill) pulse.m_waitingForHost = WholeSeconds(now - sequenceSince);
            else if (now - positionSince >= kStill) pulse.m_stillFor = WholeSeconds(now - positionSince);
            if (keywordsBegun) pulse.m_keywordPassFor = WholeSeconds(now - keywordsSince);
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
