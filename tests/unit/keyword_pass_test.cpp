// The keyword pass: depth first, each set before its children, every item of
// a set read once and written at most once, the first failure ending the
// whole pass with what was written before it kept. A list is always written
// back whole, whatever it holds.
#include "support/test_host_fixture.h"
#include "support/traced_call_fault.h"
#include "support/tree_shape.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// Wraps an OLECHAR literal in a WideString so that expected keyword lists can be compared with the
// host's stored text.
WideString W(const OLECHAR* text) { return WideString(text); }

// Adds the example catalog and a load-then-pass helper to CTreeTest, whose m_host and m_tree every
// test here uses.
class KeywordPassTest : public CTreeTest {
protected:
    // Root entry "2007" (1) holds item a; its child "Trips" (2) holds a and b.
    void AddExample()
    {
        m_host.AddItem("a", W(OLESTR("beach")));
        // Item b starts with no keyword list at all; the expectations treat that as empty, so b's
        // first write is the bare keyword with no separator.
        m_host.AddItem("b", std::nullopt);
        m_host.AddSet(1, W(OLESTR("2007")));
        // The trailing 1 makes set 2 a child of set 1, so Trips' keyword is composed under 2007's
        // as "{Root}{2007}{Trips}".
        m_host.AddSet(2, W(OLESTR("Trips")), 1);
        // Items are attached to a set through the set's index written as text, which is also the
        // label in the traced calls ("items:1").
        m_host.SetItems("1", {"a"});
        m_host.SetItems("2", {"a", "b"});
    }

    // Returns a load failure unchanged; on success runs the pass on the loaded tree and returns
    // the pass's own result.
    HRESULT LoadAndAddKeywords()
    {
        const HRESULT loaded = LoadFromHost(m_host, m_tree);
        if (FAILED(loaded)) return loaded;
        // Clears the load's calls so that Calls() afterwards holds only what the keyword pass
        // asked, which is what kExamplePass and the call checks compare against.
        m_host.ClearCalls();
        return m_tree.AddKeywords();
    }
};

// The exact call trace of one pass over the example, 21 calls. For each set: Name, MediaItems,
// then per item Count, Item(i), Annotations, Keywords and Keywords(put), then one more Count that
// finds the end. Set 1 (1 item) takes calls 1 to 8, set 2 (2 items) calls 9 to 21, so a is written
// at 7 and 15 and b at 20.
const Calls kExamplePass = {
    "set:1 IHostMediaSet::Name", "set:1 IHostMediaSet::MediaItems",
    "items:1 IHostMediaItems::Count", "items:1 IHostMediaItems::Item(1)", "item:a IHostMediaItem::Annotations",
    "annotations:a IHostAnnotations::Keywords", "annotations:a IHostAnnotations::Keywords(put)",
    "items:1 IHostMediaItems::Count",
    "set:2 IHostMediaSet::Name", "set:2 IHostMediaSet::MediaItems",
    "items:2 IHostMediaItems::Count", "items:2 IHostMediaItems::Item(1)", "item:a IHostMediaItem::Annotations",
    "annotations:a IHostAnnotations::Keywords", "annotations:a IHostAnnotations::Keywords(put)",
    "items:2 IHostMediaItems::Count", "items:2 IHostMediaItems::Item(2)", "item:b IHostMediaItem::Annotations",
    "annotations:b IHostAnnotations::Keywords", "annotations:b IHostAnnotations::Keywords(put)",
    "items:2 IHostMediaItems::Count",
};

// Each set's keyword is "{Root}" followed by every name on its path in braces, appended to an
// item's list after a ";" when the list is not empty.
TEST_F(KeywordPassTest, AddsEachSetsKeywordParentFirstInTheDocumentedOrder)
{
    AddExample();
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    EXPECT_EQ(m_host.Calls(), kExamplePass);
    EXPECT_EQ(m_host.Item("a").m_keywords, W(OLESTR("beach;{Root}{2007};{Root}{2007}{Trips}")));
    EXPECT_EQ(m_host.Item("b").m_keywords, W(OLESTR("{Root}{2007}{Trips}"))) << "only its own set's keyword";
}

// a already holds set 1's keyword in another ASCII case, so it is read (Count, Item, Annotations,
// Keywords) but never put.
TEST_F(KeywordPassTest, ItemThatAlreadyHoldsTheKeywordCostsFourCallsAndNoWrite)
{
    AddExample();
    m_host.Item("a").m_keywords = W(OLESTR("beach;{ROOT}{2007}"));
    // Emptying set 2 keeps a from being written for Trips, so an empty write record for a shows
    // that set 1 wrote nothing either.
    m_host.SetItems("2", {});
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    const Calls calls = m_host.Calls();
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 8),
              (Calls{"set:1 IHostMediaSet::Name", "set:1 IHostMediaSet::MediaItems", "items:1 IHostMediaItems::Count",
                     "items:1 IHostMediaItems::Item(1)", "item:a IHostMediaItem::Annotations",
                     "annotations:a IHostAnnotations::Keywords", "items:1 IHostMediaItems::Count",
                     "set:2 IHostMediaSet::Name"}));
    EXPECT_TRUE(m_host.Writes("a").empty());
}

// After the first pass every item holds all its sets' keywords, so the second pass reads them all
// and puts none.
TEST_F(KeywordPassTest, SecondPassOverAnUnchangedCatalogWritesNothing)
{
    AddExample();
    ASSERT_EQ(LoadAndAddKeywords(), S_OK);
    m_host.ClearCalls();
    ASSERT_EQ(m_tree.AddKeywords(), S_OK);
    EXPECT_EQ(CallsContaining("Keywords(put)").size(), 0u);
}

// With no sets loaded the pass asks the host nothing and still succeeds.
TEST_F(KeywordPassTest, EmptyTreeMakesNoCall)
{
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    EXPECT_TRUE(m_host.Calls().empty());
}

// Root sets are visited by ascending signed index (-1, 0, 5), which here is the reverse of their
// names' order.
TEST_F(KeywordPassTest, RootEntriesGoInKeyOrderNotNameOrder)
{
    m_host.AddSet(5, W(OLESTR("a")));
    m_host.AddSet(-1, W(OLESTR("z")));
    m_host.AddSet(0, W(OLESTR("m")));
    ASSERT_EQ(LoadAndAddKeywords(), S_OK);
    EXPECT_EQ(CallsContaining("::Name"), (Calls{"set:-1 IHostMediaSet::Name", "set:0 IHostMediaSet::Name", "set:5 IHostMediaSet::Name"}));
}

// Set 2 is added after set 3 but visited first by its key, and its child 9 is finished before
// sibling 3 is begun: depth first, children by key.
TEST_F(KeywordPassTest, WholeSubtreeIsDoneBeforeTheNextSibling)
{
    m_host.AddSet(1, W(OLESTR("R")));
    m_host.AddSet(3, W(OLESTR("three")), 1);
    m_host.AddSet(2, W(OLESTR("two")), 1);
    m_host.AddSet(9, W(OLESTR("nine")), 2);
    ASSERT_EQ(LoadAndAddKeywords(), S_OK);
    EXPECT_EQ(CallsContaining("::Name"), (Calls{"set:1 IHostMediaSet::Name", "set:2 IHostMediaSet::Name", "set:9 IHostMediaSet::Name",
                            "set:3 IHostMediaSet::Name"}));
}

// Runs the failure test once for every call position in kExamplePass.
class KeywordPassEveryCallTest : public KeywordPassTest, public ::testing::WithParamInterface<int> {};

TEST_P(KeywordPassEveryCallTest, FirstFailureEndsThePassAndKeepsEarlierWrites)
{
    // One-based position in kExamplePass of the call that will fail.
    const int failing = GetParam();
    AddExample();
    // Loads directly rather than through LoadAndAddKeywords so the fault is armed only after the
    // load's calls are cleared, and positions count from the pass's first call.
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    m_host.ClearCalls();
    FailTracedCall(m_host, kExamplePass, static_cast<std::size_t>(failing), kDisconnected);
    EXPECT_EQ(m_tree.AddKeywords(), kDisconnected);
    // The failing call is still recorded, and nothing is asked after it.
    EXPECT_EQ(m_host.Calls(), Calls(kExamplePass.begin(), kExamplePass.begin() + failing));
    // a is written at calls 7 and 15, b at call 20.
    const WideString a = failing > 15 ? W(OLESTR("beach;{Root}{2007};{Root}{2007}{Trips}"))
                         : failing > 7 ? W(OLESTR("beach;{Root}{2007}"))
                                       : W(OLESTR("beach"));
    // For example, failing at 15 makes a's second put itself fail, so a keeps only
    // "beach;{Root}{2007}"; failing at 16 keeps both keywords.
    EXPECT_EQ(m_host.Item("a").m_keywords, a);
    // b only changes once its put at call 20 succeeded, which is the case only when the final
    // Count, call 21, is the one that fails.
    EXPECT_EQ(m_host.Item("b").m_keywords, failing > 20 ? OptionalText(W(OLESTR("{Root}{2007}{Trips}"))) : std::nullopt);
}

// Range(1, 22) yields 1 to 21, one value for each call of kExamplePass.
INSTANTIATE_TEST_SUITE_P(Calls, KeywordPassEveryCallTest, ::testing::Range(1, 22));

TEST_F(KeywordPassTest, FailureAtTheThirdItemKeepsTheFirstTwo)
{
    // Items added without text end up with an empty list, which is what items 3 and 4 are compared
    // with below.
    m_host.AddItem("1");
    m_host.AddItem("2");
    m_host.AddItem("3");
    m_host.AddItem("4");
    m_host.AddSet(1, W(OLESTR("S")));
    m_host.AddSet(2, W(OLESTR("later")));
    m_host.SetItems("1", {"1", "2", "3", "4"});
    // Item 4 is also in set 2, which would give it a keyword if the pass went on after the
    // failure.
    m_host.SetItems("2", {"4"});
    // Fails the third Item call on set 1's item collection, so items 1 and 2 are written and item
    // 3 is never read.
    m_host.FailCall("IHostMediaItems::Item", E_FAIL, 3, "items:1");
    EXPECT_EQ(LoadAndAddKeywords(), E_FAIL);
    EXPECT_EQ(m_host.Item("1").m_keywords, W(OLESTR("{Root}{S}")));
    EXPECT_EQ(m_host.Item("2").m_keywords, W(OLESTR("{Root}{S}")));
    EXPECT_EQ(m_host.Item("3").m_keywords, WideString());
    // Set 2 is never reached, because the failure ends the whole pass and not just set 1.
    EXPECT_EQ(m_host.Item("4").m_keywords, WideString());
    EXPECT_EQ(m_host.Calls().back(), "items:1 IHostMediaItems::Item(3)");
}

// Set 1's MediaItems succeeds without a collection: the set counts as having no items, no Count is
// asked, and the pass goes on to child set 2.
TEST_F(KeywordPassTest, NullItemCollectionMeansNoItemsAndChildrenStillGetTheirs)
{
    AddExample();
    m_host.Set("1").m_hasItemList = false;
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    const Calls calls = m_host.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 3),
              (Calls{"set:1 IHostMediaSet::Name", "set:1 IHostMediaSet::MediaItems", "set:2 IHostMediaSet::Name"}));
    // a misses set 1's keyword and gets only the one from Trips.
    EXPECT_EQ(m_host.Item("a").m_keywords, W(OLESTR("beach;{Root}{2007}{Trips}")));
}

// One getter that succeeds but yields no object; name becomes the test's suffix.
struct CNullObjectCase {
    const char* name;
    const char* operation;
};

class KeywordPassNullObjectTest : public KeywordPassTest, public ::testing::WithParamInterface<CNullObjectCase> {};

// Either null object occurs for the first item before any put, so the pass ends with E_POINTER
// having written nothing.
TEST_P(KeywordPassNullObjectTest, SuccessWithoutAnObjectFailsThePassWithPointerError)
{
    AddExample();
    m_host.NullResult(GetParam().operation);
    EXPECT_EQ(LoadAndAddKeywords(), E_POINTER);
    EXPECT_EQ(CallsContaining("Keywords(put)").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Getters, KeywordPassNullObjectTest,
                         ::testing::Values(CNullObjectCase{"Item", "IHostMediaItems::Item"},
                                           CNullObjectCase{"Annotations", "IHostMediaItem::Annotations"}),
                         [](const ::testing::TestParamInfo<CNullObjectCase>& info) { return info.param.name; });

// A null keyword list is read as an empty one, so the first write is the bare keyword without
// "beach" or a separator.
TEST_F(KeywordPassTest, NullKeywordListReadsAsEmpty)
{
    AddExample();
    m_host.NullResult("IHostAnnotations::Keywords", 1, "annotations:a");
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    const std::vector<WideString> writes = m_host.Writes("a");
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), W(OLESTR("{Root}{2007}")));
}

// On the second Count of set 1, after a was done, the hook adds "late" to the list; because the
// count is read again before each item, late is visited and written.
TEST_F(KeywordPassTest, CountIsReadAgainBeforeEveryItem)
{
    AddExample();
    m_host.AddItem("late");
    m_host.SetCountHook([](CTestHost& host, const std::string& label, int number) {
        if (label == "items:1" && number == 2) host.SetItems("1", {"a", "late"});
        // An empty optional overrides nothing; the count is the one the host's current list gives.
        return std::optional<LONG>();
    });
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    EXPECT_EQ(m_host.Item("late").m_keywords, W(OLESTR("{Root}{2007}")));
}

// A count of -3 for set 1 is treated as no items and not as an error; a still gets Trips' keyword
// from set 2.
TEST_F(KeywordPassTest, CountOfZeroOrLessMeansNoItems)
{
    AddExample();
    m_host.SetCountHook([](CTestHost&, const std::string& label, int) {
        return label == "items:1" ? std::optional<LONG>(-3) : std::optional<LONG>();
    });
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    EXPECT_EQ(m_host.Item("a").m_keywords, W(OLESTR("beach;{Root}{2007}{Trips}")));
}

// On the second visit the item already holds the keyword written on the first, so only one put is
// made.
TEST_F(KeywordPassTest, ItemListedTwiceIsWrittenOnItsFirstVisitOnly)
{
    m_host.AddItem("a");
    m_host.AddSet(1, W(OLESTR("S")));
    m_host.SetItems("1", {"a", "a"});
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    EXPECT_EQ(m_host.Writes("a").size(), 1u);
    EXPECT_EQ(m_host.Item("a").m_keywords, W(OLESTR("{Root}{S}")));
}

// A ";" in a set's name becomes "_", so set 1 writes "{Root}{x_y}"; set 2's "{Root}{X_Y}" then
// matches in ASCII case and causes no second write.
TEST_F(KeywordPassTest, SiblingsWithMatchingKeywordsWriteAnItemOnce)
{
    m_host.AddItem("a");
    m_host.AddSet(1, W(OLESTR("x;y")));
    m_host.AddSet(2, W(OLESTR("X_Y")));
    m_host.SetItems("1", {"a"});
    m_host.SetItems("2", {"a"});
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    EXPECT_EQ(m_host.Item("a").m_keywords, W(OLESTR("{Root}{x_y}")));
}

// One keyword-list case: the item's list before the pass and, in after, the single write expected,
// or nullopt when none is allowed.
struct CListCase {
    const char* name;
    // nullopt here makes a set that gives no name.
    OptionalText setName;
    OptionalText before;
    OptionalText after;  // nullopt: the item is not written
};

class KeywordPassListTest : public KeywordPassTest, public ::testing::WithParamInterface<CListCase> {};

// A set with one item: the item gets at most one write, equal to the whole old list with the
// keyword appended.
TEST_P(KeywordPassListTest, WritesTheWholeListWithTheKeywordOnlyWhenMissing)
{
    m_host.AddItem("a", GetParam().before);
    m_host.AddSet(1, GetParam().setName);
    m_host.SetItems("1", {"a"});
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    const std::vector<WideString> writes = m_host.Writes("a");
    if (GetParam().after) {
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes.front(), *GetParam().after);
    } else {
        EXPECT_TRUE(writes.empty());
    }
}

// Empty and null lists both get the bare keyword; existing separators and spaces are kept as they
// are, and a spaced entry does not count as a match; ASCII letters match in any case but "É" does
// not match "é"; a null name gives "{}"; a name is cut at its first NUL; a ";" in a name becomes
// "_" while braces and spaces stay; a list is matched and written at its full length, NULs
// included, e.g. 10 characters plus ";{Root}{2007}" (13) give 23.
INSTANTIATE_TEST_SUITE_P(
    Lists, KeywordPassListTest,
    ::testing::Values(
        CListCase{"Empty", W(OLESTR("2007")), WideString(), W(OLESTR("{Root}{2007}"))},
        CListCase{"Null", W(OLESTR("2007")), std::nullopt, W(OLESTR("{Root}{2007}"))},
        CListCase{"OneKeyword", W(OLESTR("2007")), W(OLESTR("beach")), W(OLESTR("beach;{Root}{2007}"))},
        CListCase{"PresentInOtherAsciiCase", W(OLESTR("2007")), W(OLESTR("beach;{ROOT}{2007}")), std::nullopt},
        CListCase{"SeparatorsAtBothEnds", W(OLESTR("2007")), W(OLESTR(";beach;")), W(OLESTR(";beach;;{Root}{2007}"))},
        CListCase{"Spaces", W(OLESTR("2007")), W(OLESTR(" {Root}{2007} ")), W(OLESTR(" {Root}{2007} ;{Root}{2007}"))},
        CListCase{"NonAsciiNotFolded", W(OLESTR("\u00E9t\u00E9")), W(OLESTR("{Root}{\u00C9T\u00C9}")),
                  W(OLESTR("{Root}{\u00C9T\u00C9};{Root}{\u00E9t\u00E9}"))},
        CListCase{"NonAsciiPresent", W(OLESTR("\u00E9t\u00E9")), W(OLESTR("{ROOT}{\u00E9t\u00E9}")), std::nullopt},
        CListCase{"NullName", std::nullopt, WideString(), W(OLESTR("{Root}{}"))},
        CListCase{"NameCutAtNul", WideString(OLESTR("Trips\0old"), 9), WideString(), W(OLESTR("{Root}{Trips}"))},
        CListCase{"NameWithSemicolonAndBraces", W(OLESTR(" a;{b} ")), WideString(), W(OLESTR("{Root}{ a_{b} }"))},
        // Nothing behind a NUL may be lost: the list goes back at full length.
        CListCase{"EmbeddedNulKeptWhole", W(OLESTR("2007")), WideString(OLESTR("old\0tail;x"), 10),
                  WideString(OLESTR("old\0tail;x;{Root}{2007}"), 23)},
        CListCase{"PresentBehindANul", W(OLESTR("2007")), WideString(OLESTR("old\0;{Root}{2007}"), 17),
                  std::nullopt},
        CListCase{"TrailingNulKept", W(OLESTR("2007")), WideString(OLESTR("a\0"), 2),
                  WideString(OLESTR("a\0;{Root}{2007}"), 15)}),
    [](const ::testing::TestParamInfo<CListCase>& info) { return info.param.name; });

// Keywords are composed from the names current at each pass, and the old ones are never removed.
TEST_F(KeywordPassTest, RenamedSetAddsTheNewKeywordAndKeepsTheOld)
{
    AddExample();
    ASSERT_EQ(LoadAndAddKeywords(), S_OK);
    // Only the host's name changes; the pass reads each name itself, so the same loaded tree picks
    // up "2008" without a reload.
    m_host.Set("1").m_name = W(OLESTR("2008"));
    ASSERT_EQ(m_tree.AddKeywords(), S_OK);
    EXPECT_EQ(m_host.Item("a").m_keywords,
              W(OLESTR("beach;{Root}{2007};{Root}{2007}{Trips};{Root}{2008};{Root}{2008}{Trips}")));
    EXPECT_EQ(m_host.Item("b").m_keywords, W(OLESTR("{Root}{2007}{Trips};{Root}{2008}{Trips}")));
}

// Set 9 is missing from the list, so the load gives it a node without a set ("9*"); the pass
// finishes set 1, then stops with E_INVALIDARG at node 9, before its child 10 and before root 20.
TEST_F(KeywordPassTest, NodeWithoutASetEndsThePassAfterTheSetsBeforeIt)
{
    m_host.AddItem("a");
    m_host.AddItem("b");
    m_host.AddItem("c");
    m_host.AddSet(1, W(OLESTR("first")));
    m_host.AddSet(9, W(OLESTR("missing")));
    // Hidden from the set list but still reachable as set 10's parent.
    m_host.SetHidden("9", true);
    m_host.AddSet(10, W(OLESTR("below")), 9);
    m_host.AddSet(20, W(OLESTR("after")));
    m_host.SetItems("1", {"a"});
    m_host.SetItems("10", {"b"});
    m_host.SetItems("20", {"c"});
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    ASSERT_EQ(TreeShape(m_tree), "1 9*(10) 20");
    m_host.ClearCalls();
    EXPECT_EQ(m_tree.AddKeywords(), E_INVALIDARG);
    EXPECT_EQ(m_host.Item("a").m_keywords, W(OLESTR("{Root}{first}")));
    EXPECT_EQ(m_host.Item("b").m_keywords, WideString());
    EXPECT_EQ(m_host.Item("c").m_keywords, WideString());
    // The last host call is set 1's closing Count; node 9 asks nothing before refusing.
    EXPECT_EQ(m_host.Calls().back(), "items:1 IHostMediaItems::Count");
}

// Both node-level passes check for a set before anything else and return E_INVALIDARG without a
// host call.
TEST_F(KeywordPassTest, ItemPassOnANodeWithoutASetIsRefusedWithoutACall)
{
    m_host.AddSet(9);
    m_host.SetHidden("9", true);
    m_host.AddSet(10, WideString(), 9);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    m_host.ClearCalls();
    // Node 9 exists in the tree only because set 10 named it as parent.
    const CMediaSetNode& missing = *m_tree.Roots().at(9);
    EXPECT_EQ(missing.AddKeywordToMediaItems(W(OLESTR("{Root}{x}"))), E_INVALIDARG);
    EXPECT_EQ(missing.AddKeywords(W(OLESTR("{Root}"))), E_INVALIDARG);
    EXPECT_TRUE(m_host.Calls().empty());
}

// A node's AddKeywords appends "{" + its own name + "}" to the parent text it is given, without
// climbing to its real ancestors.
TEST_F(KeywordPassTest, NodePassComposesFromTheParentTextItIsGiven)
{
    AddExample();
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    const CMediaSetNode& trips = *m_tree.Roots().at(1)->Children().at(2);
    EXPECT_EQ(trips.AddKeywords(W(OLESTR("{Root}{Elsewhere}"))), S_OK);
    EXPECT_EQ(m_host.Item("b").m_keywords, W(OLESTR("{Root}{Elsewhere}{Trips}")));
    // The item pass alone adds the keyword it is given as it is.
    EXPECT_EQ(trips.AddKeywordToMediaItems(W(OLESTR("{Root}{Given}"))), S_OK);
    EXPECT_EQ(m_host.Item("b").m_keywords, W(OLESTR("{Root}{Elsewhere}{Trips};{Root}{Given}")));
}

// 10000 nested levels; the pass must reach the bottom set without running out of stack.
TEST_F(KeywordPassTest, DeepHierarchyGetsItsKeywordsWithoutExhaustingTheStack)
{
    constexpr LONG kDepth = 10000;
    AddDeepChain(m_host, kDepth);
    m_host.AddItem("deep");
    m_host.SetItems("10000", {"deep"});
    m_host.Set("10000").m_name = W(OLESTR("bottom"));
    EXPECT_EQ(LoadAndAddKeywords(), S_OK);
    WideString expected = W(OLESTR("{Root}"));
    // Every level above the bottom adds "{}", so the expected text is "{Root}", 9999 times "{}",
    // then "{bottom}".
    for (LONG level = 1; level < kDepth; ++level) expected += W(OLESTR("{}"));
    expected += W(OLESTR("{bottom}"));
    EXPECT_EQ(m_host.Item("deep").m_keywords, expected);
}

}  // namespace
