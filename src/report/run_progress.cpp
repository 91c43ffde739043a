#include "report/run_progress.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_lock;
CRunPosition g_position;

template <class Change>
void Update(Change&& change) noexcept
{
    const std::lock_guard<std::mutex> lock(g_lock);
    change(g_position);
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
    if (position.m_items > 0 && position.m_item > 0)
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
    const std::string ofTotal = Count(position.m_done) + " of " + Count(position.m_total);
    switch (position.m_phase) {
    case RunPhase::Connecting: return "connecting to Lumora";
    case RunPhase::Reading: return "reading media sets, " + ofTotal;
    case RunPhase::Placing: return "building the hierarchy, " + ofTotal;
    case RunPhase::Listing: return "listing the hierarchy, " + ofTotal;
    case RunPhase::Keywords: return KeywordPassText(position, pulse);
    }
    return {};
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
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_position;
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
