// The gate every host call passes. A run asked to stop lets the call in
// flight finish, so a keyword list is written whole or not at all, and makes
// no further call: the next one raises the host-call error with
// ERROR_CANCELLED, and every operation unwinds through its own boundary,
// releasing what it holds on the way. The gate also counts the calls it lets
// through, so that a watcher on another thread can tell a host that is slow
// to answer from a run that is moving.
#pragma once

#include "platform/com.h"

#include <cstdint>

// The result of a run that the user asked to stop.
constexpr HRESULT kRunStopped = HRESULT_FROM_WIN32(ERROR_CANCELLED);

// Asks the run to stop. Safe in a signal handler and from any thread.
void RequestHostCallsStop() noexcept;

// Opens the gate again for a new run.
void ReopenHostCalls() noexcept;

bool HostCallsStopRequested() noexcept;

// Raises the host-call error with kRunStopped once a stop has been asked for.
void PassHostCallGate();

// Odd while a host call is in flight; each call adds two.
std::uint64_t HostCallSequence() noexcept;

// Marks one host call in flight for as long as it lives.
class CHostCallInFlight {
public:
    CHostCallInFlight() noexcept;
    ~CHostCallInFlight();
    CHostCallInFlight(const CHostCallInFlight&) = delete;
    CHostCallInFlight& operator=(const CHostCallInFlight&) = delete;
};
