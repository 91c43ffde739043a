// What a long run shows of itself, and how it is asked to stop. A run over a
// real catalog makes one cross-process call after another for minutes or
// hours; the console window's title tells the user where it is, and Ctrl+C,
// Ctrl+Break, closing the window (SIGINT or SIGTERM on POSIX) ask it to stop
// at the next host call. The load, the listing and the keyword pass report
// their counts here; nothing here calls the host, and the counts come from
// calls the run makes anyway.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

enum class RunPhase { Connecting, Reading, Placing, Listing, Keywords };

// Where the run is: the counts of the phase it is in.
struct CRunPosition {
    RunPhase m_phase = RunPhase::Connecting;
    std::uint64_t m_done = 0;   // sets read, placed, listed, or given their keywords
    std::uint64_t m_total = 0;  // of how many
    std::uint64_t m_item = 0;   // keyword pass: the item being written, from 1
    std::uint64_t m_items = 0;  // of how many in its set
};

// Reports from the run's own thread alone; each is a few plain stores. Any
// thread may read the position.
void ReportRunBegun() noexcept;
void ReportSetsRead(std::uint64_t read, std::uint64_t listed) noexcept;
void ReportSetsPlaced(std::uint64_t placed, std::uint64_t total) noexcept;
void ReportSetsListed(std::uint64_t listed, std::uint64_t total) noexcept;
void ReportKeywordPassBegun(std::uint64_t sets) noexcept;
void ReportKeywordItem(std::uint64_t item, std::uint64_t items) noexcept;
void ReportKeywordSetDone() noexcept;

CRunPosition CurrentRunPosition() noexcept;

// What the title says besides the position: how long a host call has been
// waited for, or how long the position has stood still while calls go on.
struct CRunPulse {
    bool m_stopping = false;
    std::chrono::seconds m_waitingForHost{0};  // 0: not waiting
    std::chrono::seconds m_stillFor{0};        // 0: the position moved lately
    std::chrono::seconds m_keywordPassFor{0};  // how long the keyword pass has run
};

// The window title for a position: plain ASCII, never any host text.
std::string ComposeRunTitle(const CRunPosition& position, const CRunPulse& pulse);

// What the watcher makes of its looks at the run: when the call count and the
// position last moved, and so how long Lumora has been waited for or the
// position has stood still. The times are given, so a test can play a run.
class CRunPulseClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit CRunPulseClock(Clock::time_point began) noexcept;

    // `callSequence` is the host call gate's: odd while a call is in flight.
    CRunPulse Look(Clock::time_point now, std::uint64_t callSequence, const CRunPosition& position,
                   bool stopRequested) noexcept;

private:
    std::uint64_t m_sequence = 0;
    CRunPosition m_position;
    Clock::time_point m_sequenceSince, m_positionSince, m_keywordsSince;
    bool m_keywordsBegun = false;
};

// One per run, held by the driver for the run's whole length: opens the host
// call gate, takes over Ctrl+C and its kin, and keeps the console window's
// title up to date from a thread of its own while the process has a console.
// Its end puts back the title and the handlers it found. A second request to
// stop ends the process at once with `stoppedExitValue`, for a host that no
// longer answers.
class CRunWatch {
public:
    explicit CRunWatch(int stoppedExitValue) noexcept;
    ~CRunWatch();
    CRunWatch(const CRunWatch&) = delete;
    CRunWatch& operator=(const CRunWatch&) = delete;

    bool StopRequested() const noexcept;
};
