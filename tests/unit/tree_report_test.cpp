// The listing of the hierarchy: the number of root entries, then one block
// per node, depth first and pre-order, siblings in signed index order. Every
// value is read from the host when its line is written; a failed read ends
// the whole listing without a partial line.
#include "support/console_capture.h"
#include "support/example_listing.h"
#include "support/test_host_fixture.h"
#include "support/tree_shape.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Calls = std::vector<std::string>;

// Each test starts from an empty m_tree and m_host, loads sets with LoadFromHost, prints through
// Print, and compares the captured text and, through Calls(), the host reads made while printing.
class TreeReportTest : public CTreeTest {
protected:
    // Lists a whole tree, or one node's subtree.
    template <class Printable>
    CCapturedConsole Print(const Printable& printable)
    {
        // Drops the calls made while loading and by any earlier print, so Calls() afterwards holds
        // only what this listing read.
        m_host.ClearCalls();
        // The captured result carries Print's HRESULT as hr and what it wrote to the console as
        // out.
        return CaptureCall([&] { return printable.Print(); });
    }

    // The index lines of a listing, in order.
    static std::vector<std::string> Indexes(const std::string& out)
    {
        std::vector<std::string> indexes;
        const std::string label = "Media Set Index: ";
        // Each search restarts one past the last label found, and the value runs from the end of
        // the label to the next newline, so "Media Set Index: -2\n" gives "-2"; a last line
        // without a newline runs to the end of the text.
        for (std::size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1))
            indexes.push_back(out.substr(at + label.size(), out.find('\n', at) - at - label.size()));
        return indexes;
    }
};

TEST_F(TreeReportTest, ExampleListingReadsEachValueAsItsLineIsWritten)
{
    AddExampleSets(m_host);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    const CCapturedConsole listing = Print(m_tree);
    EXPECT_EQ(listing.hr, S_OK);
    EXPECT_EQ(listing.out, kExampleListing);
    // Only seven reads are made: Index, Name and Level of each set, then Index of set:3 again for
    // its child's Parent line; the root count, the root's "None" and the children count come from
    // the tree without a host call.
    EXPECT_EQ(m_host.Calls(),
              (Calls{"set:3 IHostMediaSet::Index", "set:3 IHostMediaSet::Name", "set:3 IHostMediaSet::Level",
                     "set:5 IHostMediaSet::Index", "set:5 IHostMediaSet::Name", "set:5 IHostMediaSet::Level",
                     "set:3 IHostMediaSet::Index"}));
}

TEST_F(TreeReportTest, PrintingChangesNothingSoItCanBeRepeated)
{
    AddExampleSets(m_host);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    // Printing twice gives the same text and leaves the tree's shape as loaded, so a listing
    // neither changes the host's values nor the nodes.
    EXPECT_EQ(Print(m_tree).out, Print(m_tree).out);
    EXPECT_EQ(TreeShape(m_tree), "3(5)");
    // A node lists its subtree as the tree's listing does, without the root count.
    const std::string listing(kExampleListing);
    EXPECT_EQ(Print(*m_tree.Roots().at(3)).out, listing.substr(listing.find('\n') + 1));
}

TEST_F(TreeReportTest, EmptyTreeIsOneLine)
{
    const CCapturedConsole listing = Print(m_tree);
    EXPECT_EQ(listing.hr, S_OK);
    // With no roots the count line is the whole listing and nothing is read from the host.
    EXPECT_EQ(listing.out, "Media Set Root Entries: 0\n");
    EXPECT_TRUE(m_host.Calls().empty());
}

TEST_F(TreeReportTest, BlocksComeDepthFirstPreOrderInSignedIndexOrder)
{
    m_host.AddSet(5);
    m_host.AddSet(-2);
    m_host.AddSet(3);
    m_host.AddSet(7, WideString(), 3);
    m_host.AddSet(4, WideString(), 3);
    m_host.AddSet(8, WideString(), 7);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    // Children are written in parentheses after their node; -2 comes before 3 and 5 although the
    // sets were added as 5, -2, 3, so siblings are ordered by signed value, not by insertion.
    ASSERT_EQ(TreeShape(m_tree), "-2 3(4 7(8)) 5");
    const CCapturedConsole listing = Print(m_tree);
    EXPECT_EQ(listing.out.substr(0, listing.out.find('\n')), "Media Set Root Entries: 3");
    // Pre-order: the whole subtree of 3 (4, then 7 and its child 8) comes before the next root 5.
    EXPECT_EQ(Indexes(listing.out), (std::vector<std::string>{"-2", "3", "4", "7", "8", "5"}));
}

TEST_F(TreeReportTest, ParentNumberIsTheParentsIndexAsTheHostReportsItNow)
{
    AddExampleSets(m_host);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    m_host.Set("3").m_index = -30;
    m_host.Set("5").m_level = -7;
    // Both values are changed after the load, so they can only appear if the print reads them
    // again: -30 shows in set:3's own Index line and in its child's Parent line.
    const std::string out = Print(m_tree).out;
    EXPECT_NE(out.find("Media Set Index: -30\n"), std::string::npos);
    EXPECT_NE(out.find("Media Set Level: -7\n"), std::string::npos);
    EXPECT_NE(out.find("Media Set Parent: -30\n"), std::string::npos);
}

TEST_F(TreeReportTest, ParentLineFollowsTheTreeNotTheHostsParentLink)
{
    AddExampleSets(m_host);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    m_host.SetParent("5", "");
    m_host.SetParent("3", "5");
    // The host's parent links are rewired after the load, yet the listing is unchanged and no
    // Parent call is made, because the Parent line takes the node's parent in the tree and reads
    // that node's Index.
    EXPECT_EQ(Print(m_tree).out, kExampleListing);
    EXPECT_EQ(CallsContaining("Parent").size(), 0u);
}

// One name case: the test's name, the text the host returns (nullopt for a null name), and the
// whole Name line expected.
struct CNameCase {
    const char* name;
    OptionalText text;
    const char* line;
};

class TreeReportNameTest : public TreeReportTest, public ::testing::WithParamInterface<CNameCase> {};

TEST_P(TreeReportNameTest, NameIsWrittenAsReceivedUpToItsFirstNul)
{
    m_host.AddSet(1, GetParam().text);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    const std::string out = Print(m_tree).out;
    // The line is matched between a newline and the next Level label, so it must be the complete
    // Name line, not just a prefix of it.
    EXPECT_NE(out.find(std::string("\n") + GetParam().line + "\nMedia Set Level: "), std::string::npos) << out;
}

// Empty and null names give the same empty Name line; the embedded NUL case passes an explicit
// length of 9 so the text past the NUL does reach the host, and the non-ASCII cases expect UTF-8
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, TreeReportNameTest,
    ::testing::Values(CNameCase{"Empty", WideString(), "Media Set Name: "},
                      CNameCase{"Null", std::nullopt, "Media Set Name: "},
                      CNameCase{"EmbeddedNul", WideString(OLESTR("Trips\0old"), 9), "Media Set Name: Trips"},
                      CNameCase{"SpacesAndBraces", WideString(OLESTR(" x}{y ")), "Media Set Name:  x}{y "},
                      CNameCase{"NonAscii", WideString(OLESTR("\u00C9t\u00E9 \u65E5")),
                                "Media Set Name: \xC3\x89t\xC3\xA9 \xE6\x97\xA5"},
                      // A pair is one character; a high surrogate without its low half is none.
                      CNameCase{"Surrogates",
                                WideString{u'a', char16_t(0xD83D), char16_t(0xDE00), char16_t(0xD83D), u'b',
                                           char16_t(0xD83D)},
                                "Media Set Name: a\xF0\x9F\x98\x80\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
                      CNameCase{"HighSurrogateBeforePrivateUse", WideString{char16_t(0xD83D), char16_t(0xE000)},
                                "Media Set Name: \xEF\xBF\xBD\xEE\x80\x80"}),
    [](const ::testing::TestParamInfo<CNameCase>& info) { return info.param.name; });

// operation and label pick which host call fails, nth which occurrence of that call on that set,
// and out is the entire expected output.
struct CReadFailure {
    const char* name;
    const char* operation;
    const char* label;
    int nth;
    const char* out;
};

class TreeReportReadFailureTest : public TreeReportTest, public ::testing::WithParamInterface<CReadFailure> {};

TEST_P(TreeReportReadFailureTest, FailedReadEndsTheListingWithoutAPartialLine)
{
    AddExampleSets(m_host);
    m_host.AddSet(9, WideString(OLESTR("C")));
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    // Makes the nth call of the operation on the labelled set return kDisconnected; nth 2 for
    // set:3's Index is the repeated read for set:5's Parent line.
    m_host.FailCall(GetParam().operation, kDisconnected, GetParam().nth, GetParam().label);
    const CCapturedConsole listing = Print(m_tree);
    // The failed read's HRESULT is returned by Print unchanged.
    EXPECT_EQ(listing.hr, kDisconnected);
    EXPECT_EQ(listing.out, GetParam().out);
}

// Each expected output stops after the last line completed before the failing read, and the extra
// root 9 is never listed even though the count line already reports 2 roots.
INSTANTIATE_TEST_SUITE_P(
    Reads, TreeReportReadFailureTest,
    ::testing::Values(
        CReadFailure{"FirstIndex", "IHostMediaSet::Index", "set:3", 1, "Media Set Root Entries: 2\n"},
        CReadFailure{"Name", "IHostMediaSet::Name", "set:3", 1, "Media Set Root Entries: 2\nMedia Set Index: 3\n"},
        CReadFailure{"ChildLevel", "IHostMediaSet::Level", "set:5", 1,
                     "Media Set Root Entries: 2\nMedia Set Index: 3\nMedia Set Name: A\nMedia Set Level: 1\n"
                     "Media Set Parent: None\nMedia Set Children: 1\nMedia Set Index: 5\nMedia Set Name: B\n"},
        CReadFailure{"ParentsIndex", "IHostMediaSet::Index", "set:3", 2,
                     "Media Set Root Entries: 2\nMedia Set Index: 3\nMedia Set Name: A\nMedia Set Level: 1\n"
                     "Media Set Parent: None\nMedia Set Children: 1\nMedia Set Index: 5\nMedia Set Name: B\n"
                     "Media Set Level: 2\n"}),
    [](const ::testing::TestParamInfo<CReadFailure>& info) { return info.param.name; });

TEST_F(TreeReportTest, NodeWithoutASetIsRefusedAndEndsTheListing)
{
    m_host.AddSet(9, WideString(OLESTR("hidden")));
    m_host.SetHidden("9", true);
    m_host.AddSet(5, WideString(OLESTR("B")), 9);
    m_host.AddSet(20, WideString(OLESTR("later")));
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    // The star marks root 9 as a node without a set, while its child 5 and the root 20 are loaded
    // normally.
    ASSERT_EQ(TreeShape(m_tree), "9*(5) 20");
    const CCapturedConsole listing = Print(m_tree);
    // The listing is refused with E_INVALIDARG right after the root count, before any host read,
    // so neither the child 5 nor the later root 20 is written.
    EXPECT_EQ(listing.hr, E_INVALIDARG);
    EXPECT_EQ(listing.out, "Media Set Root Entries: 2\n");
    EXPECT_TRUE(m_host.Calls().empty());
}

TEST_F(TreeReportTest, DeepHierarchyPrintsEveryLevel)
{
    constexpr LONG kDepth = 10000;
    AddDeepChain(m_host, kDepth);
    ASSERT_EQ(LoadFromHost(m_host, m_tree), S_OK);
    const CCapturedConsole listing = Print(m_tree);
    EXPECT_EQ(listing.hr, S_OK);
    // One root-count line plus five lines per node (Index, Name, Level, Parent, Children): 1 + 5 ×
    // 10000 = 50001 newlines.
    EXPECT_EQ(std::count(listing.out.begin(), listing.out.end(), '\n'), 1 + 5 * kDepth);
    // The last link of the chain is found whole, with an empty name, 9999 as its parent and no
    // children, so the listing reached the deepest level.
    EXPECT_NE(listing.out.find("Media Set Index: 10000\nMedia Set Name: \nMedia Set Level: 2\n"
                               "Media Set Parent: 9999\nMedia Set Children: 0\n"),
              std::string::npos);
}

}  // namespace
