#include "report/run_progress.h"

#include <algorithm>
#include <atomic>
#include <tuple>

namespace {

// The run's thread writes the position once per item, and the watcher reads
// it a few times a second: a sequence lock costs the writer two plain stores
// where a mutex would cost it two locked operations, and the reader still
// never sees half of one position and half of another.
std::atomic<std::uint64_t> g_version{0};  // odd while the run's thread writes
std::atomic<int> g_phase{0};
std::atomic<std::uint64_t> g_done{0}, g_total{0}, g_item{0}, g_items{0};
CRunPosition g_written;  // the run's thread's own copy, read by no other

void Publish() noexcept
{
    const std::uint64_t version = g_version.load(std::memory_order_relaxed);
    g_version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    g_phase.store(static_cast<int>(g_written.m_phase), std::memory_order_relaxed);
    g_done.store(g_written.m_done, std::memory_order_relaxed);
    g_total.store(g_written.m_total, std::memory_order_relaxed);
    g_item.store(g_written.m_item, std::memory_order_relaxed);
    g_items.store(g_written.m_items, std::memory_order_relaxed);
    g_version.store(version + 2, std::memory_order_release);
}

template <class Change>
void Update(Change&& change) noexcept
{
    change(g_written);
    Publish();
}

std::string Count(std::uint64_t value) { return std::to_string(value); }

// Coarse on purpose: a figure that jumps about is no help to anyone.
std::string TimeLeft(std::chrono::seconds left)
{
    const auto seconds = left.count();
    if (seconds < 10) return "a few seconds left";
    if (seconds < 90) return "about " + Count(static_cast<std::uint64_t>((seconds + 9) / 10 * 10)) + " s left";
    const auto minutes = (seconds + 30) / 60;
    if (minutes < 90) return "about " + Count(static_cast<std::uint64_t>(minutes)) + " min left";
    return "about " + Count(static_cast<std::uint64_t>(minutes / 60)) + " h " +
           Count(static_cast<std::uint64_t>(minutes % 60)) + " min left";
}

std::string KeywordPassText(const CRunPosition& position, const CRunPulse& pulse)
{
    if (position.m_total == 0) return "adding keywords";
    // A set counts in proportion to the items written of it so far.
    double share = static_cast<double>(position.m_done);
    if (position.m_item > 0)  // the item being written is one of m_items
        share += static_cast<double>(position.m_item - 1) / static_cast<double>(position.m_items);
    share /= static_cast<double>(position.m_total);
    std::string text = Count(static_cast<std::uint64_t>(share * 100)) + "% done, set " +
                       Count(std::min(position.m_done + 1, position.m_total)) + " of " + Count(position.m_total);
    if (position.m_items > 1) text += ", item " + Count(position.m_item) + " of " + Count(position.m_items);
    // An estimate needs a few seconds of the pass and a little of the work
    // behind it before it means anything.
    if (pulse.m_keywordPassFor >= std::chrono::seconds(5) && share >= 0.005) {
        const double passed = static_cast<double>(pulse.m_keywordPassFor.count());
        text += ", " + TimeLeft(std::chrono::seconds(static_cast<long long>(passed * (1 - share) / share)));
    }
    return text;
}

std::string PositionText(const CRunPosition& position, const CRunPulse& pulse)
{
    static_assert(static_cast<int>(RunPhase::Listing) == 3 && static_cast<int>(RunPhase::Keywords) == 4,
                  "kCounting below names the phases in this order");
    const std::string ofTotal = Count(position.m_done) + " of " + Count(position.m_total);
    if (position.m_phase == RunPhase::Keywords) return KeywordPassText(position, pulse);
    if (position.m_phase == RunPhase::Connecting) return "connecting to Lumora";
    // The phases that count sets, in the order of RunPhase.
    static const char* const kCounting[] = {"", "reading media sets, ", "building the hierarchy, ",
                                            "listing the hierarchy, "};
    return kCounting[static_cast<int>(position.m_phase)] + ofTotal;
}

}  // namespace

void ReportRunBegun() noexcept
{
    Update([](CRunPosition& position) { position = CRunPosition(); });
}

void ReportSetsRead(std::uint64_t read, std::uint64_t listed) noexcept
{
    Update([&](CRunPosition& position) { position = {RunPhase::Reading, read, listed, 0, 0}; });
}

void ReportSetsPlaced(std::uint64_t placed, std::uint64_t total) noexcept
{
    Update([&](CRunPosition& position) { position = {RunPhase::Placing, placed, total, 0, 0}; });
}

void ReportSetsListed(std::uint64_t listed, std::uint64_t total) noexcept
{
    Update([&](CRunPosition& position) { position = {RunPhase::Listing, listed, total, 0, 0}; });
}

void ReportKeywordPassBegun(std::uint64_t sets) noexcept
{
    Update([&](CRunPosition& position) { position = {RunPhase::Keywords, 0, sets, 0, 0}; });
}

void ReportKeywordItem(std::uint64_t item, std::uint64_t items) noexcept
{
    Update([&](CRunPosition& position) {
        position.m_item = item;
        position.m_items = items;
    });
}

void ReportKeywordSetDone() noexcept
{
    Update([&](CRunPosition& position) {
        ++position.m_done;
        position.m_item = position.m_items = 0;
    });
}

CRunPosition CurrentRunPosition() noexcept
{
    for (;;) {
        const std::uint64_t before = g_version.load(std::memory_order_acquire);
        CRunPosition position;
        position.m_phase = static_cast<RunPhase>(g_phase.load(std::memory_order_relaxed));
        position.m_done = g_done.load(std::memory_order_relaxed);
        position.m_total = g_total.load(std::memory_order_relaxed);
        position.m_item = g_item.load(std::memory_order_relaxed);
        position.m_items = g_items.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (before % 2 == 0 && g_version.load(std::memory_order_relaxed) == before) return position;
    }
}

namespace {

// How long anything may stand still before the title says so.
constexpr auto kStill = std::chrono::seconds(2);

std::chrono::seconds WholeSeconds(std::chrono::steady_clock::duration span)
{
    return std::chrono::duration_cast<std::chrono::seconds>(span);
}

auto Fields(const CRunPosition& position)
{
    return std::tie(position.m_phase, position.m_done, position.m_total, position.m_item, position.m_items);
}

}  // namespace

CRunPulseClock::CRunPulseClock(Clock::time_point began) noexcept
    : m_sequenceSince(began), m_positionSince(began), m_keywordsSince(began)
{
}

CRunPulse CRunPulseClock::Look(Clock::time_point now, std::uint64_t callSequence, const CRunPosition& position,
                               bool stopRequested) noexcept
{
    if (callSequence != m_sequence) {
        m_sequence = callSequence;
        m_sequenceSince = now;
    }
    if (Fields(position) != Fields(m_position)) {
        m_position = position;
        m_positionSince = now;
    }
    if (position.m_phase == RunPhase::Keywords && !m_keywordsBegun) {
        m_keywordsBegun = true;
        m_keywordsSince = now;
    }
    CRunPulse pulse;
    pulse.m_stopping = stopRequested;
    // Reaching the host is a wait for it too, before any call is made.
    const bool inCall = callSequence % 2 == 1 || position.m_phase == RunPhase::Connecting;
    if (inCall && now - m_sequenceSince >= kStill) pulse.m_waitingForHost = WholeSeconds(now - m_sequenceSince);
    else if (now - m_positionSince >= kStill) pulse.m_stillFor = WholeSeconds(now - m_positionSince);
    if (m_keywordsBegun) pulse.m_keywordPassFor = WholeSeconds(now - m_keywordsSince);
    return pulse;
}

std::string ComposeRunTitle(const CRunPosition& position, const CRunPulse& pulse)
{
    std::string title = "Quillfen: ";
    if (pulse.m_stopping) return title + "stopping";
    if (pulse.m_waitingForHost.count() > 0)
        title += "waiting for Lumora to answer (" + Count(static_cast<std::uint64_t>(pulse.m_waitingForHost.count())) +
                 " s) - ";
    title += PositionText(position, pulse);
    if (pulse.m_waitingForHost.count() == 0 && pulse.m_stillFor.count() > 0)
        title += " (working, " + Count(static_cast<std::uint64_t>(pulse.m_stillFor.count())) + " s)";
    return title;
}
