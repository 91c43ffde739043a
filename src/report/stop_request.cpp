#include "report/stop_request.h"

#include "host/host_call_gate.h"
#include "report/console_title.h"

#include <atomic>

#ifndef _WIN32
#include <csignal>
#include <unistd.h>
#endif

namespace {

std::atomic<int> g_requests{0};
static_assert(std::atomic<int>::is_always_lock_free);
int g_stoppedExitValue = 1;

// The first request asks the run to stop at its next host call; true when
// this was not the first.
bool RequestStop() noexcept
{
    RequestHostCallsStop();
    return g_requests.fetch_add(1) > 0;
}

#ifdef _WIN32

std::atomic<bool> g_runEnded{false};

[[noreturn]] void EndAtOnce() noexcept
{
    RestoreConsoleTitle();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(g_stoppedExitValue));
    ExitProcess(static_cast<UINT>(g_stoppedExitValue));
}

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        if (RequestStop()) EndAtOnce();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends a program about five seconds after its console
        // closes. The run has most of them to finish its call, let go of the
        // host and end with its own result; past that it ends from here.
        if (RequestStop()) EndAtOnce();
        for (int waited = 0; waited < 80 && !g_runEnded.load(); ++waited) Sleep(50);
        if (!g_runEnded.load()) EndAtOnce();
        Sleep(5000);  // the run's own end ends this thread with the process
        return TRUE;
    default:
        return FALSE;
    }
}

#else

struct sigaction g_previousInterrupt = {};
struct sigaction g_previousTerminate = {};

extern "C" void OnStopSignal(int)
{
    if (!RequestStop()) return;
    RestoreConsoleTitle();
    _exit(g_stoppedExitValue);
}

#endif

}  // namespace

void InstallStopHandlers(int stoppedExitValue) noexcept
{
    g_stoppedExitValue = stoppedExitValue;
    g_requests = 0;
#ifdef _WIN32
    g_runEnded = false;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previousInterrupt);
    sigaction(SIGTERM, &action, &g_previousTerminate);
#endif
}

void RemoveStopHandlers() noexcept
{
#ifdef _WIN32
    g_runEnded = true;
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
#else
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
    sigaction(SIGTERM, &g_previousTerminate, nullptr);
#endif
}
