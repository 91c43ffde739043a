// The console writer: one UTF-8 line with LF per call, written at once. A
// stream whose write fails stays failed and drops later lines, while the
// run, and the other stream, go on. A failed stream is for the rest of the
// process, so those cases run in a child process of their own.
#include "report/console_writer.h"

#include "app/driver.h"
#include "report/run_progress.h"
#include "support/console_capture.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The console's title for a position of the run: what a user reads on the
// window or the tab while a long run works.
struct CTitleCase {
    const char* name;
    // The run's phase and counters as they stand.
    CRunPosition position;
    // Wait, standstill and keyword-pass times, plus the stop flag, in the field order m_stopping,
    // m_waitingForHost, m_stillFor, m_keywordPassFor.
    CRunPulse pulse;
    const char* title;
};

class RunTitleTest : public ::testing::TestWithParam<CTitleCase> {};

// ComposeRunTitle takes nothing but the position and the pulse, so each case needs no clock and no
// host.
TEST_P(RunTitleTest, SaysWhereTheRunIs)
{
    EXPECT_EQ(ComposeRunTitle(GetParam().position, GetParam().pulse), GetParam().title);
}

using std::chrono::seconds;
constexpr auto kKeywords = RunPhase::Keywords;

// Worked numbers the cases pin down. One set done plus item 201 of 400 out of four sets is 37.5%,
// shown as 37, and two of three sets shows 66, so the percent is cut, not rounded. At 90 s for one
// set, the 99 sets left take 8910 s, about 2 h 29 min. A host wait prefixes the title, and
// stopping replaces it all.
INSTANTIATE_TEST_SUITE_P(
    Phases, RunTitleTest,
    ::testing::Values(
        CTitleCase{"Connecting", {}, {}, "Quillfen: connecting to Lumora"},
        CTitleCase{"HostSlowToStart", {}, {false, seconds(3), seconds(0), seconds(0)},
                   "Quillfen: waiting for Lumora to answer (3 s) - connecting to Lumora"},
        CTitleCase{"Reading", {RunPhase::Reading, 1200, 5000, 0, 0}, {}, "Quillfen: reading media sets, 1200 of 5000"},
        CTitleCase{"Placing", {RunPhase::Placing, 7, 9, 0, 0}, {}, "Quillfen: building the hierarchy, 7 of 9"},
        CTitleCase{"PlacingADeepChain", {RunPhase::Placing, 7, 9, 0, 0}, {false, seconds(0), seconds(4), seconds(0)},
                   "Quillfen: building the hierarchy, 7 of 9 (working, 4 s)"},
        CTitleCase{"Listing", {RunPhase::Listing, 0, 1, 0, 0}, {}, "Quillfen: listing the hierarchy, 0 of 1"},
        CTitleCase{"NoSetsToWrite", {kKeywords, 0, 0, 0, 0}, {}, "Quillfen: adding keywords"},
        CTitleCase{"FirstItemOfALargeSet", {kKeywords, 0, 4, 1, 400}, {}, "Quillfen: 0% done, set 1 of 4, item 1 of 400"},
        CTitleCase{"HalfwayThroughASet", {kKeywords, 1, 4, 201, 400}, {}, "Quillfen: 37% done, set 2 of 4, item 201 of 400"},
        CTitleCase{"OneItemSet", {kKeywords, 2, 4, 1, 1}, {}, "Quillfen: 50% done, set 3 of 4"},
        CTitleCase{"AllDone", {kKeywords, 4, 4, 0, 0}, {}, "Quillfen: 100% done, set 4 of 4"},
        CTitleCase{"TooEarlyToEstimate", {kKeywords, 1, 4, 0, 0}, {false, seconds(0), seconds(0), seconds(4)},
                   "Quillfen: 25% done, set 2 of 4"},
        CTitleCase{"TooLittleDoneToEstimate", {kKeywords, 0, 1000, 2, 10}, {false, seconds(0), seconds(0), seconds(60)},
                   "Quillfen: 0% done, set 1 of 1000, item 2 of 10"},
        CTitleCase{"AFewSecondsLeft", {kKeywords, 99, 100, 0, 0}, {false, seconds(0), seconds(0), seconds(100)},
                   "Quillfen: 99% done, set 100 of 100, a few seconds left"},
        CTitleCase{"SecondsLeft", {kKeywords, 2, 3, 0, 0}, {false, seconds(0), seconds(0), seconds(82)},
                   "Quillfen: 66% done, set 3 of 3, about 50 s left"},
        CTitleCase{"MinutesLeft", {kKeywords, 1, 4, 0, 0}, {false, seconds(0), seconds(0), seconds(100)},
                   "Quillfen: 25% done, set 2 of 4, about 5 min left"},
        CTitleCase{"HoursLeft", {kKeywords, 1, 100, 0, 0}, {false, seconds(0), seconds(0), seconds(90)},
                   "Quillfen: 1% done, set 2 of 100, about 2 h 29 min left"},
        CTitleCase{"WaitingInThePass", {kKeywords, 1, 4, 3, 10}, {false, seconds(12), seconds(12), seconds(1)},
                   "Quillfen: waiting for Lumora to answer (12 s) - 30% done, set 2 of 4, item 3 of 10"},
        CTitleCase{"Stopping", {kKeywords, 1, 4, 3, 10}, {true, seconds(12), seconds(0), seconds(1)},
                   "Quillfen: stopping"}),
    [](const ::testing::TestParamInfo<CTitleCase>& info) { return std::string(info.param.name); });

// The watcher's looks at a run, played with given times: when the title says
// that Lumora is slow to answer, or that the position stands still.
struct CLook {
    // Time of the look since the clock's start.
    int milliseconds;
    std::uint64_t callSequence;  // odd while a call is in flight
    CRunPosition position;
};

struct CPulseCase {
    const char* name;
    std::vector<CLook> looks;
    bool stopRequested;
    CRunPulse last;  // the pulse of the last look
};

class RunPulseClockTest : public ::testing::TestWithParam<CPulseCase> {};

// Only the pulse from the last look is compared; the earlier looks only build up the clock's
// state.
TEST_P(RunPulseClockTest, TellsTheWaitAndTheStandstill)
{
    // The clock's epoch serves as the start, so each look's time is a plain offset from it.
    const auto began = CRunPulseClock::Clock::time_point();
    CRunPulseClock clock(began);
    CRunPulse pulse;
    for (const CLook& look : GetParam().looks)
        pulse = clock.Look(began + std::chrono::milliseconds(look.milliseconds), look.callSequence, look.position,
                           GetParam().stopRequested);
    const CRunPulse& want = GetParam().last;
    EXPECT_EQ(pulse.m_stopping, want.m_stopping);
    EXPECT_EQ(pulse.m_waitingForHost, want.m_waitingForHost);
    EXPECT_EQ(pulse.m_stillFor, want.m_stillFor);
    EXPECT_EQ(pulse.m_keywordPassFor, want.m_keywordPassFor);
}

// The "On" positions differ from their partners only in the counter that moves: the read count or
// the item number.
const CRunPosition kConnecting;
const CRunPosition kReading{RunPhase::Reading, 1, 9, 0, 0};
const CRunPosition kReadingOn{RunPhase::Reading, 2, 9, 0, 0};
const CRunPosition kWriting{RunPhase::Keywords, 0, 9, 1, 5};
const CRunPosition kWritingOn{RunPhase::Keywords, 0, 9, 2, 5};

// In ACallHeld, the same odd sequence 7 at 500 and 3900 ms is one call held 3.4 s, reported as 3
// s. In KeywordPassTimedFromItsStart, the pass is first seen at 2000 ms, so the look at 8900 ms
// gives 6 s rather than 7 s counted from 1000. A position that moves clears the standstill even
// while the sequence stays the same.
INSTANTIATE_TEST_SUITE_P(
    Looks, RunPulseClockTest,
    ::testing::Values(
        CPulseCase{"ConnectingBriefly", {{1000, 0, kConnecting}}, false, {}},
        CPulseCase{"HostSlowToStart", {{1000, 0, kConnecting}, {2500, 0, kConnecting}}, false,
                   {false, seconds(2), seconds(0), seconds(0)}},
        CPulseCase{"ACallHeld", {{500, 7, kReading}, {3900, 7, kReading}}, false,
                   {false, seconds(3), seconds(0), seconds(0)}},
        CPulseCase{"CallsMoveThePositionDoesNot", {{500, 8, kReading}, {2000, 12, kReading}, {4600, 20, kReading}},
                   false, {false, seconds(0), seconds(4), seconds(0)}},
        CPulseCase{"BetweenCallsButLongAgo", {{500, 8, kReading}, {3000, 8, kReadingOn}}, false, {}},
        CPulseCase{"KeywordPassTimedFromItsStart",
                   {{1000, 9, kReading}, {2000, 11, kWriting}, {8900, 41, kWritingOn}}, false,
                   {false, seconds(0), seconds(0), seconds(6)}},
        CPulseCase{"Stopping", {{500, 9, kWriting}}, true, {true, seconds(0), seconds(0), seconds(0)}}),
    [](const ::testing::TestParamInfo<CPulseCase>& info) { return std::string(info.param.name); });

struct CLineCase {
    const char* name;
    WideString line;
    std::string bytes;
};

class ConsoleWriterTextTest : public ::testing::TestWithParam<CLineCase> {};

// Writing a second line after each case shows that no case leaves the stream failed or without its
// line feed.
TEST_P(ConsoleWriterTextTest, WritesUtf8AndLineFeedThenGoesOn)
{
    const CCapturedConsole console = CaptureConsole([] {
        WriteConsoleLine(ConsoleStream::Output, GetParam().line);
        WriteConsoleLine(ConsoleStream::Output, WideString(OLESTR("next")));
    });
    EXPECT_EQ(console.out, GetParam().bytes + "\nnext\n");
    EXPECT_FALSE(ConsoleStreamFailed(ConsoleStream::Output));
}

// A pair of surrogates becomes one four-byte sequence, and a lone high surrogate becomes the three
// bytes of U+FFFD. The literals are split before "b" because a hex escape would otherwise swallow
// that letter.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleWriterTextTest,
    ::testing::Values(CLineCase{"Empty", WideString(), ""},
                      CLineCase{"Ascii", WideString(OLESTR("Media Set Index: -4")), "Media Set Index: -4"},
                      CLineCase{"Latin1", WideString(OLESTR("\u00E9\u00FF")), "\xC3\xA9\xC3\xBF"},
                      CLineCase{"AboveLatin1", WideString(OLESTR("\u0100\u65E5")), "\xC4\x80\xE6\x97\xA5"},
                      CLineCase{"SurrogatePair", WideString(OLESTR("\U0001F600")), "\xF0\x9F\x98\x80"},
                      CLineCase{"LoneSurrogate", WideString{u'a', char16_t(0xD800), u'b'}, "a\xEF\xBF\xBD" "b"},
                      // A byte of a file name that was not UTF-8 goes out as it came in.
                      CLineCase{"EscapedByte", WideString{u'a', char16_t(0xDCE9), u'b'}, "a\xE9" "b"}),
    [](const ::testing::TestParamInfo<CLineCase>& info) { return info.param.name; });

// Error lines go to descriptor 2 only; nothing appears on descriptor 1.
TEST(ConsoleWriterTest, StandardErrorLinesGoToDescriptorTwo)
{
    const CCapturedConsole console =
        CaptureConsole([] { WriteConsoleLine(ConsoleStream::Error, WideString(OLESTR("Failed to load media sets"))); });
    EXPECT_EQ(console.out, "");
    EXPECT_EQ(console.err, "Failed to load media sets\n");
}

// Points standard output at a sink that refuses every write.
void BreakStandardOutput(bool closedPipe)
{
    int target = -1;
    if (closedPipe) {
        // As the process entry does: the write fails instead of killing us.
        std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        // The exit codes 90 and 91 mark a failed setup, which the death tests see as a wrong exit
        // code rather than a pass.
        if (::pipe(ends) != 0) std::_Exit(90);
        ::close(ends[0]);
        target = ends[1];
    } else {
        target = ::open("/dev/full", O_WRONLY);
    }
    // dup2 puts the sink on descriptor 1, so every later write to standard output hits it.
    if (target < 0 || ::dup2(target, 1) < 0) std::_Exit(91);
}

// Runs in the death test's child and reports through its exit code. The output stream's state is
// sampled after the first lost line and again after the second, to show it stays failed, while the
// error line is what the parent matches on standard error.
void FailedStreamStaysFailedWhileTheOtherWorks(bool closedPipe)
{
    BreakStandardOutput(closedPipe);
    WriteConsoleLine(ConsoleStream::Output, WideString(OLESTR("lost")));
    const bool failed = ConsoleStreamFailed(ConsoleStream::Output);
    WriteConsoleLine(ConsoleStream::Output, WideString(OLESTR("also lost")));
    WriteConsoleLine(ConsoleStream::Error, WideString(OLESTR("error stream still works")));
    // _Exit ends the child at once, with no static destructors or atexit handlers.
    std::_Exit(failed && ConsoleStreamFailed(ConsoleStream::Output) && !ConsoleStreamFailed(ConsoleStream::Error)
                   ? 0
                   : 1);
}

TEST(ConsoleWriterDeathTest, FullDeviceLeavesOutputFailedAndErrorWorking)
{
    // EXPECT_EXIT runs the body in a child process, so the failed stream never reaches other
    // tests.
    EXPECT_EXIT(FailedStreamStaysFailedWhileTheOtherWorks(false), ::testing::ExitedWithCode(0),
                "error stream still works");
}

TEST(ConsoleWriterDeathTest, ReaderThatWentAwayDoesNotKillTheRun)
{
    EXPECT_EXIT(FailedStreamStaysFailedWhileTheOtherWorks(true), ::testing::ExitedWithCode(0),
                "error stream still works");
}

// A whole run with its report going nowhere: the keywords are still written
// and the exit value is the run's own.
void RunWithBrokenOutput(const OLECHAR* argument, HRESULT expected)
{
    // /dev/full is chosen here, so the run writes its report into a sink that refuses everything.
    BreakStandardOutput(false);
    // No fixture runs in this child, so it initialises COM itself.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) std::_Exit(92);
    CTestHost host;
    host.AddItem("1");
    host.AddSet(3, WideString(OLESTR("A")));
    host.SetItems("3", {"1"});
    HRESULT hr = E_UNEXPECTED;
    {
        CTestHostRegistration registration(host);
        const OLECHAR* arguments[] = {OLESTR("quillfen"), argument};
        hr = RunQuillfen(2, arguments);
    }
    // An item in set A under the root should end up with "{Root}{A}".
    const bool written = host.Item("1").m_keywords == WideString(OLESTR("{Root}{A}"));
    // The keywords must be written exactly when the expected result is a success, and the ledger
    // must balance either way.
    std::_Exit(hr == expected && written == SUCCEEDED(expected) && host.Ledger().Problems().empty() ? 0 : 1);
}

TEST(ConsoleWriterDeathTest, FailedReportDoesNotStopTheRun)
{
    // The argument matches the catalog's path, and "^$" requires standard error to stay empty
    // through the whole run.
    EXPECT_EXIT(RunWithBrokenOutput(OLESTR("D:\\Archive\\Photos"), S_OK), ::testing::ExitedWithCode(0), "^$");
}

TEST(ConsoleWriterDeathTest, MessagesStillReachStandardErrorWhenTheReportCannot)
{
    // A path that differs from the active catalog's makes the run end with E_FAIL and write no
    // keywords, yet its message still reaches standard error.
    EXPECT_EXIT(RunWithBrokenOutput(OLESTR("D:\\Other"), E_FAIL), ::testing::ExitedWithCode(0),
                "Active catalog does not match requested catalog");
}

}  // namespace
