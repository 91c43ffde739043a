#include "host/host_call_gate.h"

#include <atomic>

namespace {

// Lock-free, so a signal handler may set it.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Only the run's thread writes it, so a plain load and store serve where a
// locked increment would cost every call; relaxed is enough for a watcher
// that only needs to see it move.
std::atomic<std::uint64_t> g_sequence{0};

void Step() noexcept { g_sequence.store(g_sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

}  // namespace

void RequestHostCallsStop() noexcept { g_stopRequested.store(true, std::memory_order_relaxed); }

void ReopenHostCalls() noexcept { g_stopRequested.store(false, std::memory_order_relaxed); }

bool HostCallsStopRequested() noexcept { return g_stopRequested.load(std::memory_order_relaxed); }

void PassHostCallGate()
{
    if (HostCallsStopRequested()) throw _com_error(kRunStopped);
}

std::uint64_t HostCallSequence() noexcept { return g_sequence.load(std::memory_order_relaxed); }

CHostCallInFlight::CHostCallInFlight() noexcept { Step(); }

CHostCallInFlight::~CHostCallInFlight() { Step(); }
