// Scripted faults and the call trace of the host stand-in: which call a fault
// hits, what a failed call leaves for the caller's error path, and the exact
// lines a run of calls writes.
#include "hostsim_test_support.h"

#include "host/host_call.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

// Set "May" has no id, so its id is its index "5", and its parent is "spring". The fault list is
// spliced in verbatim as the "faults" value.
std::string CatalogWithFaults(const std::string& faults)
{
    return R"({
      "items": [{"id": "photo-7", "keywords": "beach"}, {"id": 8}],
      "sets": [
        {"index": 3, "id": "spring", "name": "Spring", "items": ["photo-7", 8]},
        {"index": 5, "name": "May", "parent": "spring", "items": [8]}
      ],
      "faults": )" + faults + "}";
}

// Reads each set's name through its own object: Name calls on two objects.
std::vector<HRESULT> ReadSetNames(IHostApplication* application, std::vector<bool>& wasNull)
{
    // OpenSets reaches the sets collection through the application.
    CCountedRef<IHostMediaSets> sets;
    OpenSets(application, sets.Put());
    std::vector<HRESULT> results;
    // Position 1 is "Spring" and position 2 is "May". The Name calls go to two separate objects,
    // so "nth" must count across objects.
    for (LONG position = 1; position <= 2; ++position) {
        CCountedRef<IHostMediaSet> set;
        EXPECT_EQ(sets->get_Item(position, set.Put()), S_OK);
        CHostString name;
        results.push_back(set->get_Name(name.Put()));
        // A failing call also leaves the name null, as the FirstByDefault case shows, and so does
        // a null fault.
        wasNull.push_back(name.IsNull());
    }
    return results;
}

struct CNthCase {
    const char* name;
    const char* faults;
    std::vector<HRESULT> results;
    std::vector<bool> nulls;
};

class FaultCountTest : public CHostOverCatalogTest, public ::testing::WithParamInterface<CNthCase> {
protected:
    // GetParam is available in the fixture's constructor, so each case builds its own catalog
    // before the host starts.
    FaultCountTest() : CHostOverCatalogTest(CatalogWithFaults(GetParam().faults)) {}
};

TEST_P(FaultCountTest, TheNthCallOverAllObjectsIsHit)
{
    std::vector<bool> nulls;
    EXPECT_EQ(ReadSetNames(m_application.Get(), nulls), GetParam().results);
    EXPECT_EQ(nulls, GetParam().nulls);
}

// When "nth" is absent, the first Name call is hit. 0x80004005 is E_FAIL. -2147024809 is
// E_INVALIDARG written as a signed decimal. A fault for call 3 or for another operation changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultCountTest,
    ::testing::Values(
        CNthCase{"NoFault", "[]", {S_OK, S_OK}, {false, false}},
        CNthCase{"FirstByDefault", R"([{"call": "IHostMediaSet::Name", "hr": "0x80010108"}])",
                 {static_cast<HRESULT>(0x80010108u), S_OK}, {true, false}},
        CNthCase{"SecondObject", R"([{"call": "IHostMediaSet::Name", "nth": 2, "hr": "0x8007000E"}])",
                 {S_OK, E_OUTOFMEMORY}, {false, true}},
        CNthCase{"NullResult", R"([{"call": "IHostMediaSet::Name", "nth": 2, "null": true}])",
                 {S_OK, S_OK}, {false, true}},
        CNthCase{"BeyondTheCalls", R"([{"call": "IHostMediaSet::Name", "nth": 3, "hr": "0x80004005"}])",
                 {S_OK, S_OK}, {false, false}},
        CNthCase{"OtherOperation", R"([{"call": "IHostMediaSet::Index", "hr": "0x80004005"}])",
                 {S_OK, S_OK}, {false, false}},
        CNthCase{"BothCalls", R"([{"call": "IHostMediaSet::Name", "hr": "0x80004005"},
                                  {"call": "IHostMediaSet::Name", "nth": 2, "hr": -2147024809}])",
                 {E_FAIL, E_INVALIDARG}, {true, true}}),
    [](const ::testing::TestParamInfo<CNthCase>& info) { return std::string(info.param.name); });

TEST(FaultTest, NullFaultsGiveNullObjectsEvenWhereThereIsOne)
{
    CHostOverCatalog host(CatalogWithFaults(R"([{"call": "IHostMediaSet::Parent", "null": true},
                                                {"call": "IHostApplication::ActiveCatalog", "nth": 2, "null": true}])"));
    CCountedRef<IHostApplication> application;
    ASSERT_EQ(host.Create(application.Put()), S_OK);
    CCountedRef<IHostCatalog> none;
    CCountedRef<IHostMediaSet> may, parent;
    // OpenSet has already made the first ActiveCatalog call, so the direct call below is the
    // second one, which the script hits.
    OpenSet(application.Get(), 2, may.Put());
    // A null fault still returns S_OK, even though May has a real parent.
    EXPECT_EQ(may->get_Parent(parent.Put()), S_OK);
    EXPECT_EQ(parent.Get(), nullptr);
    EXPECT_EQ(may->get_Parent(parent.Put()), S_OK);
    EXPECT_NE(parent.Get(), nullptr) << "only the first call was scripted";
    EXPECT_EQ(application->get_ActiveCatalog(none.Put()), S_OK);
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(FaultTest, CreationFaultsFailOrGiveNothing)
{
    CHostOverCatalog host(CatalogWithFaults(R"([{"call": "CreateInstance", "hr": "0x80080005"},
                                                {"call": "CreateInstance", "nth": 2, "null": true}])"));
    IUnknown* object = nullptr;
    IClassFactory* factory = host.Factory();
    // The factory is called directly, so each call counts as one creation. host.Create below is
    // the third, past both scripted faults.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
              static_cast<HRESULT>(0x80080005u));
    EXPECT_EQ(object, nullptr);
    // The second fault gives success with no object, unlike the first, which fails outright.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_EQ(object, nullptr);
    CCountedRef<IHostApplication> third;
    EXPECT_EQ(host.Create(third.Put()), S_OK);
    EXPECT_NE(third.Get(), nullptr);
    EXPECT_EQ(host.Trace(), std::vector<std::string>{}) << "creation is not an interface call";
}

// In process the host's process is the client's: a fault that ends the host
// kills both at that call, before it has any effect, and the catalog keeps
// what was last saved, here the file as it was.
TEST(FaultDeathTest, AnExitFaultKillsTheProcessAtThatCallWithoutSaving)
{
    // Keywords(put) is the call that stores a list, so an exit fault on the second put dies before
    // anything is saved.
    CHostOverCatalog host(CatalogWithFaults(R"j([{"call": "IHostAnnotations::Keywords(put)", "nth": 2, "exit": true}])j"));
    const std::string before = ReadFileText(host.CatalogFile());
    // EXPECT_EXIT runs this in a child process. std::exit(0) is reached only if the fault did not
    // fire, and the SIGKILL matcher would then fail.
    const auto putTwice = [&] {
        CCountedRef<IHostApplication> application;
        CCountedRef<IHostAnnotations> annotations;
        host.Create(application.Put());
        OpenAnnotations(application.Get(), 1, 1, annotations.Put());
        annotations->put_Keywords(TestBstr(OLESTR("beach;a")).Get());
        annotations->put_Keywords(TestBstr(OLESTR("beach;a;b")).Get());
        std::exit(0);
    };
    EXPECT_EXIT(putTwice(), ::testing::KilledBySignal(SIGKILL), "");
    // These reads run in the parent after the child was killed, so they show only what the child
    // left behind.
    EXPECT_EQ(ReadFileText(host.CatalogFile()), before) << "the changed list was never saved";
    const std::vector<std::string> trace = host.Trace();
    ASSERT_FALSE(trace.empty());
    // The trace ends with the second put. The call was recorded before the process died.
    EXPECT_EQ(trace.back(), "annotations:photo-7 IHostAnnotations::Keywords(put)")
        << "the fatal call is traced, the host's last line is not written";
}

TEST(FaultTest, AFailedCallLeavesAnErrorObjectForTheCallWrapper)
{
    CHostOverCatalog host(CatalogWithFaults(R"([{"call": "IHostMediaSets::Item", "nth": 2, "hr": "0x80010108"}])"));
    CCountedRef<IHostApplication> application;
    ASSERT_EQ(host.Create(application.Put()), S_OK);
    CCountedRef<IHostMediaSets> sets;
    OpenSets(application.Get(), sets.Put());
    // HostGetObject throws _com_error when a call fails. The first Item call is not scripted, so
    // it must not throw.
    EXPECT_NO_THROW(HostGetObject<IHostMediaSet>(sets.Get(), &IHostMediaSets::get_Item, LONG{1}));
    try {
        HostGetObject<IHostMediaSet>(sets.Get(), &IHostMediaSets::get_Item, LONG{2});
        FAIL() << "the second Item call is scripted to fail";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), static_cast<HRESULT>(0x80010108u));
        CCountedRef<IErrorInfo> info;
        *info.Put() = error.ErrorInfo();  // a reference of its own
        ASSERT_NE(info.Get(), nullptr);
        GUID guid{};
        EXPECT_EQ(info->GetGUID(&guid), S_OK);
        // The error object names the interface whose call failed. Its description gives the
        // operation and the failing HRESULT in hex.
        EXPECT_TRUE(guid == IID_IHostMediaSets);
        CHostString description;
        EXPECT_EQ(info->GetDescription(description.Put()), S_OK);
        EXPECT_EQ(description.Whole(), OLESTR("IHostMediaSets::Item failed with 0x80010108"));
    }
}

TEST(TraceTest, OneLinePerCallWithLabelsPositionsAndThePut)
{
    // Only the first put is scripted to fail. The second succeeds, and both are traced.
    CHostOverCatalog host(CatalogWithFaults(R"j([{"call": "IHostAnnotations::Keywords(put)", "hr": "0x80004005"}])j"));
    CCountedRef<IHostApplication> application;
    ASSERT_EQ(host.Create(application.Put()), S_OK);
    CCountedRef<IHostCatalog> catalog;
    CCountedRef<IHostMediaSets> sets;
    CCountedRef<IHostMediaSet> may, spring;
    CCountedRef<IHostMediaItems> items;
    CCountedRef<IHostMediaItem> item;
    CCountedRef<IHostAnnotations> annotations;
    LONG value = 0;
    CHostString text;
    const CHostString written = TestBstr(OLESTR("x"));
    // Each line is the object's label and then the call. Labels carry the set or item id, and Item
    // calls also show their position.
    application->get_ActiveCatalog(catalog.Put());
    catalog->get_MediaSets(sets.Put());
    sets->get_Count(&value);
    sets->get_Item(2, may.Put());
    may->get_Parent(spring.Put());
    spring->get_MediaItems(items.Put());
    items->get_Item(1, item.Put());
    item->get_Annotations(annotations.Put());
    annotations->get_Keywords(text.Put());
    EXPECT_EQ(annotations->put_Keywords(written.Get()), E_FAIL);
    EXPECT_EQ(annotations->put_Keywords(written.Get()), S_OK);
    // Neither IUnknown, IDispatch nor the placeholders are traced.
    UINT count = 0;
    // None of these four calls may add a line to the trace.
    annotations->GetTypeInfoCount(&count);
    annotations->Reserved47();
    annotations->AddRef();
    annotations->Release();
    // A position past the two sets is still traced, with the argument as given.
    sets->get_Item(9, may.Put());

    EXPECT_EQ(host.Trace(), (std::vector<std::string>{
                                "app IHostApplication::ActiveCatalog",
                                "catalog IHostCatalog::MediaSets",
                                "sets IHostMediaSets::Count",
                                "sets IHostMediaSets::Item(2)",
                                "set:5 IHostMediaSet::Parent",
                                "set:spring IHostMediaSet::MediaItems",
                                "items:spring IHostMediaItems::Item(1)",
                                "item:photo-7 IHostMediaItem::Annotations",
                                "annotations:photo-7 IHostAnnotations::Keywords",
                                "annotations:photo-7 IHostAnnotations::Keywords(put)",
                                "annotations:photo-7 IHostAnnotations::Keywords(put)",
                                "sets IHostMediaSets::Item(9)",
                            }));
}

TEST(TraceTest, TheLastLineCountsTheReferencesClientsStillHold)
{
    CHostOverCatalog host(CatalogWithFaults("[]"));
    CCountedRef<IHostApplication> application;
    CCountedRef<IHostCatalog> catalog, again;
    ASSERT_EQ(host.Create(application.Put()), S_OK);
    // Two ActiveCatalog calls and one Reset leave two client references: application and catalog.
    application->get_ActiveCatalog(catalog.Put());
    application->get_ActiveCatalog(again.Put());
    again.Reset();
    host.State().Shutdown();
    // The second Shutdown must not write the closing line again.
    host.State().Shutdown();
    const std::vector<std::string> trace = host.Trace();
    // The trace holds the two ActiveCatalog lines and then the closing line.
    ASSERT_EQ(trace.size(), 3u) << "the end is written once";
    EXPECT_EQ(trace.back(), "references held by clients: 2");
}

}  // namespace
