// The call wrappers turn every failed host call into the host-call error,
// carrying the failing HRESULT and, only when the failing object vouches for
// it, the error object the host left behind. The error boundary turns both
// kinds of error back into an HRESULT.
#include "host/host_call.h"

#include "support/test_host_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>

namespace {

// Builds on the host fixture so that each test can inspect the call log and the ledger of
// references.
class HostCallTest : public CHostTest {};

TEST_F(HostCallTest, CallThroughNullReferenceRaisesPointerErrorWithoutCalling)
{
    IHostCatalog* none = nullptr;
    try {
        // With a null object the wrapper raises E_POINTER before calling anything, and the error
        // carries no error object.
        HostGetValue<LONG>(none, &IHostCatalog::get_Index);
        FAIL() << "no host-call error raised";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
        // ErrorInfo hands out a count of its own, which is why the pointer is released whenever it
        // is not null.
        IErrorInfo* info = error.ErrorInfo();
        EXPECT_EQ(info, nullptr);
        if (info) info->Release();
    }
    // The empty call log shows that the host was never reached.
    EXPECT_TRUE(m_host.Calls().empty());
}

TEST_F(HostCallTest, SuccessfulGettersHandBackTheirValues)
{
    m_host.Catalog().m_index = -7;
    // The name holds an embedded null and is seven units long; Whole must return all seven, so the
    // string is carried by its length and not cut off at the null.
    m_host.Catalog().m_name = WideString(OLESTR("Pho\0tos"), 7);
    const CCountedRef<IHostCatalog> catalog = m_host.ObtainCatalog();
    EXPECT_EQ(HostGetValue<LONG>(catalog.Get(), &IHostCatalog::get_Index), -7);
    const CHostString name = HostGetString(catalog.Get(), &IHostCatalog::get_Name);
    EXPECT_EQ(name.Whole(), WideString(OLESTR("Pho\0tos"), 7));
    {
        // HostGetObject owns the count the getter returned rather than adding one, so the ledger
        // shows exactly one reference while sets lives and none once the block ends.
        const CCountedRef<IHostMediaSets> sets = HostGetObject<IHostMediaSets>(catalog.Get(), &IHostCatalog::get_MediaSets);
        EXPECT_NE(sets.Get(), nullptr);
        EXPECT_EQ(m_host.Ledger().References("sets"), 1) << "the getter's count is owned, not doubled";
    }
    EXPECT_EQ(m_host.Ledger().References("sets"), 0);
    // Calls are logged in order, each prefixed with the name of the object called; ObtainCatalog
    // adds no entry of its own.
    EXPECT_EQ(m_host.Calls(), (std::vector<std::string>{"catalog IHostCatalog::Index", "catalog IHostCatalog::Name",
                                                        "catalog IHostCatalog::MediaSets"}));
}

TEST_F(HostCallTest, ObjectGetterWithArgumentsPassesThemThrough)
{
    m_host.AddSet(4);
    m_host.AddSet(9);
    const CCountedRef<IHostCatalog> catalog = m_host.ObtainCatalog();
    const auto sets = HostGetObject<IHostMediaSets>(catalog.Get(), &IHostCatalog::get_MediaSets);
    // The argument is typed LONG{2} so that it matches the getter's parameter type exactly; index
    // 2 yields the second set added, whose Index is 9.
    const auto second = HostGetObject<IHostMediaSet>(sets.Get(), &IHostMediaSets::get_Item, LONG{2});
    EXPECT_EQ(HostGetValue<LONG>(second.Get(), &IHostMediaSet::get_Index), 9);
    EXPECT_EQ(m_host.Calls().at(1), "sets IHostMediaSets::Item(2)");
}

struct CErrorObjectCase {
    const char* name;
    HostErrorInfo mode;
    bool attached;
};

class HostCallErrorObjectTest : public HostCallTest, public ::testing::WithParamInterface<CErrorObjectCase> {};

TEST_P(HostCallErrorObjectTest, FailingCallRaisesItsHresultAndAttachesErrorObjectOnlyWhenVouchedFor)
{
    // Only Vouched, where the failing object vouches for the interface and an error object exists,
    // gets the object attached; disowned, unsupported or missing error objects leave the error
    // bare, while the HRESULT always comes through.
    m_host.SetErrorInfo(GetParam().mode);
    m_host.FailCall("IHostCatalog::Path", kDisconnected);
    const CCountedRef<IHostCatalog> catalog = m_host.ObtainCatalog();
    try {
        HostGetString(catalog.Get(), &IHostCatalog::get_Path);
        FAIL() << "no host-call error raised";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), kDisconnected);
        IErrorInfo* info = error.ErrorInfo();
        EXPECT_EQ(info != nullptr, GetParam().attached);
        if (info) info->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HostCallErrorObjectTest,
                         ::testing::Values(CErrorObjectCase{"NoErrorObject", HostErrorInfo::NotSet, false},
                                           CErrorObjectCase{"Vouched", HostErrorInfo::Vouched, true},
                                           CErrorObjectCase{"Disowned", HostErrorInfo::Disowned, false},
                                           CErrorObjectCase{"NoSupportInterface", HostErrorInfo::NoInterface,
                                                            false},
                                           CErrorObjectCase{"VouchedButMissing", HostErrorInfo::Missing, false}),
                         [](const ::testing::TestParamInfo<CErrorObjectCase>& info) { return info.param.name; });

TEST_F(HostCallTest, ErrorObjectIsAskedForWithTheIdentifierOfTheCalledInterface)
{
    m_host.SetErrorInfo(HostErrorInfo::Vouched);
    m_host.FailCall("IHostCatalog::Index", E_FAIL);
    const CCountedRef<IHostCatalog> catalog = m_host.ObtainCatalog();
    EXPECT_THROW(HostGetValue<LONG>(catalog.Get(), &IHostCatalog::get_Index), _com_error);
    const std::vector<std::string> all = m_host.Events();
    // The support query must name IHostCatalog, the interface whose call failed, and is looked for
    // among all the host's events.
    EXPECT_NE(std::find(all.begin(), all.end(), "catalog ISupportErrorInfo::InterfaceSupportsErrorInfo(IHostCatalog)"),
              all.end());
}

TEST_F(HostCallTest, CopiesOfTheErrorShareTheErrorObjectAndReleaseItOnce)
{
    m_host.SetErrorInfo(HostErrorInfo::Vouched);
    m_host.FailCall("IHostCatalog::Name", E_FAIL);
    const CCountedRef<IHostCatalog> catalog = m_host.ObtainCatalog();
    // One count of the test's own outlives the errors, so that its release
    // shows whether they gave back every count they took.
    IErrorInfo* held = nullptr;
    try {
        HostGetString(catalog.Get(), &IHostCatalog::get_Name);
        FAIL() << "no host-call error raised";
    } catch (const _com_error& error) {
        // held takes a count of its own from ErrorInfo, which has to outlive every error built in
        // this block.
        held = error.ErrorInfo();
        _com_error copy(error);
        _com_error assigned(E_FAIL);
        assigned = copy;
        const _com_error& same = assigned;  // the same object under another name, as aliasing code meets it
        // Copying and assigning share the error object by taking a count each; assigning an error
        // to itself through an alias must neither drop nor double that count.
        assigned = same;
        EXPECT_EQ(assigned.Error(), E_FAIL);
        IErrorInfo* shared = assigned.ErrorInfo();
        EXPECT_EQ(shared, held) << "a copy shares the error object";
        if (shared) shared->Release();
        // An error made with a count of its own, and copies without an error object.
        const _com_error counted(E_FAIL, held, true);
        const _com_error bare(E_POINTER);
        const _com_error bareCopy(bare);
        // Assigning an error without an error object gives back the count on the shared one, so
        // ErrorInfo then returns null.
        assigned = bareCopy;
        EXPECT_EQ(assigned.ErrorInfo(), nullptr);
    }
    ASSERT_NE(held, nullptr);
    // A return of 0 means the test's own count was the last one, so every error and every copy
    // gave back each count it took.
    EXPECT_EQ(held->Release(), 0u) << "the errors and their copies left a count behind";
}

struct CBoundaryCase {
    const char* name;
    std::function<HRESULT()> body;
    HRESULT expected;
};

class HostBoundaryTest : public ::testing::TestWithParam<CBoundaryCase> {};

TEST_P(HostBoundaryTest, TurnsTheBodysOutcomeIntoAnHresult)
{
    // HostBoundary returns the body's HRESULT unchanged when the body returns, success or failure
    // alike; a thrown host-call error yields its code and std::bad_alloc yields E_OUTOFMEMORY.
    EXPECT_EQ(HostBoundary(GetParam().body), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HostBoundaryTest,
    ::testing::Values(
        CBoundaryCase{"Success", [] { return S_OK; }, S_OK},
        CBoundaryCase{"PositiveStatusPassesThrough", [] { return S_FALSE; }, S_FALSE},
        CBoundaryCase{"ReturnedFailurePassesThrough", [] { return E_INVALIDARG; }, E_INVALIDARG},
        CBoundaryCase{"HostCallError", []() -> HRESULT { throw _com_error(static_cast<HRESULT>(0x800706BAu)); },
                      static_cast<HRESULT>(0x800706BAu)},
        CBoundaryCase{"OutOfMemory", []() -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY}),
    [](const ::testing::TestParamInfo<CBoundaryCase>& info) { return info.param.name; });

TEST(HostBoundaryFailureTest, HostCallErrorNeverReadsAsSuccess)
{
    // A host-call error built from a success code must still come out as a failed HRESULT, so a
    // caught error cannot read as success.
    EXPECT_TRUE(FAILED(HostBoundary([]() -> HRESULT { throw _com_error(S_OK); })));
    EXPECT_TRUE(FAILED(HostBoundary([]() -> HRESULT { throw _com_error(S_FALSE); })));
}

}  // namespace
