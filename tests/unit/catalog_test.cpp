// Attaching to the host's active catalog: the catalog must exist and report
// a non-empty path. What the catalog object holds afterwards decides which
// host reference the driver later gives back.
#include "app/catalog.h"

#include "support/test_host_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Calls = std::vector<std::string>;

class CatalogOpenTest : public CHostTest {};

// Open asks the application for its active catalog and then reads the catalog's Path. The catalog
// keeps one reference, and the application's count stays at the one `application` holds.
TEST_F(CatalogOpenTest, AttachesToTheActiveCatalogWhenItHasAPath)
{
    const auto application = m_host.ObtainApplication();
    CCatalog catalog;
    EXPECT_EQ(catalog.Open(application.Get()), S_OK);
    ASSERT_NE(catalog.Get(), nullptr);
    EXPECT_EQ(m_host.Calls(), (Calls{"app IHostApplication::ActiveCatalog", "catalog IHostCatalog::Path"}));
    EXPECT_EQ(m_host.Ledger().References("catalog"), 1);
    EXPECT_EQ(m_host.Ledger().References("app"), 1) << "the application is only borrowed";
}

TEST_F(CatalogOpenTest, NullApplicationIsRefusedWithoutAnyCall)
{
    CCatalog catalog;
    // A null application is refused before any host contact: no call, no COM plumbing and no
    // release show up in the ledger's events.
    EXPECT_EQ(catalog.Open(nullptr), E_INVALIDARG);
    EXPECT_EQ(catalog.Get(), nullptr);
    EXPECT_TRUE(m_host.Events().empty());
}

// One case: the script prepares the host, then come the expected result, whether Get() is non-null
// afterwards and the exact trace.
struct COpenCase {
    const char* name;
    std::function<void(CTestHost&)> script;
    HRESULT expected;
    bool holdsCatalog;
    Calls calls;
};

class CatalogOpenCaseTest : public CatalogOpenTest, public ::testing::WithParamInterface<COpenCase> {};

TEST_P(CatalogOpenCaseTest, ResultAndHeldCatalogFollowTheFailure)
{
    GetParam().script(m_host);
    const auto application = m_host.ObtainApplication();
    {
        CCatalog catalog;
        EXPECT_EQ(catalog.Open(application.Get()), GetParam().expected);
        EXPECT_EQ(catalog.Get() != nullptr, GetParam().holdsCatalog);
        EXPECT_EQ(m_host.Ledger().References("catalog"), GetParam().holdsCatalog ? 1 : 0);
        EXPECT_EQ(m_host.Calls(), GetParam().calls);
    }
    EXPECT_EQ(m_host.Ledger().References("catalog"), 0) << "destruction gives the catalog back";
}

const char* const kActiveCatalog = "app IHostApplication::ActiveCatalog";
const char* const kPath = "catalog IHostCatalog::Path";

// When ActiveCatalog fails or yields null, nothing is held and the host's failure or E_FAIL comes
// back. Once a catalog has been obtained it stays held even if its Path then fails, is null or is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogOpenCaseTest,
    ::testing::Values(
        COpenCase{"NoActiveCatalog", [](CTestHost& h) { h.CloseCatalog(); }, E_FAIL, false, Calls{kActiveCatalog}},
        COpenCase{"ActiveCatalogFails",
                  [](CTestHost& h) { h.FailCall("IHostApplication::ActiveCatalog", kDisconnected); }, kDisconnected,
                  false, Calls{kActiveCatalog}},
        COpenCase{"ActiveCatalogSucceedsWithNull",
                  [](CTestHost& h) { h.NullResult("IHostApplication::ActiveCatalog"); }, E_FAIL, false,
                  Calls{kActiveCatalog}},
        COpenCase{"PathFails", [](CTestHost& h) { h.FailCall("IHostCatalog::Path", kDisconnected); }, kDisconnected,
                  true, Calls{kActiveCatalog, kPath}},
        COpenCase{"PathNull", [](CTestHost& h) { h.Catalog().m_path = std::nullopt; }, E_FAIL, true,
                  Calls{kActiveCatalog, kPath}},
        COpenCase{"PathEmpty", [](CTestHost& h) { h.Catalog().m_path = WideString(); }, E_FAIL, true,
                  Calls{kActiveCatalog, kPath}},
        // The length decides, not the first character.
        COpenCase{"PathOfOneNul", [](CTestHost& h) { h.Catalog().m_path = WideString(1, OLECHAR(0)); }, S_OK, true,
                  Calls{kActiveCatalog, kPath}},
        COpenCase{"PathOfOneCharacter", [](CTestHost& h) { h.Catalog().m_path = WideString(OLESTR("x")); }, S_OK,
                  true, Calls{kActiveCatalog, kPath}}),
    [](const ::testing::TestParamInfo<COpenCase>& info) { return info.param.name; });

// Reopening gives up the held catalog first, so a reopen whose ActiveCatalog fails leaves Get()
// null and never the old catalog.
TEST_F(CatalogOpenTest, OpeningAgainGivesBackTheHeldCatalogBeforeAskingForTheActiveOne)
{
    const auto application = m_host.ObtainApplication();
    CCatalog catalog;
    ASSERT_EQ(catalog.Open(application.Get()), S_OK);
    // The first catalog object the host hands out has the ledger name "catalog#1".
    const std::string first = m_host.LedgerName(catalog.Get());
    ASSERT_EQ(first, "catalog#1");
    // The test reads the timeline from index 0, so the events it expects start with the reopen.
    m_host.ClearCalls();
    m_host.FailCall("IHostApplication::ActiveCatalog", E_FAIL);
    EXPECT_EQ(catalog.Open(application.Get()), E_FAIL);
    EXPECT_EQ(catalog.Get(), nullptr);
    const Calls timeline = m_host.Events();
    ASSERT_GE(timeline.size(), 2u);
    // The release comes before the new ActiveCatalog call, not after a new catalog is in hand.
    EXPECT_EQ(timeline[0], first + " released");
    EXPECT_EQ(timeline[1], kActiveCatalog);
}

// After two successful opens, the first catalog object has been released to zero and the second
// holds exactly one count, with no leak and no double count.
TEST_F(CatalogOpenTest, ReopeningKeepsExactlyOneCountOnTheNewCatalog)
{
    const auto application = m_host.ObtainApplication();
    CCatalog catalog;
    ASSERT_EQ(catalog.Open(application.Get()), S_OK);
    ASSERT_EQ(catalog.Open(application.Get()), S_OK);
    EXPECT_EQ(m_host.Ledger().References("catalog#1"), 0);
    EXPECT_EQ(m_host.Ledger().References("catalog#2"), 1);
}

}  // namespace
