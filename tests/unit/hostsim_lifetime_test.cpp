// When the host stand-in saves: a changed catalog once clients have released
// their last reference, and at the host's end; an unchanged one never. Also
// the count of client references, and calls from several threads at once.
#include "hostsim_test_support.h"

#include <thread>

namespace {

// Deliberately not in the host's own layout, so any rewrite shows.
constexpr const char* kCatalog =
    "{\"items\":[{\"id\":1,\"keywords\":\"a\"},{\"id\":2},{\"id\":3},{\"id\":4}],"
    "\"sets\":[{\"index\":1,\"items\":[1,2,3,4]}],  \"other\": [ 1 ]}";

// Every test gets a fresh host over kCatalog, with m_application already created by SetUp.
class HostLifetimeTest : public CHostOverCatalogTest {
protected:
    HostLifetimeTest() : CHostOverCatalogTest(kCatalog) {}
};

// OpenAnnotations goes through the catalog, sets, set, items and item, and releases each of them
// on return. Only the application and the annotations object are still held, which is why the
// count is 2. An extra AddRef raises it to 3.
TEST_F(HostLifetimeTest, EveryHandedOutObjectIsOneClientReference)
{
    EXPECT_EQ(m_host.State().ClientReferences(), 1u);
    CCountedRef<IHostAnnotations> annotations;
    OpenAnnotations(m_application.Get(), 1, 1, annotations.Put());
    EXPECT_EQ(m_host.State().ClientReferences(), 2u) << "everything on the way there was released";
    annotations->AddRef();
    EXPECT_EQ(m_host.State().ClientReferences(), 3u);
    annotations->Release();
    annotations.Reset();
    m_application.Reset();
    EXPECT_EQ(m_host.State().ClientReferences(), 0u);
}

// Position 2 in the only set is item 2, so the saved keywords appear at items[1]. The save and the
// last-release handler both wait until the application, the final reference, is released. The
// unknown "other" key must survive the save.
TEST_F(HostLifetimeTest, AChangedCatalogIsSavedWhenTheLastReferenceGoes)
{
    int lastReleases = 0;
    m_host.State().SetLastReleaseHandler([&] { ++lastReleases; });
    CCountedRef<IHostAnnotations> annotations;
    OpenAnnotations(m_application.Get(), 1, 2, annotations.Put());
    EXPECT_EQ(annotations->put_Keywords(TestBstr(OLESTR("{Root}{1}")).Get()), S_OK);
    annotations.Reset();
    EXPECT_EQ(ReadFileText(m_host.CatalogFile()), kCatalog) << "the application is still held";
    EXPECT_EQ(lastReleases, 0);

    m_application.Reset();
    EXPECT_EQ(lastReleases, 1);
    const nlohmann::ordered_json saved = nlohmann::ordered_json::parse(ReadFileText(m_host.CatalogFile()));
    EXPECT_EQ(saved["items"][1]["keywords"], "{Root}{1}");
    EXPECT_EQ(saved["other"], nlohmann::ordered_json::array({1}));

    // Saved once: the end of the host finds nothing left to write.
    m_host.Folder().Write("catalog.json", "sentinel");
    // The write of "sentinel" would be overwritten if Shutdown saved again, so the sentinel
    // staying shows the catalog was saved only once.
    m_host.State().Shutdown();
    EXPECT_EQ(ReadFileText(m_host.CatalogFile()), "sentinel");
}

// A put of the list just read leaves the catalog unchanged. The file's unusual layout therefore
// stays byte for byte the same.
TEST_F(HostLifetimeTest, AnUnchangedCatalogIsNeverWritten)
{
    {
        CCountedRef<IHostAnnotations> annotations;
        OpenAnnotations(m_application.Get(), 1, 1, annotations.Put());
        CHostString list;
        EXPECT_EQ(annotations->get_Keywords(list.Put()), S_OK);
        EXPECT_EQ(annotations->put_Keywords(TestBstr(list.Whole()).Get()), S_OK)
            << "writing back the same list changes nothing";
    }
    m_application.Reset();
    m_host.State().Shutdown();
    EXPECT_EQ(ReadFileText(m_host.CatalogFile()), kCatalog);
    EXPECT_EQ(m_host.Folder().Names().size(), 2u) << "the catalog and the trace, no temporary file";
}

// The application and the annotations object are never released here, so the save happens only at
// Shutdown, and the trace reports the 2 references still held.
TEST_F(HostLifetimeTest, TheHostsEndSavesWhatLeakedReferencesKeptUnsaved)
{
    CCountedRef<IHostAnnotations> annotations;
    OpenAnnotations(m_application.Get(), 1, 3, annotations.Put());
    EXPECT_EQ(annotations->put_Keywords(TestBstr(OLESTR("kept")).Get()), S_OK);
    m_host.State().Shutdown();
    EXPECT_NE(ReadFileText(m_host.CatalogFile()).find("\"kept\""), std::string::npos);
    EXPECT_EQ(m_host.Trace().back(), "references held by clients: 2");
}

// Each of the four threads works on its own item (positions 1 to 4) for 50 rounds and appends one
// "x" per round. Item 1 starts as "a", and item 4 starts with no keywords.
TEST_F(HostLifetimeTest, CallsFromSeveralThreadsAreServedOneAtATime)
{
    std::vector<std::thread> threads;
    for (LONG position = 1; position <= 4; ++position) {
        threads.emplace_back([this, position] {
            for (int round = 0; round < 50; ++round) {
                CCountedRef<IHostAnnotations> annotations;
                OpenAnnotations(m_application.Get(), 1, position, annotations.Put());
                CHostString list;
                annotations->get_Keywords(list.Put());
                annotations->put_Keywords(TestBstr(list.Whole() + OLESTR("x")).Get());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    m_application.Reset();
    EXPECT_EQ(m_host.State().ClientReferences(), 0u);
    const nlohmann::ordered_json saved = nlohmann::ordered_json::parse(ReadFileText(m_host.CatalogFile()));
    EXPECT_EQ(saved["items"][0]["keywords"], "a" + std::string(50, 'x'));
    EXPECT_EQ(saved["items"][3]["keywords"], std::string(50, 'x'));
    // Each round makes 8 calls: ActiveCatalog, MediaSets, Item, MediaItems, Item, Annotations,
    // get_Keywords and put_Keywords. That gives 4 threads × 50 rounds × 8 calls = 1600 trace
    // lines.
    EXPECT_EQ(m_host.Trace().size(), 4u * 50u * 8u) << "one line per call, none lost or torn";
}

}  // namespace
