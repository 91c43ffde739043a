// The application and catalog blocks of the report: every value read from
// the host when its line is written, a failed read ending the block without a
// partial line, and the text written as UTF-8 exactly as the host gave it up
// to its first NUL.
#include "app/application.h"
#include "app/catalog.h"

#include "support/console_capture.h"
#include "support/test_host_fixture.h"

#include <gtest/gtest.h>

namespace {

// Attach clears the host's call log last, so Calls() then shows only the reads made by the report.
class InfoReportTest : public CHostTest {
protected:
    // An application and catalog as a run has them once attached.
    void Attach()
    {
        RegisterHost();
        ASSERT_EQ(m_application.Open(), S_OK);
        ASSERT_EQ(m_catalog.Open(m_application.Get()), S_OK);
        m_host.ClearCalls();
    }

    CApplication m_application;
    CCatalog m_catalog;
};

// The lines come out in the same order as the reads, one host call per line.
TEST_F(InfoReportTest, ApplicationBlockIsThreeLinesReadInOrder)
{
    Attach();
    const CCapturedConsole console = CaptureCall([&] { return m_application.PrintInfo(); });
    EXPECT_EQ(console.hr, S_OK);
    EXPECT_EQ(console.out, "Application Name: Lumora\nApplication Version: 3.1\nApplication Path: C:\\Apps\\Lumora\n");
    EXPECT_EQ(console.err, "");
    EXPECT_EQ(m_host.Calls(), (std::vector<std::string>{"app IHostApplication::Name", "app IHostApplication::Version",
                                                        "app IHostApplication::Path"}));
}

TEST_F(InfoReportTest, CatalogBlockIsThreeLinesReadInOrder)
{
    Attach();
    const CCapturedConsole console = CaptureCall([&] { return m_catalog.PrintInfo(); });
    EXPECT_EQ(console.hr, S_OK);
    EXPECT_EQ(console.out, "Catalog Index: 1\nCatalog Name: Photos\nCatalog Path: D:\\Archive\\Photos\n");
    EXPECT_EQ(m_host.Calls(), (std::vector<std::string>{"catalog IHostCatalog::Index", "catalog IHostCatalog::Name",
                                                        "catalog IHostCatalog::Path"}));
}

// Without Attach, both references are empty. PrintInfo refuses with E_INVALIDARG before it writes
// anything or touches the host.
TEST_F(InfoReportTest, EmptyReferencesAreRefusedAndWriteNothing)
{
    HRESULT applicationResult = S_OK;
    HRESULT catalogResult = S_OK;
    const CCapturedConsole console = CaptureConsole([&] {
        applicationResult = m_application.PrintInfo();
        catalogResult = m_catalog.PrintInfo();
    });
    EXPECT_EQ(applicationResult, E_INVALIDARG);
    EXPECT_EQ(catalogResult, E_INVALIDARG);
    EXPECT_EQ(console.out, "");
    EXPECT_TRUE(m_host.Events().empty());
}

// label picks the object whose block is printed and names that object for the failure. operation
// is the read that fails, and written is the output expected from the lines before it.
struct CFailedReadCase {
    const char* name;
    const char* label;
    const char* operation;
    const char* written;
};

class InfoReportFailedReadTest : public InfoReportTest, public ::testing::WithParamInterface<CFailedReadCase> {};

TEST_P(InfoReportFailedReadTest, LinesBeforeStayAndTheFailedLineIsNotStarted)
{
    Attach();
    // The named read fails with kDisconnected, and PrintInfo must return that same code.
    m_host.FailCall(GetParam().operation, kDisconnected, 1, GetParam().label);
    const CCapturedConsole console = CaptureCall([&] {
        return std::string(GetParam().label) == "app" ? m_application.PrintInfo() : m_catalog.PrintInfo();
    });
    EXPECT_EQ(console.hr, kDisconnected);
    EXPECT_EQ(console.out, GetParam().written);
}

// A failure on the first read leaves no output at all, and each later failure keeps only the
// complete lines before it. No label is written before its value has been read.
INSTANTIATE_TEST_SUITE_P(
    Reads, InfoReportFailedReadTest,
    ::testing::Values(CFailedReadCase{"ApplicationName", "app", "IHostApplication::Name", ""},
                      CFailedReadCase{"ApplicationVersion", "app", "IHostApplication::Version",
                                      "Application Name: Lumora\n"},
                      CFailedReadCase{"ApplicationPath", "app", "IHostApplication::Path",
                                      "Application Name: Lumora\nApplication Version: 3.1\n"},
                      CFailedReadCase{"CatalogIndex", "catalog", "IHostCatalog::Index", ""},
                      CFailedReadCase{"CatalogName", "catalog", "IHostCatalog::Name", "Catalog Index: 1\n"},
                      CFailedReadCase{"CatalogPath", "catalog", "IHostCatalog::Path",
                                      "Catalog Index: 1\nCatalog Name: Photos\n"}),
    [](const ::testing::TestParamInfo<CFailedReadCase>& info) { return info.param.name; });

// text is what the host returns as the application name, with nullopt standing for a null BSTR.
struct CValueCase {
    const char* name;
    OptionalText text;
    const char* line;
};

class InfoReportTextTest : public InfoReportTest, public ::testing::WithParamInterface<CValueCase> {};

TEST_P(InfoReportTextTest, HostTextIsWrittenAsReceivedUpToItsFirstNul)
{
    // The name is set before Attach, so only the first line of the block changes between cases.
    m_host.Application().m_name = GetParam().text;
    Attach();
    const CCapturedConsole console = CaptureConsole([&] { (void)m_application.PrintInfo(); });
    const std::string expected =
        std::string(GetParam().line) + "\nApplication Version: 3.1\nApplication Path: C:\\Apps\\Lumora\n";
    EXPECT_EQ(console.out, expected);
}

// Null and empty names print the same. The embedded NUL cuts the name to "Lum", and surrounding
// spaces are kept. A surrogate pair must become one four-byte UTF-8 sequence rather than two
// encoded halves.
INSTANTIATE_TEST_SUITE_P(
    Texts, InfoReportTextTest,
    ::testing::Values(
        CValueCase{"Empty", WideString(), "Application Name: "},
        CValueCase{"Null", std::nullopt, "Application Name: "},
        CValueCase{"EmbeddedNul", WideString(OLESTR("Lum\0ora"), 7), "Application Name: Lum"},
        CValueCase{"SpacesKept", WideString(OLESTR("  Lumora  ")), "Application Name:   Lumora  "},
        CValueCase{"Latin1", WideString(OLESTR("\u00C9t\u00E9")), "Application Name: \xC3\x89t\xC3\xA9"},
        CValueCase{"AboveLatin1", WideString(OLESTR("\u65E5\u672C")), "Application Name: \xE6\x97\xA5\xE6\x9C\xAC"},
        CValueCase{"SurrogatePair", WideString(OLESTR("\U0001F600")), "Application Name: \xF0\x9F\x98\x80"}),
    [](const ::testing::TestParamInfo<CValueCase>& info) { return info.param.name; });

// The catalog index to report, and the first line expected for it.
struct CIndexCase {
    const char* name;
    LONG index;
    const char* line;
};

class InfoReportIndexTest : public InfoReportTest, public ::testing::WithParamInterface<CIndexCase> {};

// Only the first line, the index line, is compared.
TEST_P(InfoReportIndexTest, CatalogIndexIsPlainSignedDecimal)
{
    m_host.Catalog().m_index = GetParam().index;
    Attach();
    const CCapturedConsole console = CaptureConsole([&] { (void)m_catalog.PrintInfo(); });
    EXPECT_EQ(console.out.substr(0, console.out.find('\n')), GetParam().line);
}

// The values are printed as plain decimal with no grouping separators, down to both ends of LONG.
// The smallest value is written as -2147483647 - 1 because the literal 2147483648 does not fit in
// a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Numbers, InfoReportIndexTest,
                         ::testing::Values(CIndexCase{"Zero", 0, "Catalog Index: 0"},
                                           CIndexCase{"Negative", -4, "Catalog Index: -4"},
                                           CIndexCase{"NoGrouping", 1234567, "Catalog Index: 1234567"},
                                           CIndexCase{"Largest", 2147483647, "Catalog Index: 2147483647"},
                                           CIndexCase{"Smallest", static_cast<LONG>(-2147483647 - 1),
                                                      "Catalog Index: -2147483648"}),
                         [](const ::testing::TestParamInfo<CIndexCase>& info) { return info.param.name; });

}  // namespace
