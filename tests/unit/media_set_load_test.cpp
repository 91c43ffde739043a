// Rebuilding the hierarchy from the host's flat list: the host calls in their
// exact order, the count read again before every item, maps in signed index
// order, skipped sets only as ancestors, the last of several sets with one
// index, and a failed load that keeps only its complete nodes.
#include "support/test_host_fixture.h"
#include "support/traced_call_fault.h"
#include "support/tree_shape.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Calls = std::vector<std::string>;
using Names = std::vector<std::string>;

// Adds nothing to CTreeTest; exists to name this suite.
class MediaSetLoadTest : public CTreeTest {};

// The exact call trace of loading the example, 16 calls. First pass: MediaSets, then Count,
// Item(i) and Index for each listed set, and a third Count that finds the end. Second pass, by
// index: IsSkipped, then a climb of Index and Parent per level until Parent comes back empty; set
// 5 climbs through set 3, so set 3's Index and Parent are asked again.
const Calls kExampleLoad = {
    "catalog IHostCatalog::MediaSets",
    "sets IHostMediaSets::Count", "sets IHostMediaSets::Item(1)", "set:3 IHostMediaSet::Index",
    "sets IHostMediaSets::Count", "sets IHostMediaSets::Item(2)", "set:5 IHostMediaSet::Index",
    "sets IHostMediaSets::Count",
    "set:3 IHostMediaSet::IsSkipped", "set:3 IHostMediaSet::Index", "set:3 IHostMediaSet::Parent",
    "set:5 IHostMediaSet::IsSkipped", "set:5 IHostMediaSet::Index", "set:5 IHostMediaSet::Parent",
    "set:3 IHostMediaSet::Index", "set:3 IHostMediaSet::Parent",
};

TEST_F(MediaSetLoadTest, AsksTheHostInTheDocumentedOrder)
{
    AddExampleSets(m_host);
    EXPECT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(m_host.Calls(), kExampleLoad);
    EXPECT_EQ(TreeShape(m_tree), "3(5)");
    // Each node's parent pointer matches the map it sits in.
    EXPECT_TRUE(ParentLinksConsistent(m_tree));
}

TEST_F(MediaSetLoadTest, ReleasesAllWorkingReferencesWhenDone)
{
    AddExampleSets(m_host);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    // The set collection is fully released, and each kept set holds exactly one reference, the
    // node's.
    EXPECT_EQ(m_host.Ledger().References("sets"), 0);
    EXPECT_EQ(m_host.Ledger().References("set:3"), 1);
    EXPECT_EQ(m_host.Ledger().References("set:5"), 1);
}

TEST_F(MediaSetLoadTest, EmptyCatalogReadsTheCountOnceAndBuildsNothing)
{
    // A count of zero is read once and ends the list at once.
    EXPECT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(m_host.Calls(), (Calls{"catalog IHostCatalog::MediaSets", "sets IHostMediaSets::Count"}));
    EXPECT_TRUE(m_tree.Roots().empty());
}

TEST_F(MediaSetLoadTest, NegativeCountMeansNoSets)
{
    AddExampleSets(m_host);
    // A count of -1 is treated as no sets, not as an error; no Item is asked.
    m_host.SetCountHook([](CTestHost&, const std::string&, int) { return std::optional<LONG>(-1); });
    EXPECT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(m_host.Calls(), (Calls{"catalog IHostCatalog::MediaSets", "sets IHostMediaSets::Count"}));
}

// Set 8 is revealed on the second Count read, making the count 3, so Item(3) fetches it and a
// fourth Count read ends the list.
TEST_F(MediaSetLoadTest, FollowsACountThatGrowsWhileTheListIsRead)
{
    AddExampleSets(m_host);
    m_host.AddSet(8, WideString(OLESTR("late")));
    m_host.SetHidden("8", true);
    m_host.SetCountHook([](CTestHost& host, const std::string&, int number) {
        if (number == 2) host.SetHidden("8", false);
        return std::optional<LONG>();
    });
    EXPECT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(TreeShape(m_tree), "3(5) 8");
    EXPECT_EQ(CallsContaining("sets IHostMediaSets::Count").size(), 4u);
}

// Set 8 is hidden on the second read, so that read and the third give 2, and no Item(3) is asked.
TEST_F(MediaSetLoadTest, FollowsACountThatShrinksWhileTheListIsRead)
{
    AddExampleSets(m_host);
    m_host.AddSet(8, WideString(OLESTR("gone")));
    m_host.SetCountHook([](CTestHost& host, const std::string&, int number) {
        if (number == 2) host.SetHidden("8", true);
        return std::optional<LONG>();
    });
    EXPECT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(TreeShape(m_tree), "3(5)");
    EXPECT_EQ(CallsContaining("sets IHostMediaSets::Count").size(), 3u);
    EXPECT_EQ(CallsContaining("sets IHostMediaSets::Item(3)").size(), 0u);
}

// Keys are compared as signed LONG values, from the lowest to the highest.
TEST_F(MediaSetLoadTest, MapsAreOrderedBySignedIndex)
{
    m_host.AddSet(5);
    m_host.AddSet(-2);
    m_host.AddSet(0);
    m_host.AddSet(2147483647);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    m_host.AddSet(-2147483647 - 1);
    m_host.AddSet(7, WideString(), 0);
    m_host.AddSet(-9, WideString(), 0);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(TreeShape(m_tree), "-2147483648 -2 0(-9 7) 5 2147483647");
    // The second pass goes over all listed sets in global index order, so children -9 and 7 are
    // interleaved with the roots.
    EXPECT_EQ(CallsContaining("IsSkipped"),
              (Calls{"set:-2147483648 IHostMediaSet::IsSkipped", "set:-9 IHostMediaSet::IsSkipped",
                     "set:-2 IHostMediaSet::IsSkipped", "set:0 IHostMediaSet::IsSkipped",
                     "set:5 IHostMediaSet::IsSkipped", "set:7 IHostMediaSet::IsSkipped",
                     "set:2147483647 IHostMediaSet::IsSkipped"}));
}

// Skipped sets 1 and 4 start no climb themselves but get nodes when set 2 climbs through them;
// skipped set 6 gets no node.
TEST_F(MediaSetLoadTest, SkippedSetsStartNoChainButBecomeNodesAsAncestors)
{
    m_host.AddSet(1, WideString(OLESTR("R"))).m_skipped = VARIANT_TRUE;
    m_host.AddSet(4, WideString(OLESTR("A")), 1).m_skipped = VARIANT_TRUE;
    m_host.AddSet(2, WideString(OLESTR("B")), 4);
    m_host.AddSet(6, WideString(OLESTR("alone"))).m_skipped = VARIANT_TRUE;
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(TreeShape(m_tree), "1(4(2))");
    const Calls calls = m_host.Calls();
    ASSERT_GE(calls.size(), 14u);
    // The first pass over 4 sets takes 1 + 3 × 4 + 1 = 14 calls, so the second pass starts at
    // position 14.
    const Calls secondPass(calls.begin() + 14, calls.end());
    EXPECT_EQ(secondPass,
              (Calls{"set:1 IHostMediaSet::IsSkipped", "set:2 IHostMediaSet::IsSkipped", "set:2 IHostMediaSet::Index",
                     "set:2 IHostMediaSet::Parent", "set:4 IHostMediaSet::Index", "set:4 IHostMediaSet::Parent",
                     "set:1 IHostMediaSet::Index", "set:1 IHostMediaSet::Parent", "set:4 IHostMediaSet::IsSkipped",
                     "set:6 IHostMediaSet::IsSkipped"}));
    // Set 6 is let go because no node holds it.
    EXPECT_EQ(m_host.Ledger().References("set:6"), 0);
}

class MediaSetSkippedValueTest : public MediaSetLoadTest, public ::testing::WithParamInterface<VARIANT_BOOL> {};

// A VARIANT_BOOL counts as skipped whenever it is non-zero, not only when it equals VARIANT_TRUE
// (-1).
TEST_P(MediaSetSkippedValueTest, AnyNonZeroValueSkips)
{
    m_host.AddSet(1).m_skipped = GetParam();
    m_host.AddSet(2);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(TreeShape(m_tree), "2");
}

INSTANTIATE_TEST_SUITE_P(Values, MediaSetSkippedValueTest,
                         ::testing::Values(VARIANT_BOOL{-1}, VARIANT_BOOL{1}, VARIANT_BOOL{2}, VARIANT_BOOL{0x7FFF},
                                           static_cast<VARIANT_BOOL>(-32768)));

// Placement depends only on parent links, not on the list order.
TEST_F(MediaSetLoadTest, SetListedBeforeItsParentIsPlacedTheSame)
{
    m_host.AddSet(5, WideString(OLESTR("B")), 3);
    m_host.AddSet(3, WideString(OLESTR("A")));
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(TreeShape(m_tree), "3(5)");
    EXPECT_TRUE(ParentLinksConsistent(m_tree));
}

// Three listed sets share index 3; each later one replaces the node's object, so only "3c" is
// kept.
TEST_F(MediaSetLoadTest, OfSeveralSetsWithOneIndexTheLastListedRemains)
{
    m_host.AddSet(3, WideString(OLESTR("first")));
    m_host.AddSet(3, WideString(OLESTR("second")));  // id "3b"
    m_host.AddSet(3, WideString(OLESTR("third")));   // id "3c"
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    ASSERT_EQ(TreeShape(m_tree), "3");
    EXPECT_EQ(m_host.LedgerName(m_tree.Roots().at(3)->MediaSet().Get()), "set:3c#1");
    EXPECT_EQ(m_host.Ledger().References("set:3"), 0);
    EXPECT_EQ(m_host.Ledger().References("set:3b"), 0);
    // The earlier ones are given back during the first pass, as they are replaced.
    const Names zeroes = m_host.Ledger().ZeroOrder();
    ASSERT_GE(zeroes.size(), 2u);
    EXPECT_EQ(Names(zeroes.begin(), zeroes.begin() + 2), (Names{"set:3", "set:3b"}));
}

TEST_F(MediaSetLoadTest, NodesHoldTheObjectsOfTheListNotThoseOfTheParentLinks)
{
    AddExampleSets(m_host);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    const CMediaSetNode& a = *m_tree.Roots().at(3);
    const CMediaSetNode& b = *a.Children().at(5);
    // The host hands out a new object per call, numbered per set: the first
    // of each came from the list (sets Item(1), Item(2)); B's Parent link
    // gave A's second, which the load let go.
    EXPECT_EQ(m_host.LedgerName(a.MediaSet().Get()), "set:3#1");
    EXPECT_EQ(m_host.LedgerName(b.MediaSet().Get()), "set:5#1");
}

// Set 1's Parent is asked three times, once in its own climb and once in each child's, so climb
// results are not shared between sets.
TEST_F(MediaSetLoadTest, ChainsAreNotSharedBetweenSets)
{
    m_host.AddSet(1);
    m_host.AddSet(2, WideString(), 1);
    m_host.AddSet(3, WideString(), 1);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(TreeShape(m_tree), "1(2 3)");
    EXPECT_EQ(CallsContaining("set:1 IHostMediaSet::Parent").size(), 3u);
}

// Reloading releases the old nodes, child 5 before parent 3, before the first host call, so a
// failed reload leaves an empty tree.
TEST_F(MediaSetLoadTest, LoadDestroysTheOldTreeBeforeAskingTheHost)
{
    AddExampleSets(m_host);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    m_host.ClearCalls();
    m_host.FailCall("IHostCatalog::MediaSets", E_FAIL);
    EXPECT_EQ(LoadFromHost(m_host, m_tree), E_FAIL);
    EXPECT_TRUE(m_tree.Roots().empty()) << "the old tree is cleared even when the load then fails";
    const Calls events = m_host.Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(Calls(events.begin(), events.begin() + 3),
              (Calls{"set:5#1 released", "set:3#1 released", "catalog IHostCatalog::MediaSets"}));
}

// ---- failures ----

class MediaSetLoadEveryCallTest : public MediaSetLoadTest, public ::testing::WithParamInterface<int> {};

TEST_P(MediaSetLoadEveryCallTest, FailureAtAnyHostCallEndsTheLoadKeepingCompleteNodes)
{
    // One-based position in kExampleLoad of the failing call.
    const int failing = GetParam();
    AddExampleSets(m_host);
    FailTracedCall(m_host, kExampleLoad, static_cast<std::size_t>(failing), kDisconnected);
    {
        // A fresh tree per run, destroyed at the end of the block.
        CMediaSetTree tree;
        EXPECT_EQ(LoadFromHost(m_host, tree), kDisconnected);
        EXPECT_EQ(m_host.Calls(), Calls(kExampleLoad.begin(), kExampleLoad.begin() + failing))
            << "nothing is asked after the failing call";
        // The chain of 3 is complete once its last Parent came back empty.
        EXPECT_EQ(TreeShape(tree), failing <= 11 ? "" : "3");
        // Whatever set a failed load had fetched but not completed is released, including set 5
        // even when node 3 is kept.
        EXPECT_EQ(m_host.Ledger().References("sets"), 0);
        EXPECT_EQ(m_host.Ledger().References("set:5"), 0);
    }
}

// Range(1, 17) yields 1 to 16, one value for each call of kExampleLoad.
INSTANTIATE_TEST_SUITE_P(Calls, MediaSetLoadEveryCallTest, ::testing::Range(1, 17));

// One getter that succeeds with no object, the load result then expected and the tree shape that
// must remain.
struct CNullCase {
    const char* name;
    const char* operation;
    HRESULT expected;
    const char* shape;
};

// Runs the null-result check once for each getter case.
class MediaSetLoadNullTest : public MediaSetLoadTest, public ::testing::WithParamInterface<CNullCase> {};

TEST_P(MediaSetLoadNullTest, NullResultOfAGetter)
{
    AddExampleSets(m_host);
    m_host.NullResult(GetParam().operation, 0);
    EXPECT_EQ(LoadFromHost(m_host, m_tree), GetParam().expected);
    EXPECT_EQ(TreeShape(m_tree), GetParam().shape);
}

INSTANTIATE_TEST_SUITE_P(
    Getters, MediaSetLoadNullTest,
    ::testing::Values(CNullCase{"MediaSets", "IHostCatalog::MediaSets", E_POINTER, ""},
                      CNullCase{"Item", "IHostMediaSets::Item", E_POINTER, ""},
                      // A set whose parent comes back empty is a top-level set.
                      CNullCase{"Parent", "IHostMediaSet::Parent", S_OK, "3 5"}),
    [](const ::testing::TestParamInfo<CNullCase>& info) { return info.param.name; });

// A null catalog is refused with E_POINTER before any host event.
TEST_F(MediaSetLoadTest, NullCatalogFailsWithPointerError)
{
    EXPECT_EQ(m_tree.Load(nullptr), E_POINTER);
    EXPECT_TRUE(m_host.Events().empty());
}

// A host setup whose parent links loop, and the tree shape that must remain once the load fails.
struct CCycleCase {
    const char* name;
    std::function<void(CTestHost&)> build;
    const char* kept;
};

class MediaSetLoadCycleTest : public MediaSetLoadTest, public ::testing::WithParamInterface<CCycleCase> {};

// A climb that comes back to a set already on its path fails with ERROR_CIRCULAR_DEPENDENCY, and
// the tree keeps the chains completed before it.
TEST_P(MediaSetLoadCycleTest, ParentChainThatNeverEndsFailsTheLoad)
{
    GetParam().build(m_host);
    EXPECT_EQ(LoadFromHost(m_host, m_tree), HRESULT_FROM_WIN32(ERROR_CIRCULAR_DEPENDENCY));
    EXPECT_EQ(TreeShape(m_tree), GetParam().kept);
    EXPECT_LT(m_host.Calls().size(), 100u) << "the climb stops";
}

// "BehindAGoodSet": sets 1 and 2 are climbed before 7 and are kept as "1(2)";
// "AboveTheStartingSet": set 2 is not in the loop but its climb enters 3 and 4, so nothing is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Cycles, MediaSetLoadCycleTest,
    ::testing::Values(CCycleCase{"OwnParent", [](CTestHost& h) { h.AddSet(4, WideString(), 4); }, ""},
                      CCycleCase{"TwoSets",
                                 [](CTestHost& h) {
                                     h.AddSet(3, WideString(), 5);
                                     h.AddSet(5, WideString(), 3);
                                 },
                                 ""},
                      CCycleCase{"BehindAGoodSet",
                                 [](CTestHost& h) {
                                     h.AddSet(1);
                                     h.AddSet(2, WideString(), 1);
                                     h.AddSet(7, WideString(), 9);
                                     h.AddSet(8, WideString(), 7);
                                     h.AddSet(9, WideString(), 8);
                                 },
                                 "1(2)"},
                      CCycleCase{"AboveTheStartingSet",
                                 [](CTestHost& h) {
                                     h.AddSet(2, WideString(), 3);
                                     h.AddSet(3, WideString(), 4);
                                     h.AddSet(4, WideString(), 3);
                                 },
                                 ""}),
    [](const ::testing::TestParamInfo<CCycleCase>& info) { return info.param.name; });

// A parent absent from the list gets a node without a set ("9*"); the object set 5's Parent gave
// for it is released.
TEST_F(MediaSetLoadTest, AncestorMissingFromTheListGetsANodeWithoutASet)
{
    m_host.AddSet(9, WideString(OLESTR("hidden")));
    m_host.SetHidden("9", true);
    m_host.AddSet(5, WideString(OLESTR("B")), 9);
    EXPECT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    EXPECT_EQ(TreeShape(m_tree), "9*(5)");
    EXPECT_TRUE(ParentLinksConsistent(m_tree));
    EXPECT_EQ(m_host.Ledger().References("set:9"), 0) << "the parent link's object is not kept";
}

// A chain of 10000 sets, each the parent of the next, must load and be destroyed without deep
// recursion.
TEST_F(MediaSetLoadTest, DeepChainLoadsWithOneClimbAndIsDestroyedWithoutRecursion)
{
    constexpr LONG kDepth = 10000;
    AddDeepChain(m_host, kDepth);
    {
        CMediaSetTree tree;
        ASSERT_EQ(LoadFromHost(m_host, tree), S_OK);
        // First pass 3 calls a set plus 1; second pass one IsSkipped a set and
        // one climb of about two calls a level.
        EXPECT_EQ(m_host.Calls().size(), static_cast<std::size_t>(1 + 3 * kDepth + 1 + kDepth + 2 * kDepth));
        LONG depth = 0;
        const MediaSetNodeMap* level = &tree.Roots();
        const CMediaSetNode* parent = nullptr;
        while (!level->empty()) {
            ASSERT_EQ(level->size(), 1u);
            // At each level the single key is the level number, from 1 at the root to 10000 at the
            // bottom.
            ASSERT_EQ(level->begin()->first, depth + 1);
            ASSERT_EQ(level->begin()->second->Parent(), parent);
            parent = level->begin()->second.get();
            level = &parent->Children();
            ++depth;
        }
        EXPECT_EQ(depth, kDepth);
        // Cleared so the releases recorded after the block come only from destroying this tree.
        m_host.Ledger().ClearEvents();
    }
    const Names zeroes = m_host.Ledger().ZeroOrder();
    ASSERT_EQ(zeroes.size(), static_cast<std::size_t>(kDepth));
    // The deepest set is released first and the root last, so every child goes before its parent.
    EXPECT_EQ(zeroes.front(), "set:10000");
    EXPECT_EQ(zeroes.back(), "set:1");
}

}  // namespace
