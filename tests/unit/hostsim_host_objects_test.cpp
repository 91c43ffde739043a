// The host stand-in's object model as a client sees it through the vtables:
// values, null results, collections, the keyword put, and creation of the
// application object from a good, a missing or a broken catalog.
#include "hostsim_test_support.h"

#include "platform/utf8.h"

namespace {

// The visible set list skips the hidden first set, so position 1 is "Trips" (index 5) and position
// 2 is the set with index -1 whose name and items are null. "Trips" lists items [3, 1, 3], so its
// positions 1 and 3 both reach item 3, which has no keywords key, and position 2 reaches item 1,
// whose keywords hold an escaped NUL. The hidden "top" set is reached only as the parent of
// "Trips".
constexpr const char* kCatalog = R"({
  "application": {"name": "Lumora", "version": null, "path": "C:\\Apps\\Lumora"},
  "catalog": {"index": 4, "name": "Trips"},
  "items": [
    {"id": 1, "keywords": "sea\u0000side"},
    {"id": "b", "keywords": null},
    {"id": 3}
  ],
  "sets": [
    {"index": 3, "id": "top", "name": "2007", "hidden": true, "items": [1]},
    {"index": 5, "name": "Trips", "parent": "top", "items": [3, 1, 3], "skipped": 9},
    {"index": -1, "name": null, "items": null}
  ]
})";

// Each test gets a fresh host over kCatalog, and the base class's SetUp has already created
// m_application through the class factory.
class HostObjectsTest : public CHostOverCatalogTest {
protected:
    HostObjectsTest() : CHostOverCatalogTest(kCatalog) {}
};

TEST_F(HostObjectsTest, ApplicationAndCatalogReportTheFile)
{
    CHostString name, version, path, catalogName, catalogPath;
    EXPECT_EQ(m_application->get_Name(name.Put()), S_OK);
    EXPECT_EQ(m_application->get_Version(version.Put()), S_OK);
    EXPECT_EQ(m_application->get_Path(path.Put()), S_OK);
    EXPECT_EQ(name.Whole(), OLESTR("Lumora"));
    EXPECT_TRUE(version.IsNull()) << "null in the file is a null BSTR";
    EXPECT_EQ(path.Whole(), OLESTR("C:\\Apps\\Lumora"));

    // Every value read so far comes from the "application" object of the file, and the null
    // version comes back as a null BSTR rather than an empty one.
    CCountedRef<IHostCatalog> catalog;
    ASSERT_EQ(m_application->get_ActiveCatalog(catalog.Put()), S_OK);
    LONG index = 0;
    EXPECT_EQ(catalog->get_Index(&index), S_OK);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(catalog->get_Name(catalogName.Put()), S_OK);
    EXPECT_EQ(catalogName.Whole(), OLESTR("Trips"));
    EXPECT_EQ(catalog->get_Path(catalogPath.Put()), S_OK);
    // The catalog object in the file has no path key, so the path reported is the file the host
    // loaded, widened from UTF-8 for the comparison.
    EXPECT_EQ(catalogPath.Whole(), FromUtf8(m_host.CatalogFile().string()));
}

// Of the three sets in the file, the hidden one is not counted, which leaves 2. "Trips" is at
// level 2 because its parent "top" is a top-level set.
TEST_F(HostObjectsTest, HiddenSetsAreLeftOutOfTheListButServeAsParents)
{
    CCountedRef<IHostMediaSets> sets;
    OpenSets(m_application.Get(), sets.Put());
    LONG count = 0;
    EXPECT_EQ(sets->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);

    CCountedRef<IHostMediaSet> trips, parent, grandparent;
    ASSERT_EQ(sets->get_Item(1, trips.Put()), S_OK);
    LONG index = 0, level = 0;
    VARIANT_BOOL skipped = 0;
    EXPECT_EQ(trips->get_Index(&index), S_OK);
    EXPECT_EQ(trips->get_Level(&level), S_OK);
    EXPECT_EQ(trips->get_IsSkipped(&skipped), S_OK);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(level, 2);
    // The file holds 9, so the value is passed on unchanged and not turned into VARIANT_TRUE.
    EXPECT_EQ(skipped, 9) << "an integer is passed on as that VARIANT_BOOL";

    // The parent is found through the "parent" id even though that set is hidden from the list.
    ASSERT_EQ(trips->get_Parent(parent.Put()), S_OK);
    ASSERT_NE(parent.Get(), nullptr);
    CHostString name;
    EXPECT_EQ(parent->get_Name(name.Put()), S_OK);
    EXPECT_EQ(name.Whole(), OLESTR("2007"));
    // A missing parent is a success with a null pointer, not an error.
    EXPECT_EQ(parent->get_Parent(grandparent.Put()), S_OK);
    EXPECT_EQ(grandparent.Get(), nullptr) << "a top-level set has no parent";
}

// A one-based position in the list of two visible sets, and the HRESULT that get_Item must return
// for it.
struct CPositionCase {
    LONG position;
    HRESULT expected;
};

class CollectionPositionTest : public HostObjectsTest, public ::testing::WithParamInterface<CPositionCase> {};

TEST_P(CollectionPositionTest, PositionsRunFromOneToCount)
{
    CCountedRef<IHostMediaSets> sets;
    OpenSets(m_application.Get(), sets.Put());
    CCountedRef<IHostMediaSet> set;
    EXPECT_EQ(sets->get_Item(GetParam().position, set.Put()), GetParam().expected);
    // On failure the out pointer must be left null, and on success it must not be.
    EXPECT_EQ(set.Get() != nullptr, SUCCEEDED(GetParam().expected));

    CCountedRef<IHostMediaSet> trips;
    CCountedRef<IHostMediaItems> items;
    CCountedRef<IHostMediaItem> item;
    ASSERT_EQ(sets->get_Item(1, trips.Put()), S_OK);
    // The set check and the item check use different bounds, so each case tests both. Position 0
    // is refused for the sets but gives item 1 of "Trips". Position 2 is accepted for both.
    // Position 3 is refused for the sets and gives item 4, which is also refused.
    ASSERT_EQ(trips->get_MediaItems(items.Put()), S_OK);
    // The items of "Trips" are three too (one of them twice), so the same bounds hold.
    EXPECT_EQ(items->get_Item(GetParam().position + 1, item.Put()),
              GetParam().position + 1 <= 3 && GetParam().position + 1 >= 1 ? S_OK : E_INVALIDARG);
}

// 0 and 3 lie just outside 1..2. The smallest LONG must be refused as well, and adding one to it
// in the item check still fits in a LONG.
INSTANTIATE_TEST_SUITE_P(Bounds, CollectionPositionTest,
                         ::testing::Values(CPositionCase{0, E_INVALIDARG}, CPositionCase{1, S_OK},
                                           CPositionCase{2, S_OK}, CPositionCase{3, E_INVALIDARG},
                                           CPositionCase{-2147483647 - 1, E_INVALIDARG}));

// Position 2 is the set whose items and name are null. A null item list gives S_OK with no
// collection, and a null name gives a null BSTR.
TEST_F(HostObjectsTest, ANullItemListGivesNoCollection)
{
    CCountedRef<IHostMediaSet> set;
    OpenSet(m_application.Get(), 2, set.Put());
    CCountedRef<IHostMediaItems> items;
    EXPECT_EQ(set->get_MediaItems(items.Put()), S_OK);
    EXPECT_EQ(items.Get(), nullptr);
    CHostString name;
    EXPECT_EQ(set->get_Name(name.Put()), S_OK);
    EXPECT_TRUE(name.IsNull());
}

TEST_F(HostObjectsTest, KeywordListsKeepEmbeddedNulsAndNulls)
{
    CCountedRef<IHostAnnotations> seaside, absent;
    OpenAnnotations(m_application.Get(), 1, 2, seaside.Put());  // item 1, listed second in "Trips"
    CHostString text;
    EXPECT_EQ(seaside->get_Keywords(text.Put()), S_OK);
    // The length counts 3 for "sea", 1 for the embedded NUL and 4 for "side", so the text is not
    // cut at the NUL.
    EXPECT_EQ(SysStringLen(text.Get()), 8u);
    EXPECT_EQ(text.Whole(), WideString(OLESTR("sea")) + OLECHAR(0) + OLESTR("side"));

    OpenAnnotations(m_application.Get(), 1, 1, absent.Put());  // item 3 has no keywords key
    EXPECT_EQ(absent->get_Keywords(text.Put()), S_OK);
    EXPECT_FALSE(text.IsNull()) << "an absent list is the empty text, not null";
    EXPECT_EQ(SysStringLen(text.Get()), 0u);
}

// Positions 1 and 3 of "Trips" are the same item 3, so a put through one handle must be seen
// through the other. The list carries an embedded NUL and a non-ASCII character, and both must
// come back intact.
TEST_F(HostObjectsTest, PutStoresTheWholeTextAndTheItemIsShared)
{
    CCountedRef<IHostAnnotations> first, again;
    OpenAnnotations(m_application.Get(), 1, 1, first.Put());
    OpenAnnotations(m_application.Get(), 1, 3, again.Put());  // the same item 3, listed twice
    const WideString list = WideString(OLESTR("a")) + OLECHAR(0) + OLESTR("b;{Root}{\u00E9}");
    const CHostString written = TestBstr(list);
    CHostString read;
    EXPECT_EQ(first->put_Keywords(written.Get()), S_OK);
    EXPECT_EQ(again->get_Keywords(read.Put()), S_OK);
    EXPECT_EQ(read.Whole(), list);
}

// 0xDC01 is a lone low surrogate, which cannot be written to the UTF-8 catalog. The put is
// refused, item 3's keywords stay empty, and a null BSTR is then accepted as the empty list.
TEST_F(HostObjectsTest, PutRefusesTextTheCatalogCannotHold)
{
    CCountedRef<IHostAnnotations> annotations;
    OpenAnnotations(m_application.Get(), 1, 1, annotations.Put());
    const CHostString bad = TestBstr(WideString(OLESTR("x")) + OLECHAR(0xDC01));
    CHostString read;
    EXPECT_EQ(annotations->put_Keywords(bad.Get()), E_INVALIDARG);
    EXPECT_EQ(annotations->get_Keywords(read.Put()), S_OK);
    EXPECT_EQ(read.Whole(), WideString());
    EXPECT_EQ(annotations->put_Keywords(nullptr), S_OK) << "a null BSTR is the empty list";
}

TEST_F(HostObjectsTest, IdentityDispatchAndPlaceholders)
{
    CCountedRef<IUnknown> unknown;
    CCountedRef<ISupportErrorInfo> support;
    CCountedRef<IDispatch> dispatch;
    // This is set to a non-null value first so the test can see that a failed QueryInterface
    // clears it.
    void* nothing = reinterpret_cast<void*>(1);
    ASSERT_EQ(unknown.QueryFrom(m_application.Get(), IID_IUnknown), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(m_application.Get()));
    ASSERT_EQ(dispatch.QueryFrom(m_application.Get(), IID_IDispatch), S_OK);
    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), E_NOTIMPL) << "in process nothing dispatches by name";
    ASSERT_EQ(support.QueryFrom(m_application.Get(), IID_ISupportErrorInfo), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IHostApplication), S_OK);
    // Error info is claimed only for the application interface. The catalog interface gets
    // S_FALSE.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IHostCatalog), S_FALSE);
    EXPECT_EQ(m_application->QueryInterface(IID_IHostCatalog, &nothing), E_NOINTERFACE);
    EXPECT_EQ(nothing, nullptr);

    CCountedRef<IHostCatalog> catalog;
    ASSERT_EQ(m_application->get_ActiveCatalog(catalog.Put()), S_OK);
    // The reserved vtable slots exist only to be called, and each one answers E_NOTIMPL.
    EXPECT_EQ(catalog->Reserved7(), E_NOTIMPL);
    EXPECT_EQ(catalog->Reserved29(), E_NOTIMPL);
}

// The state is built with no catalog path, and the factory is given no activator.
TEST(HostCreationTest, WithoutACatalogTheHostHasNoActiveCatalog)
{
    const auto state = std::make_shared<CHostState>(std::nullopt);
    // The factory is released straight after creation, and the application it made must keep
    // working without it.
    IClassFactory* factory = new CHostClassFactory(state, nullptr);
    CCountedRef<IHostApplication> application;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IHostApplication, reinterpret_cast<void**>(application.Put())), S_OK);
    factory->Release();
    CCountedRef<IHostCatalog> catalog;
    EXPECT_EQ(application->get_ActiveCatalog(catalog.Put()), S_OK);
    EXPECT_EQ(catalog.Get(), nullptr);
    CHostString name;
    EXPECT_EQ(application->get_Name(name.Put()), S_OK);
    // With no file loaded, the name comes from the host itself.
    EXPECT_EQ(name.Whole(), OLESTR("Lumora")) << "the host's own defaults";
}

// name becomes the suffix of the test name. problem is the text expected after the file path on
// standard error.
struct CCreationFailureCase {
    const char* name;
    const char* text;  // null: no file at all
    HRESULT expected;
    const char* problem;
};

class HostCreationFailureTest : public ::testing::TestWithParam<CCreationFailureCase> {};

TEST_P(HostCreationFailureTest, FailsWithOneLineOnStandardError)
{
    CTestFolder folder;
    const std::filesystem::path file = folder.Path() / "other.json";
    // When there is no text, no file is written, which gives the missing-file case.
    if (GetParam().text) folder.Write("other.json", GetParam().text);
    const auto state = std::make_shared<CHostState>(std::nullopt);
    // The activator captures file by reference, which is only valid because the factory is
    // released before the end of this scope.
    IClassFactory* factory = new CHostClassFactory(state, [&](CHostState& s) { return s.ActivateCatalog(file); });
    IUnknown* object = nullptr;
    ::testing::internal::CaptureStderr();
    // Standard error is captured around CreateInstance alone, so the complaint must be written
    // while the object is being created.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), GetParam().expected);
    const std::string complaint = ::testing::internal::GetCapturedStderr();
    factory->Release();
    EXPECT_EQ(object, nullptr);
    // Exactly one line is expected: the program prefix, the catalog path and the problem.
    EXPECT_EQ(complaint, "lumora-host: " + file.string() + ": " + GetParam().problem + "\n");
}

// There are three ways to fail. A missing file gives a file-not-found code. Text that does not
// parse and JSON that breaks a catalog rule both give invalid data, with different messages.
INSTANTIATE_TEST_SUITE_P(
    BadCatalogs, HostCreationFailureTest,
    ::testing::Values(
        CCreationFailureCase{"Missing", nullptr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "no such file"},
        CCreationFailureCase{"Unparsable", "{", HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
                             "not valid JSON: parse error at line 1, column 2: syntax error while parsing object key - unexpected end of input; "
                             "expected string literal"},
        CCreationFailureCase{"BreaksARule", R"({"catalog": []})", HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
                             "catalog: must be an object"}),
    [](const ::testing::TestParamInfo<CCreationFailureCase>& info) { return std::string(info.param.name); });

// The second Create runs after the file has been rewritten on disk, yet it still sees "First". The
// catalog is read at the first creation and then kept in the shared state.
TEST(HostCreationTest, TheCatalogIsLoadedOnceAndShared)
{
    CHostOverCatalog host(R"({"catalog": {"name": "First"}})");
    CCountedRef<IHostApplication> first, second;
    ASSERT_EQ(host.Create(first.Put()), S_OK);
    host.Folder().Write("catalog.json", R"({"catalog": {"name": "Changed on disk"}})");
    ASSERT_EQ(host.Create(second.Put()), S_OK);
    CCountedRef<IHostCatalog> catalog;
    ASSERT_EQ(second->get_ActiveCatalog(catalog.Put()), S_OK);
    CHostString name;
    EXPECT_EQ(catalog->get_Name(name.Put()), S_OK);
    EXPECT_EQ(name.Whole(), OLESTR("First"));
}

}  // namespace
