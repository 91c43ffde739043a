// The catalog file of the host stand-in: what makes a file unusable, the
// defaults of everything a file leaves out, and saving back changed keyword
// lists without disturbing anything else.
#include "hostsim_test_support.h"

#include "model/catalog_file.h"
#include "model/set_hierarchy.h"
#include "platform/utf8.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

namespace {

// Converts UTF-8 test text into the host's WideString form, so expectations can be written as
// plain literals and still compare against what the catalog reports.
WideString Wide(const char* text) { return FromUtf8(text); }

// Each test's own folder for its files, and what the last call that failed said.
class CatalogFileTest : public ::testing::Test {
protected:
    // Opens a catalog that is expected to be valid. A result other than S_OK is recorded as a
    // non-fatal failure with m_problem attached, and the pointer Open left is returned either way.
    std::unique_ptr<CCatalogFile> OpenOrFail(const std::filesystem::path& file)
    {
        std::unique_ptr<CCatalogFile> catalog;
        EXPECT_EQ(CCatalogFile::Open(file, catalog, m_problem), S_OK) << m_problem;
        return catalog;
    }

    // Each test gets a fresh fixture, so files written by one test never reach another.
    CTestFolder m_folder;
    // Open and Save fill this with a one-line description when they fail. Tests search it for a
    // fragment and do not compare the whole message.
    std::string m_problem;
};

using ReplaceFileTest = CatalogFileTest;

// Describes one catalog text that Open must reject. The name becomes the test's suffix through the
// naming lambda, so it must be unique within the list and usable as a gtest name.
struct CBadFileCase {
    const char* name;
    const char* text;
    const char* problem;  // a part of what the host says is wrong
};

class CatalogFileRejectionTest : public CatalogFileTest, public ::testing::WithParamInterface<CBadFileCase> {};

TEST_P(CatalogFileRejectionTest, SaysWhatIsWrongAndFailsAsInvalidData)
{
    std::unique_ptr<CCatalogFile> catalog;
    // Every broken rule gives the same HRESULT, from JSON syntax to fault scripting, so only the
    // problem text tells the cases apart.
    EXPECT_EQ(CCatalogFile::Open(m_folder.Write("bad.json", GetParam().text), catalog, m_problem),
              HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    // A rejected file yields no catalog object at all, not a partly filled one.
    EXPECT_EQ(catalog, nullptr);
    EXPECT_NE(m_problem.find(GetParam().problem), std::string::npos) << m_problem;
}

// A few of these cases need a worked reading. 2147483648 is one above the largest 32-bit signed
// value, so it fails like the text "1". Sets without an id take their index as id, so two sets
// with index 3 collide at the second one. The set id "2" does not match the item id 2, because ids
// match by JSON type as well as value. The "exit", "hr", "null", "stop" and "hold" actions exclude
// one another. Two faults on the same call number conflict whatever their actions are.
INSTANTIATE_TEST_SUITE_P(
    BrokenRules, CatalogFileRejectionTest,
    ::testing::Values(
        CBadFileCase{"NotJson", "{\"sets\": [", "not valid JSON"},
        // A number no double can hold, even under a key the host does not know.
        CBadFileCase{"NumberTooLarge", R"({"x": 1e400})", "number overflow"},
        CBadFileCase{"NestedTooDeep", R"({"x": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
                     "nested more than 64 deep"},
        CBadFileCase{"NotAnObject", "[1, 2]", "must hold a JSON object"},
        CBadFileCase{"ApplicationNameNumber", R"({"application": {"name": 5}})", "application.name: must be a string or null"},
        CBadFileCase{"CatalogIndexText", R"({"catalog": {"index": "1"}})", "catalog.index: must be an integer"},
        CBadFileCase{"CatalogIndexTooLarge", R"({"catalog": {"index": 2147483648}})", "catalog.index: must be an integer"},
        CBadFileCase{"SetsNotAList", R"({"sets": {}})", "sets: must be a list"},
        CBadFileCase{"SetWithoutIndex", R"({"sets": [{"name": "A"}]})", "sets[0].index: is required"},
        CBadFileCase{"SharedIndexWithoutIds", R"({"sets": [{"index": 3}, {"index": 3}]})",
                     "sets[1]: the id \"3\" is already the id of sets[0]"},
        CBadFileCase{"UnknownParent", R"({"sets": [{"index": 3}, {"index": 4, "parent": 9}]})",
                     "sets[1].parent: no set has the id \"9\""},
        // An id is shown escaped, so the problem stays one line.
        CBadFileCase{"UnknownParentWithLineBreak", R"({"sets": [{"index": 3, "parent": "a\nb"}]})",
                     R"(sets[0].parent: no set has the id "a\nb")"},
        CBadFileCase{"SharedIdWithNul", R"({"sets": [{"index": 3, "id": "a\u0000"}, {"index": 4, "id": "a\u0000"}]})",
                     R"(sets[1]: the id "a\u0000" is already the id of sets[0])"},
        CBadFileCase{"ParentNotAnId", R"({"sets": [{"index": 3, "parent": true}]})", "sets[0].parent: must be null"},
        CBadFileCase{"SkippedOutOfRange", R"({"sets": [{"index": 3, "skipped": 40000}]})", "sets[0].skipped"},
        CBadFileCase{"HiddenNotAFlag", R"({"sets": [{"index": 3, "hidden": "yes"}]})", "sets[0].hidden: must be true or false"},
        CBadFileCase{"SetNamesUnknownItem", R"({"items": [{"id": 1}], "sets": [{"index": 3, "items": [1, 7]}]})",
                     "sets[0].items[1]: no item has the id 7"},
        CBadFileCase{"ItemIdTextIsNotNumber", R"({"items": [{"id": 2}], "sets": [{"index": 3, "items": ["2"]}]})",
                     "no item has the id \"2\""},
        CBadFileCase{"ItemWithoutId", R"({"items": [{"keywords": "a"}]})", "items[0].id: is required"},
        CBadFileCase{"DuplicateItemId", R"({"items": [{"id": "x"}, {"id": "x"}]})", "items[1].id: the id \"x\" is used"},
        CBadFileCase{"FaultUnknownCall", R"({"faults": [{"call": "IHostMediaSets::Items", "hr": "0x80004005"}]})",
                     "faults[0].call: the host has no operation \"IHostMediaSets::Items\""},
        CBadFileCase{"FaultWithoutAction", R"({"faults": [{"call": "IHostCatalog::Name"}]})", "needs either"},
        CBadFileCase{"FaultSucceeding", R"({"faults": [{"call": "IHostCatalog::Name", "hr": "0x00000001"}]})",
                     "faults[0].hr: must be a failing HRESULT"},
        CBadFileCase{"NullCount", R"({"faults": [{"call": "IHostMediaSets::Count", "null": true}]})",
                     "IHostMediaSets::Count has no result that could be null"},
        CBadFileCase{"NullPut", R"j({"faults": [{"call": "IHostAnnotations::Keywords(put)", "null": true}]})j",
                     "has no result that could be null"},
        CBadFileCase{"NthZero", R"({"faults": [{"call": "CreateInstance", "nth": 0, "hr": "0x80004005"}]})",
                     "faults[0].nth: must be an integer of 1 or more"},
        CBadFileCase{"SameCallTwice", R"({"faults": [{"call": "CreateInstance", "hr": "0x80004005"},
                                                    {"call": "CreateInstance", "nth": 1, "null": true}]})",
                     "another fault already takes call 1 of CreateInstance"},
        CBadFileCase{"ExitFalse", R"({"faults": [{"call": "IHostCatalog::Name", "exit": false}]})",
                     "faults[0].exit: must be true"},
        CBadFileCase{"ExitNotAFlag", R"({"faults": [{"call": "IHostCatalog::Name", "exit": 1}]})",
                     "faults[0].exit: must be true"},
        CBadFileCase{"ExitAndHr", R"({"faults": [{"call": "IHostCatalog::Name", "exit": true, "hr": "0x80004005"}]})",
                     "only one of them"},
        CBadFileCase{"StopUnknown", R"({"faults": [{"call": "IHostCatalog::Name", "stop": "ctrl-z"}]})",
                     "faults[0].stop: must be \"ctrl-c\", \"ctrl-break\" or \"ctrl-c twice\""},
        CBadFileCase{"HoldZero", R"({"faults": [{"call": "IHostCatalog::Name", "hold": 0}]})",
                     "faults[0].hold: must be a number of milliseconds from 1 to 600000"},
        CBadFileCase{"StopAndHold", R"({"faults": [{"call": "IHostCatalog::Name", "stop": "ctrl-c", "hold": 5}]})",
                     "only one of them"},
        CBadFileCase{"ExitAndNull", R"({"faults": [{"call": "IHostCatalog::Name", "exit": true, "null": true}]})",
                     "only one of them"},
        CBadFileCase{"ExitOnACallAlreadyFaulted", R"j({"faults": [
                         {"call": "IHostAnnotations::Keywords(put)", "nth": 3, "hr": "0x80004005"},
                         {"call": "IHostAnnotations::Keywords(put)", "nth": 3, "exit": true}]})j",
                     "another fault already takes call 3 of IHostAnnotations::Keywords(put)"}),
    [](const ::testing::TestParamInfo<CBadFileCase>& info) { return std::string(info.param.name); });

// Pairs one fault entry with the CFaultRule it must be read into.
struct CFaultFormCase {
    const char* name;
    const char* fault;
    // Brace-initialized in CFaultRule's member order, so cases that end early leave the trailing
    // members to their default initializers.
    CFaultRule rule;
};

class FaultFormTest : public CatalogFileTest, public ::testing::WithParamInterface<CFaultFormCase> {};

TEST_P(FaultFormTest, ReadsIntoOneRule)
{
    // Wraps the single fault entry in a "faults" list, so the rest of the catalog takes its
    // defaults.
    const auto catalog = OpenOrFail(m_folder.Write("c.json", std::string(R"({"faults": [)") + GetParam().fault + "]}"));
    ASSERT_EQ(catalog->Content().m_faults.size(), 1u);
    // Every field a catalog can set, in CFaultRule's order.
    const auto fields = [](const CFaultRule& rule) {
        // std::tie builds a tuple of references. One comparison then checks every field, and a
        // failure prints them all side by side.
        return std::tie(rule.m_operation, rule.m_nth, rule.m_returnsNull, rule.m_endsHost, rule.m_hresult, rule.m_stop,
                        rule.m_holdMilliseconds);
    };
    EXPECT_EQ(fields(catalog->Content().m_faults[0]), fields(GetParam().rule));
}

// Where "nth" is absent the rule reads 1. "hr" is accepted as hex text or as a JSON number.
// 2147942414 is 0x8007000E read as unsigned, which is E_OUTOFMEMORY. "exit" is accepted on Count
// and CreateInstance, which have no result that "null" could apply to. Only the stop and hold
// cases set the last two members.
INSTANTIATE_TEST_SUITE_P(
    Forms, FaultFormTest,
    ::testing::Values(
        CFaultFormCase{"HrText", R"({"call": "IHostMediaSets::Item", "nth": 2, "hr": "0x80010108"})",
                       {"IHostMediaSets::Item", 2, false, false, static_cast<HRESULT>(0x80010108u), {}}},
        CFaultFormCase{"HrNumber", R"({"call": "IHostMediaSet::Name", "hr": 2147942414})",
                       {"IHostMediaSet::Name", 1, false, false, E_OUTOFMEMORY, {}}},
        CFaultFormCase{"Null", R"({"call": "IHostMediaItem::Annotations", "null": true})",
                       {"IHostMediaItem::Annotations", 1, true, false, S_OK, {}}},
        CFaultFormCase{"ExitAtThePut", R"j({"call": "IHostAnnotations::Keywords(put)", "nth": 3, "exit": true})j",
                       {"IHostAnnotations::Keywords(put)", 3, false, true, S_OK, {}}},
        CFaultFormCase{"ExitOnAnOperationWithoutResult", R"({"call": "IHostMediaSets::Count", "exit": true})",
                       {"IHostMediaSets::Count", 1, false, true, S_OK, {}}},
        CFaultFormCase{"ExitAtCreation", R"({"call": "CreateInstance", "exit": true})",
                       {"CreateInstance", 1, false, true, S_OK, {}}},
        CFaultFormCase{"StopWithCtrlC", R"({"call": "IHostMediaSets::Count", "nth": 4, "stop": "ctrl-c"})",
                       {"IHostMediaSets::Count", 4, false, false, S_OK, {}, StopRequest::CtrlC}},
        CFaultFormCase{"StopWithCtrlBreak", R"({"call": "IHostMediaSet::Name", "stop": "ctrl-break"})",
                       {"IHostMediaSet::Name", 1, false, false, S_OK, {}, StopRequest::CtrlBreak}},
        CFaultFormCase{"StopWithCtrlCTwice", R"({"call": "IHostMediaSet::Name", "stop": "ctrl-c twice"})",
                       {"IHostMediaSet::Name", 1, false, false, S_OK, {}, StopRequest::CtrlCTwice}},
        CFaultFormCase{"Hold", R"({"call": "IHostMediaItems::Item", "nth": 2, "hold": 2500})",
                       {"IHostMediaItems::Item", 2, false, false, S_OK, {}, StopRequest::None, 2500}}),
    [](const ::testing::TestParamInfo<CFaultFormCase>& info) { return std::string(info.param.name); });

// A missing file gets its own HRESULT, unlike unusable content, and the problem is exactly "no
// such file".
TEST_F(CatalogFileTest, MissingFileIsFileNotFound)
{
    std::unique_ptr<CCatalogFile> catalog;
    EXPECT_EQ(CCatalogFile::Open(m_folder.Path() / "absent.json", catalog, m_problem),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(m_problem, "no such file");
}

TEST_F(CatalogFileTest, EmptyObjectGivesTheHostsDefaults)
{
    // The space in the file name checks that the default catalog name keeps the stem as it is.
    const auto catalog = OpenOrFail(m_folder.Write("Summer 2019.json", "{}"));
    const CCatalogContent& content = catalog->Content();
    EXPECT_EQ(content.m_application.m_name, Wide("Lumora"));
    EXPECT_EQ(content.m_application.m_version, Wide("3.1"));
    EXPECT_EQ(content.m_application.m_path, Wide("C:\\Apps\\Lumora"));
    EXPECT_EQ(content.m_catalog.m_index, 1);
    EXPECT_EQ(content.m_catalog.m_name, Wide("Summer 2019")) << "the file name without its extension";
    EXPECT_EQ(content.m_catalog.m_path, Wide((m_folder.Path() / "Summer 2019.json").c_str()));
    EXPECT_TRUE(content.m_sets.empty());
    EXPECT_TRUE(content.m_items.empty());
}

// A relative path is resolved against the current folder, but its ".." segments are kept. The
// stored path is therefore textually current_path() joined with the roundabout path, not the
// canonical one.
TEST_F(CatalogFileTest, RelativePathIsMadeAbsoluteButNotTidied)
{
    // Written only so that the roundabout path below leads to a real file.
    const std::filesystem::path file = m_folder.Write("c.json", "{}");
    // Through "<folder>/../<folder name>/c.json", relative to the current folder.
    const std::filesystem::path roundabout =
        std::filesystem::relative(m_folder.Path().parent_path()) / ".." / m_folder.Path().parent_path().filename() /
        m_folder.Path().filename() / "c.json";
    const auto catalog = OpenOrFail(roundabout);
    EXPECT_EQ(catalog->Content().m_catalog.m_path, Wide((std::filesystem::current_path() / roundabout).c_str()));
}

// A key that is present with null differs from an absent key. An absent name or path takes a
// default, but an explicit null stays null, and "" stays an empty string rather than null.
TEST_F(CatalogFileTest, NullsInTheFileStayNull)
{
    const auto catalog = OpenOrFail(m_folder.Write("c.json", R"({
        "application": {"name": null, "version": "", "path": null},
        "catalog": {"name": null, "path": null, "index": -7},
        "sets": [{"index": 1, "name": null, "items": null}],
        "items": [{"id": 1, "keywords": null}]})"));
    const CCatalogContent& content = catalog->Content();
    EXPECT_FALSE(content.m_application.m_name);
    EXPECT_EQ(content.m_application.m_version, WideString());
    EXPECT_FALSE(content.m_catalog.m_name);
    EXPECT_FALSE(content.m_catalog.m_path) << "a present null path is reported as null, not as the file's path";
    // A negative index is kept as given, so the only checks on it are the integer type and the
    // 32-bit range.
    EXPECT_EQ(content.m_catalog.m_index, -7);
    EXPECT_FALSE(content.m_sets[0].m_name);
    // "items": null means the set has no item list at all, which differs from an empty list.
    EXPECT_FALSE(content.m_sets[0].m_hasItemList);
    EXPECT_FALSE(content.m_items[0].m_keywords);
}

// Traced through the file. Set 0 has no id, so its id is "5". Its parent "top" is set 1, which has
// no parent and so level 1, and that makes set 0 level 2. Set 2's integer parent 5 matches the id
// "5" of set 0. It does not match set 3, whose id "again" overrides its own index 5, and that is
// also why the two sets with index 5 do not clash.
TEST_F(CatalogFileTest, SetDefaultsAndLinks)
{
    const auto catalog = OpenOrFail(m_folder.Write("c.json", R"({
        "items": [{"id": 1}, {"id": "one"}],
        "sets": [
          {"index": 5, "parent": "top", "items": [1, "one", 1]},
          {"index": -2, "id": "top", "skipped": true, "hidden": true},
          {"index": 9, "parent": 5, "level": 42, "skipped": 7},
          {"index": 5, "id": "again", "skipped": false}
        ]})"));
    const std::vector<CMediaSetRecord>& sets = catalog->Content().m_sets;
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].m_id, "5") << "the id defaults to the index";
    EXPECT_EQ(sets[0].m_name, WideString());
    EXPECT_EQ(sets[0].m_parent, std::optional<std::size_t>(1));
    EXPECT_EQ(sets[0].m_level, 2);
    // Item ids 1, "one", 1 become the positions 0, 1, 0.
    EXPECT_EQ(sets[0].m_items, (std::vector<std::size_t>{0, 1, 0})) << "repeats are kept, ids match by JSON value";
    EXPECT_EQ(sets[1].m_level, 1);
    EXPECT_EQ(sets[1].m_skipped, VARIANT_TRUE);
    EXPECT_EQ(sets[2].m_parent, std::optional<std::size_t>(0)) << "an integer parent names the id \"5\"";
    EXPECT_EQ(sets[2].m_level, 42) << "a level in the file wins";
    EXPECT_EQ(sets[2].m_skipped, 7);
    EXPECT_EQ(sets[3].m_skipped, VARIANT_FALSE);
    EXPECT_TRUE(sets[3].m_items.empty());
    // An absent "items" key still counts as a list, only an empty one. Only an explicit null
    // clears m_hasItemList.
    EXPECT_TRUE(sets[3].m_hasItemList);
    // Positions follow file order. Set 1 is left out because it is hidden.
    EXPECT_EQ(catalog->Content().m_listedSets, (std::vector<std::size_t>{0, 2, 3})) << "hidden sets are not listed";
}

// Sets 1 and 2 parent each other, set 3 hangs below that loop, and set 4 is its own parent. None
// of these reaches a top, so all four get level 0. Set 5 is a top at level 1, and set 6 below it
// is at level 2.
TEST_F(CatalogFileTest, SetsOnOrBelowAParentCycleHaveLevelZero)
{
    const auto catalog = OpenOrFail(m_folder.Write("c.json", R"({"sets": [
        {"index": 1, "parent": 2}, {"index": 2, "parent": 1},
        {"index": 3, "parent": 1},
        {"index": 4, "parent": 4},
        {"index": 5}, {"index": 6, "parent": 5}]})"));
    std::vector<LONG> levels;
    for (const CMediaSetRecord& set : catalog->Content().m_sets) levels.push_back(set.m_level);
    EXPECT_EQ(levels, (std::vector<LONG>{0, 0, 0, 0, 1, 2}));
}

// Set i's parent is set i+1, and the last set has none. Levels therefore run from 200000 at the
// front down to 1 at the back. A walk that recursed once per level would need 200000 nested
// frames.
TEST(SetHierarchyTest, DeepChainsNeedNoRecursion)
{
    constexpr std::size_t kDepth = 200000;
    // Default-constructed optionals mean no parent, and only the last entry keeps one.
    std::vector<std::optional<std::size_t>> parents(kDepth);
    // Listed deepest first, so every climb meets unknown sets.
    for (std::size_t i = 0; i + 1 < kDepth; ++i) parents[i] = i + 1;
    const std::vector<LONG> levels = DefaultSetLevels(parents);
    EXPECT_EQ(levels.front(), static_cast<LONG>(kDepth));
    EXPECT_EQ(levels.back(), 1);
}

// Shared by the round-trip tests. It has an unknown key before the known ones, extra keys inside
// an item and a set, an embedded NUL in a keyword list, a null list, and an item with no
// "keywords" key. Saving must carry all of these through as they are.
constexpr const char* kRoundTripCatalog = R"({
  "zeta": {"kept": [1, 2.5, null]},
  "application": {"name": "Lumora", "build": 77},
  "items": [
    {"note": "first", "id": 1, "keywords": "beach\u0000hidden;sun"},
    {"id": "b", "keywords": null, "extra": {"x": true}},
    {"id": 3}
  ],
  "sets": [{"index": 1, "items": [1, "b", 3], "colour": "red"}],
  "faults": []
})";

TEST_F(CatalogFileTest, EmbeddedNulsAreReadInFull)
{
    const auto catalog = OpenOrFail(m_folder.Write("c.json", kRoundTripCatalog));
    // The NUL is appended separately because a literal would end the string at it.
    const WideString expected = WideString(OLESTR("beach")) + OLECHAR(0) + OLESTR("hidden;sun");
    EXPECT_EQ(catalog->Content().m_items[0].m_keywords, expected);
}

TEST_F(CatalogFileTest, SavingKeepsEverythingButTheChangedLists)
{
    const std::filesystem::path file = m_folder.Write("c.json", kRoundTripCatalog);
    const auto catalog = OpenOrFail(file);
    const WideString withNul = WideString(OLESTR("x")) + OLECHAR(0) + OLESTR("y");
    // SetKeywords takes the item's 0-based position. Position 1 is item "b", whose list was null.
    EXPECT_EQ(catalog->SetKeywords(1, withNul), KeywordChange::Changed);
    // Position 2 is the item without a "keywords" key. The accented letters must reach the file as
    // UTF-8.
    EXPECT_EQ(catalog->SetKeywords(2, OLESTR("{Root}{\u00C9t\u00E9}")), KeywordChange::Changed);
    ASSERT_TRUE(catalog->Save(m_problem)) << m_problem;
    // A successful save clears the pending-change state.
    EXPECT_FALSE(catalog->IsChanged());

    // ordered_json keeps keys in file order, so comparing the dumps also checks that saving kept
    // the order.
    nlohmann::ordered_json expected = nlohmann::ordered_json::parse(kRoundTripCatalog);
    // The explicit length of 3 keeps the embedded NUL, which a plain literal would drop.
    expected["items"][1]["keywords"] = std::string("x\0y", 3);
    expected["items"][2]["keywords"] = "{Root}{\xC3\x89t\xC3\xA9}";
    const nlohmann::ordered_json saved = nlohmann::ordered_json::parse(ReadFileText(file));
    EXPECT_EQ(saved.dump(), expected.dump()) << "key order, unknown keys and other lists as read";

    const auto reread = OpenOrFail(file);
    EXPECT_EQ(reread->Content().m_items[1].m_keywords, withNul);
    // The list that was not changed, including its NUL, reads back unchanged.
    EXPECT_EQ(reread->Content().m_items[0].m_keywords, catalog->Content().m_items[0].m_keywords);
}

TEST_F(CatalogFileTest, StoringTheSameListIsNoChange)
{
    const auto catalog = OpenOrFail(m_folder.Write("c.json", kRoundTripCatalog));
    // Item 1's list is null, and storing an empty text over it counts as no change.
    EXPECT_EQ(catalog->SetKeywords(1, WideString()), KeywordChange::Unchanged) << "null and empty are one text";
    EXPECT_EQ(catalog->SetKeywords(2, WideString()), KeywordChange::Unchanged) << "an absent list is empty";
    // Stores item 0's own text, embedded NUL included, so the comparison must use the full length.
    EXPECT_EQ(catalog->SetKeywords(0, *catalog->Content().m_items[0].m_keywords), KeywordChange::Unchanged);
    EXPECT_FALSE(catalog->IsChanged());
}

TEST_F(CatalogFileTest, TextUtf8CannotHoldIsRefusedUntouched)
{
    const auto catalog = OpenOrFail(m_folder.Write("c.json", kRoundTripCatalog));
    // The three cases are a lone high surrogate, a low surrogate with nothing before it, and a
    // high surrogate followed by an ordinary character. UTF-8 cannot encode any of them.
    for (const WideString& bad : {WideString(1, OLECHAR(0xD800)), WideString(OLESTR("a")) + OLECHAR(0xDC00),
                                  WideString(1, OLECHAR(0xD83D)) + OLESTR("x")}) {
        EXPECT_EQ(catalog->SetKeywords(1, bad), KeywordChange::NotStorable);
    }
    // A refused list leaves the item's null keywords and the unchanged state as they were.
    EXPECT_FALSE(catalog->Content().m_items[1].m_keywords);
    EXPECT_FALSE(catalog->IsChanged());
    // Here the emoji is one valid high-low surrogate pair, which UTF-8 can encode.
    const WideString pair = WideString(OLESTR("\U0001F600"));
    EXPECT_EQ(catalog->SetKeywords(1, pair), KeywordChange::Changed) << "a surrogate pair is fine";
}

TEST_F(CatalogFileTest, SaveReplacesTheFileAtomicallyAndKeepsItsPermissions)
{
    const std::filesystem::path file = m_folder.Write("c.json", kRoundTripCatalog);
    // The mode is narrowed so that the check after saving shows the replacement file was given the
    // original's permission bits.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const auto catalog = OpenOrFail(file);
    catalog->SetKeywords(2, OLESTR("new"));
    ASSERT_TRUE(catalog->Save(m_problem)) << m_problem;

    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // A different inode shows the save wrote a new file and renamed it over the old one.
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old, not rewritten in place";
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    // The temporary file used for the replacement must not outlive a successful save.
    EXPECT_EQ(m_folder.Names(), (std::vector<std::string>{"c.json"})) << "no temporary file left behind";
}

// Opening through a symbolic link and saving must update the target and leave the link itself in
// place.
TEST_F(CatalogFileTest, SavingThroughALinkReplacesTheLinkedFile)
{
    const std::filesystem::path real = m_folder.Write("real.json", kRoundTripCatalog);
    const std::filesystem::path link = m_folder.Path() / "link.json";
    std::filesystem::create_symlink(real, link);
    const auto catalog = OpenOrFail(link);
    catalog->SetKeywords(2, OLESTR("new"));
    ASSERT_TRUE(catalog->Save(m_problem)) << m_problem;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ReadFileText(real).find("\"new\""), std::string::npos);
}

TEST_F(CatalogFileTest, AFailedSaveKeepsTheChangeForALaterTry)
{
    const std::filesystem::path sub = m_folder.Path() / "sub";
    std::filesystem::create_directory(sub);
    const std::filesystem::path file = m_folder.Write("sub/c.json", kRoundTripCatalog);
    const auto catalog = OpenOrFail(file);
    catalog->SetKeywords(2, OLESTR("new"));
    // Removing the folder after Open means the save cannot create its temporary file beside the
    // catalog.
    std::filesystem::remove_all(sub);
    EXPECT_FALSE(catalog->Save(m_problem));
    EXPECT_NE(m_problem.find("cannot create"), std::string::npos) << m_problem;
    // The change is still pending, so a later Save can try again.
    EXPECT_TRUE(catalog->IsChanged());
}

// A catalog whose saved text spans many of the save's buffers, with keyword
// lists of every short length and one longer than a buffer, so that the
// serializer's writes meet the buffer's end at many offsets.
std::string LargeCatalog(std::size_t items, std::size_t longList)
{
    // The catalog name holds quotes, a tab, a control character and non-ASCII text, so the saved
    // output must escape them as the library does. The numbers cover the largest 64-bit unsigned
    // value, fractions and exponents.
    std::string text = R"({"catalog": {"name": "Gro\u00DFe \"Sammlung\"\t\u001f", "index": -7},
  "numbers": [0, -1, 18446744073709551615, 0.1, 1e300, -2.5e-8, {}, []],
  "items": [)";
    for (std::size_t i = 1; i <= items; ++i) {
        // Item i's list is i % 97 copies of the letter 'a' + i % 26. For example, item 28 gets 28
        // 'c's and item 97 gets an empty list. Item items/2 instead gets longList 'k's.
        const std::string keywords = i == items / 2 ? std::string(longList, 'k') : std::string(i % 97, 'a' + i % 26);
        // Every fifth item also ends with a NUL, an é and an escaped surrogate pair.
        text += (i > 1 ? "," : "") + std::string("\n    {\"id\": ") + std::to_string(i) + ", \"keywords\": \"" +
                keywords + (i % 5 == 0 ? "\\u0000\\u00e9\\ud83d\\ude00" : "") + "\"}";
    }
    // The single set names items 1 and 2, so the items are referenced from a set.
    return text + "],\n  \"sets\": [{\"index\": 1, \"items\": [1, 2]}]}";
}

struct CSavedTextCase {
    const char* name;
    std::string text;
    // The 0-based position of the item whose list the test changes.
    std::size_t changedItem;
};

class CatalogFileSavedTextTest : public CatalogFileTest, public ::testing::WithParamInterface<CSavedTextCase> {};

// The end-to-end scenarios compare whole catalog files, so the saved text
// must stay the library's own two-space layout with a final newline, byte for
// byte, however the text falls across the writes.
TEST_P(CatalogFileSavedTextTest, IsTheDocumentWithTwoSpaceIndentation)
{
    const std::filesystem::path file = m_folder.Write("c.json", GetParam().text);
    const auto catalog = OpenOrFail(file);
    // The new text must differ from the item's current list, or nothing would be rewritten.
    ASSERT_EQ(catalog->SetKeywords(GetParam().changedItem, OLESTR("{Root}{\u00C9t\u00E9}")), KeywordChange::Changed);
    ASSERT_TRUE(catalog->Save(m_problem)) << m_problem;

    nlohmann::ordered_json expected = nlohmann::ordered_json::parse(GetParam().text);
    expected["items"][GetParam().changedItem]["keywords"] = "{Root}{\xC3\x89t\xC3\xA9}";
    const std::string saved = ReadFileText(file);
    // Comparing the sizes first gives a short message on mismatch. The EXPECT_TRUE below avoids
    // printing megabytes of text.
    ASSERT_EQ(saved.size(), expected.dump(2).size() + 1);
    EXPECT_TRUE(saved == expected.dump(2) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Catalogs, CatalogFileSavedTextTest,
    ::testing::Values(CSavedTextCase{"small", kRoundTripCatalog, 2},
                      CSavedTextCase{"many_buffers", LargeCatalog(6000, 70000), 0}),
    [](const ::testing::TestParamInfo<CSavedTextCase>& info) { return std::string(info.param.name); });

// Writes of every size against stdio's buffer of 64 KiB: whatever fills it,
// leaves it one short, or passes it by goes out once and in order.
TEST_F(ReplaceFileTest, TheStreamPassesOnEveryByteInOrder)
{
    // The file starts with other content, so the test shows it is replaced rather than appended
    // to.
    const std::filesystem::path file = m_folder.Write("c.json", "old");
    // The sizes land exactly on, one short of and past 64 KiB boundaries. They also include an
    // empty write and one write that spans several buffers.
    const std::vector<std::size_t> sizes = {1, 65534, 1, 0, 65536, 3, 65535, 2, 200000, 65536, 65537, 7};
    std::string expected;
    // Each segment is a run of its own letter, from 'a' to 'l'. A lost, repeated or reordered
    // write therefore changes the content.
    for (std::size_t i = 0; i < sizes.size(); ++i) expected += std::string(sizes[i], static_cast<char>('a' + i));
    const bool saved = ReplaceFileAtomically(
        file,
        [&](std::ostream& stream) {
            std::size_t at = 0;
            for (const std::size_t size : sizes) {
                // Single bytes go through put rather than write, which exercises the stream's
                // one-character path.
                if (size == 1)
                    stream.put(expected[at]);
                else
                    stream.write(expected.data() + at, static_cast<std::streamsize>(size));
                at += size;
            }
        },
        m_problem);
    ASSERT_TRUE(saved) << m_problem;
    const std::string written = ReadFileText(file);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

// Lowers the largest file this process may write, as a full disk would stop
// a save halfway; the writes past it then fail with EFBIG instead of raising
// SIGXFSZ.
class CFileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is lowered. Otherwise the first write past the limit
    // would end the process instead of failing.
    explicit CFileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered and the hard limit is left as it was, so the saved value
        // can be restored.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        // setrlimit can fail, for example when the soft limit is asked to go above the hard one.
        // Tests check IsSet before they rely on the limit.
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~CFileSizeLimit()
    {
        // Restores in the reverse order of the constructor, so the signal is ignored again only
        // after the limit is back.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    // Copying is deleted so that one object restores the limit exactly once.
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
    bool IsSet() const { return m_set; }

private:
    rlimit m_saved{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_set = false;
};

TEST_F(CatalogFileTest, AWriteThatFailsHalfwayLeavesTheCatalogAsItWas)
{
    // The catalog has many items but a short long list, so the saved text is still well above the
    // limit set below.
    const std::string original = LargeCatalog(6000, 10);
    const std::filesystem::path file = m_folder.Write("c.json", original);
    const auto catalog = OpenOrFail(file);
    catalog->SetKeywords(1, OLESTR("new"));
    {
        const CFileSizeLimit limit(100000);  // more than one buffer, less than the catalog
        ASSERT_TRUE(limit.IsSet());
        // The failure comes partway through the write, after some bytes have already reached the
        // temporary file.
        EXPECT_FALSE(catalog->Save(m_problem));
    }
    EXPECT_NE(m_problem.find("cannot write"), std::string::npos) << m_problem;
    EXPECT_NE(m_problem.find(std::strerror(EFBIG)), std::string::npos) << m_problem;
    // The original file is untouched because only the temporary file was being written.
    EXPECT_TRUE(ReadFileText(file) == original) << "the catalog is byte for byte as it was";
    EXPECT_EQ(m_folder.Names(), (std::vector<std::string>{"c.json"})) << "the half-written file is gone";
    // The change is still pending after the failed save.
    EXPECT_TRUE(catalog->IsChanged());

    // The limit ended with its scope above, so this retry can write the whole file.
    ASSERT_TRUE(catalog->Save(m_problem)) << m_problem;
    EXPECT_EQ(OpenOrFail(file)->Content().m_items[1].m_keywords, WideString(OLESTR("new")));
}

// Whatever stops the text halfway, after some of it has reached the
// temporary file, is passed on with the catalog as it was.
struct CStoppedWriterCase {
    const char* name;
    // Writes to the temporary file's stream and then fails by throwing.
    void (*write)(std::ostream& stream);
    const char* what;  // a part of the message of what it throws
};

class ReplaceFileStoppedWriterTest : public CatalogFileTest,
                                     public ::testing::WithParamInterface<CStoppedWriterCase> {};

TEST_P(ReplaceFileStoppedWriterTest, LeavesTheOriginalAndNoTemporaryFile)
{
    const std::filesystem::path file = m_folder.Write("c.json", kRoundTripCatalog);
    std::string thrown;
    // ReplaceFileAtomically lets the writer's exception pass out to its caller. If nothing is
    // thrown, the text stays empty and the check below fails.
    try {
        ReplaceFileAtomically(file, GetParam().write, m_problem);
    } catch (const std::exception& error) {
        thrown = error.what();
    }
    EXPECT_NE(thrown.find(GetParam().what), std::string::npos) << thrown;
    // The catalog is still byte for byte as it was, and the folder holds only it.
    EXPECT_TRUE(ReadFileText(file) == kRoundTripCatalog);
    EXPECT_EQ(m_folder.Names(), (std::vector<std::string>{"c.json"}));
}

// Each writer first sends 200000 bytes, more than one 64 KiB buffer, so part of the text has
// reached the disk before the failure. The first writer's second element is not valid UTF-8, so
// the library's dump throws type_error.316. The second writer throws bad_alloc itself.
INSTANTIATE_TEST_SUITE_P(
    Writers, ReplaceFileStoppedWriterTest,
    ::testing::Values(
        CStoppedWriterCase{"a_string_that_is_not_utf8",
                           [](std::ostream& stream) {
                               JsonDocument document = JsonDocument::array();
                               document.push_back(std::string(200000, 'x'));
                               document.push_back(std::string("caf\xE9"));
                               WriteCatalogText(document, stream);
                           },
                           "type_error.316"},
        CStoppedWriterCase{"memory_running_out",
                           [](std::ostream& stream) {
                               const std::string text(200000, ' ');
                               stream.write(text.data(), static_cast<std::streamsize>(text.size()));
                               throw std::bad_alloc();
                           },
                           "bad_alloc"}),
    [](const ::testing::TestParamInfo<CStoppedWriterCase>& info) { return std::string(info.param.name); });

}  // namespace
