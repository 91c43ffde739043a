// The run in process against the host stand-in, for what a run of the
// program cannot show: every host reference given back in the reverse order
// of creation, how often each item is written, what a run asks of the host,
// and the ways out that no catalog file can script (a host that does not run,
// no host registered, a thread in another apartment) with their message,
// exit value and the report written before them. The ways out that a
// catalog can script run end to end in tests/e2e/scenarios on both builds.
#include "app/driver.h"

#include "support/console_capture.h"
#include "support/example_listing.h"
#include "support/test_host_fixture.h"
#include "support/tree_shape.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using Calls = std::vector<std::string>;

// The application's three lines exactly as the run prints them; they open the expected output when
// only the catalog block fails to print.
const char* const kApplicationBlock =
    "Application Name: Lumora\n"
    "Application Version: 3.1\n"
    "Application Path: C:\\Apps\\Lumora\n";
// The catalog argument of an ordinary run; the mismatch test passes the same path with a trailing
// backslash, and that run ends with E_FAIL before it reads any set.
const OLECHAR* const kCatalogPath = OLESTR("D:\\Archive\\Photos");

class DriverTest : public CHostTest {
protected:
    // The example catalog: set A (3) with set B (5) below it.
    void SetUp() override
    {
        CHostTest::SetUp();
        // Item 1 starts with the keyword beach and item 2 with none, so a run's keyword pass has
        // one item that already carries a keyword and one that is empty.
        m_host.AddItem("1", WideString(OLESTR("beach")));
        m_host.AddItem("2");
        AddExampleSets(m_host);
        // Set A (3) holds both items and set B (5) holds only item 2, so item 2 ends with one
        // keyword path for each set, as the print-failure test checks.
        m_host.SetItems("3", {"1", "2"});
        m_host.SetItems("5", {"2"});
        // Registers the populated host so that the program can create it; the unregistered-host
        // test drops this again through m_registration.reset().
        RegisterHost();
    }

    // Runs the program in process with the given argument vector, program name first, and captures
    // its standard output, its standard error and the HRESULT it returns.
    CCapturedConsole Run(std::vector<const OLECHAR*> arguments)
    {
        return CaptureCall([&] { return RunQuillfen(static_cast<int>(arguments.size()), arguments.data()); });
    }
    // With no argument this is an ordinary two-argument run over kCatalogPath.
    CCapturedConsole Run(const OLECHAR* catalog = kCatalogPath) { return Run({OLESTR("quillfen"), catalog}); }
};

TEST_F(DriverTest, RunGivesBackTreeThenCatalogThenApplication)
{
    ASSERT_EQ(Run().hr, S_OK);
    const Calls events = m_host.Events();
    // The ASSERT guards the end-minus-four iterator below; the last four events must be the four
    // releases, innermost set first and application last.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(Calls(events.end() - 4, events.end()),
              (Calls{"set:5#1 released", "set:3#1 released", "catalog#1 released", "app#1 released"}));
}

TEST_F(DriverTest, SecondRunOverAnUnchangedCatalogWritesNothing)
{
    ASSERT_EQ(Run().hr, S_OK);
    m_host.ClearCalls();
    ASSERT_EQ(Run().hr, S_OK);
    // ClearCalls between the runs limits this count to the second run, which finds every item
    // already up to date and puts no keywords.
    EXPECT_EQ(CallsContaining("IHostAnnotations::Keywords(put)").size(), 0u);
    // Item 1 sits only in set A and item 2 in both sets; the expected counts are one write and two
    // writes.
    EXPECT_EQ(m_host.Writes("1").size(), 1u);
    EXPECT_EQ(m_host.Writes("2").size(), 2u);
}

struct CUsageCase {
    const char* name;
    std::vector<const OLECHAR*> arguments;
};

class DriverUsageTest : public DriverTest, public ::testing::WithParamInterface<CUsageCase> {};

TEST_P(DriverUsageTest, AnyOtherArgumentCountPrintsOnlyTheUsageLine)
{
    // Any wrong argument count ends with E_INVALIDARG and exit value 0x57, prints only the usage
    // line on standard error, and leaves the host untouched.
    const CCapturedConsole run = Run(GetParam().arguments);
    EXPECT_EQ(run.hr, E_INVALIDARG);
    EXPECT_EQ(ExitValueFor(run.hr), 0x57);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Usage: Quillfen.exe CatalogFileName\n");
    EXPECT_TRUE(m_host.Events().empty()) << "the host is never contacted";
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, DriverUsageTest,
    ::testing::Values(CUsageCase{"ThreeArguments", {OLESTR("quillfen"), OLESTR("a"), OLESTR("b"), OLESTR("c")}}),
    [](const ::testing::TestParamInfo<CUsageCase>& info) { return info.param.name; });

struct CFailureRow {
    const char* name;
    std::function<void(CTestHost&)> script;
    HRESULT hr;
    std::string out;
    std::string err;
};

class DriverFailureTest : public DriverTest, public ::testing::WithParamInterface<CFailureRow> {};

TEST_P(DriverFailureTest, EndsWithItsMessageItsHresultAndTheReportSoFar)
{
    // Each row scripts the host before the run; out holds whatever the report had printed before
    // the failure, compared exactly, as are the HRESULT and standard error.
    GetParam().script(m_host);
    const CCapturedConsole run = Run();
    EXPECT_EQ(run.hr, GetParam().hr);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_NE(ExitValueFor(run.hr), 0) << "a failed run never exits with 0";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DriverFailureTest,
    ::testing::Values(CFailureRow{"ApplicationDoesNotRun",
                                  [](CTestHost& h) {
                                      // SetRunnable(true) sends the run through
                                      // IRunnableObject::Run, which then fails with E_FAIL, so the
                                      // run stops before printing anything.
                                      h.SetRunnable(true);
                                      h.FailCall("IRunnableObject::Run", E_FAIL);
                                  },
                                  E_FAIL, "", "Failed to open application\n"}),
    [](const ::testing::TestParamInfo<CFailureRow>& info) { return info.param.name; });

TEST_F(DriverTest, UnregisteredHostFailsToOpenTheApplication)
{
    // Without the registration there is nothing to create the application from, so creation fails
    // with REGDB_E_CLASSNOTREG.
    m_registration.reset();
    const CCapturedConsole run = Run();
    EXPECT_EQ(run.hr, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Failed to open application\n");
}

TEST_F(DriverTest, ThreadAlreadyInAnotherApartmentFailsToInitializeCom)
{
    // A fresh thread that has already joined a single-threaded apartment
    // cannot join the multithreaded one.
    CCapturedConsole run;
    // A fresh thread leaves the test thread's apartment alone; it joins a single-threaded
    // apartment first, so the run's own multithreaded initialization fails with
    // RPC_E_CHANGED_MODE.
    std::thread([&] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        run = Run();
    }).join();
    // join has returned before run is read, so the captured result is complete.
    EXPECT_EQ(run.hr, RPC_E_CHANGED_MODE);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Failed to initialize COM\n");
    EXPECT_TRUE(m_host.Calls().empty());
}

TEST_F(DriverTest, MismatchChangesNoKeywordAndBuildsNoTree)
{
    ASSERT_EQ(Run(OLESTR("D:\\Archive\\Photos\\")).hr, E_FAIL);
    EXPECT_EQ(CallsContaining("catalog IHostCatalog::MediaSets").size(), 0u);
    EXPECT_TRUE(m_host.Writes("1").empty());
}

struct CSilentFailure {
    const char* name;
    std::function<void(CTestHost&)> script;
    std::string out;
};

class DriverSilentPrintFailureTest : public DriverTest, public ::testing::WithParamInterface<CSilentFailure> {};

TEST_P(DriverSilentPrintFailureTest, PrintFailureNeitherStopsTheRunNorChangesItsResult)
{
    GetParam().script(m_host);
    const CCapturedConsole run = Run();
    EXPECT_EQ(run.hr, S_OK);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(m_host.Item("2").m_keywords, WideString(OLESTR("{Root}{A};{Root}{A}{B}")))
        << "the keyword pass still runs";
}

INSTANTIATE_TEST_SUITE_P(
    Prints, DriverSilentPrintFailureTest,
    ::testing::Values(CSilentFailure{"CatalogBlock",
                                     [](CTestHost& h) { h.FailCall("IHostCatalog::Index", E_FAIL, 1, "catalog"); },
                                     std::string(kApplicationBlock) + kExampleListing}),
    [](const ::testing::TestParamInfo<CSilentFailure>& info) { return info.param.name; });

struct CExitCase {
    const char* name;
    HRESULT hr;
    int exit;
};

class ExitValueTest : public ::testing::TestWithParam<CExitCase> {};

// Success codes map to 0; a failure maps to its HRESULT's low byte, so E_FAIL gives 5,
// E_INVALIDARG 0x57 and REGDB_E_CLASSNOTREG 0x54, and a failure whose low byte is zero, such as
// 0x80040100, maps to 1 so that it still reads as a failure.
TEST_P(ExitValueTest, ShellSeesZeroOnlyForSuccess) { EXPECT_EQ(ExitValueFor(GetParam().hr), GetParam().exit); }

INSTANTIATE_TEST_SUITE_P(
    Results, ExitValueTest,
    ::testing::Values(CExitCase{"Success", S_OK, 0}, CExitCase{"PositiveStatus", S_FALSE, 0},
                      CExitCase{"Fail", E_FAIL, 5}, CExitCase{"InvalidArgument", E_INVALIDARG, 0x57},
                      CExitCase{"Cycle", HRESULT_FROM_WIN32(ERROR_CIRCULAR_DEPENDENCY), 0x23},
                      CExitCase{"LowByteZero", static_cast<HRESULT>(0x80040100u), 1},
                      CExitCase{"ClassNotRegistered", REGDB_E_CLASSNOTREG, 0x54}),
    [](const ::testing::TestParamInfo<CExitCase>& info) { return info.param.name; });

}  // namespace
