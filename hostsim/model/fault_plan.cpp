#include "model/fault_plan.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

CFaultPlan::CFaultPlan(const std::vector<CFaultRule>& rules)
{
    for (const CFaultRule& rule : rules) Add(rule);
}

CFaultAction CFaultPlan::ActionOf(const CFaultRule& rule)
{
    const CFaultAction::Kind kind = rule.m_endsHost                   ? CFaultAction::Kind::EndHost
                                    : rule.m_returnsNull              ? CFaultAction::Kind::ReturnNull
                                    : rule.m_stop != StopRequest::None ? CFaultAction::Kind::Stop
                                    : rule.m_holdMilliseconds > 0     ? CFaultAction::Kind::Hold
                                                                      : CFaultAction::Kind::Fail;
    return {kind, kind == CFaultAction::Kind::Fail ? rule.m_hresult : S_OK, rule.m_stop, rule.m_holdMilliseconds};
}

CFaultAction CFaultPlan::Take(const CFaultAction& action)
{
    switch (action.m_kind) {
    case CFaultAction::Kind::EndHost: EndHostProcess();
    case CFaultAction::Kind::Stop: AskClientToStop(action.m_stop); return CFaultAction();
    case CFaultAction::Kind::Hold:
        std::this_thread::sleep_for(std::chrono::milliseconds(action.m_holdMilliseconds));
        return CFaultAction();
    default: return action;
    }
}

void CFaultPlan::Add(const CFaultRule& rule, bool countFromNow)
{
    if (countFromNow || !rule.m_label.empty() || rule.m_nth == 0) m_narrowRules.push_back(CNarrowRule{rule});
    else m_actions.emplace(std::make_pair(rule.m_operation, rule.m_nth), ActionOf(rule));
}

CFaultAction CFaultPlan::CountCall(std::string_view operation, std::string_view label)
{
    auto counter = m_calls.find(operation);
    if (counter == m_calls.end()) counter = m_calls.emplace(std::string(operation), 0).first;
    const std::uint64_t nth = ++counter->second;
    for (CNarrowRule& narrow : m_narrowRules) {
        const CFaultRule& rule = narrow.m_rule;
        if (rule.m_operation != operation || (!rule.m_label.empty() && rule.m_label != label)) continue;
        ++narrow.m_seen;
        if (rule.m_nth == 0 || narrow.m_seen == rule.m_nth) return Take(ActionOf(rule));
    }
    if (m_actions.empty()) return CFaultAction();
    const auto found = m_actions.find(std::make_pair(std::string(operation), nth));
    if (found == m_actions.end()) return CFaultAction();
    return Take(found->second);
}

void EndHostProcess() noexcept
{
#ifdef _WIN32
    // The exit value says the host was aborted; no client reads it.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(E_ABORT));
#else
    // A signal no handler can catch, so neither the client's nor the host's
    // exit code runs, and the caller sees a killed process rather than an
    // exit value that could be mistaken for a result.
    std::raise(SIGKILL);
#endif
    std::_Exit(EXIT_FAILURE);
}

#ifdef _WIN32

namespace {

// The names lumora-host.exe and a test's launcher meet by. Only a launcher
// that waits for them creates them; without one, a stop fault does nothing.
const wchar_t* StopEventName(StopRequest request)
{
    switch (request) {
    case StopRequest::CtrlBreak: return L"Local\\lumora-host-asks-ctrl-break";
    case StopRequest::CtrlCTwice: return L"Local\\lumora-host-asks-ctrl-c-twice";
    default: return L"Local\\lumora-host-asks-ctrl-c";
    }
}

}  // namespace

void AskClientToStop(StopRequest request) noexcept
{
    const HANDLE ask = OpenEventW(EVENT_MODIFY_STATE, FALSE, StopEventName(request));
    if (!ask) return;
    const HANDLE sent = OpenEventW(SYNCHRONIZE, FALSE, L"Local\\lumora-host-stop-sent");
    SetEvent(ask);
    CloseHandle(ask);
    if (sent) {
        WaitForSingleObject(sent, 10000);
        CloseHandle(sent);
    }
    // The client's handler runs on a thread the console starts for it; this
    // call is answered once it has surely had its turn.
    Sleep(500);
}

#else

void AskClientToStop(StopRequest request) noexcept
{
    // In process, a signal raised here is handled before raise returns.
    const int signal = request == StopRequest::CtrlBreak ? SIGTERM : SIGINT;
    std::raise(signal);
    if (request == StopRequest::CtrlCTwice) std::raise(signal);
}

#endif
