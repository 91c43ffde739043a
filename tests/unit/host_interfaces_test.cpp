// Quillfen calls the host through its vtables only, so every operation must
// sit at the host's slot and every identifier must be the host's own. On the
// g++ (Itanium) ABI a pointer to a virtual member function holds 1 plus the
// byte offset of its slot in the vtable.
#include "host/host_interfaces.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the slot index out of a pointer to a virtual member function: the first word holds 1 plus
// the byte offset, so on a 64-bit build slot 7 is stored as 57, and (57 - 1) / 8 gives 7 back.
template <class M>
std::ptrdiff_t VtableSlot(M method)
{
    // Compilation fails where member function pointers have another size, so another ABI cannot
    // yield wrong slots without notice.
    static_assert(sizeof(M) == 2 * sizeof(std::uintptr_t), "Itanium member function pointer");
    std::uintptr_t words[2];
    // The bytes are copied out rather than read through a type the pointer does not have.
    std::memcpy(words, &method, sizeof words);
    // An even first word is a plain function address rather than an offset; -1 marks it, and no
    // expected slot can match it.
    if ((words[0] & 1u) == 0) return -1;  // not a virtual function
    return static_cast<std::ptrdiff_t>((words[0] - 1) / sizeof(void*));
}

struct CSlotCase {
    const char* operation;
    std::ptrdiff_t expected;
    std::ptrdiff_t actual;
};

// Pairs each expected slot with the measured one and gives the failure message a readable
// Interface::Method name.
#define QF_SLOT(Interface, Method, Slot) CSlotCase{#Interface "::" #Method, Slot, VtableSlot(&Interface::Method)}

class HostVtableTest : public ::testing::TestWithParam<CSlotCase> {};

TEST_P(HostVtableTest, OperationSitsAtTheHostsSlot)
{
    EXPECT_EQ(GetParam().actual, GetParam().expected) << GetParam().operation;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, HostVtableTest,
    ::testing::Values(
        // IUnknown and IDispatch come first in every host interface.
        QF_SLOT(IHostMediaSet, QueryInterface, 0), QF_SLOT(IHostMediaSet, AddRef, 1),
        QF_SLOT(IHostMediaSet, Release, 2), QF_SLOT(IHostMediaSet, GetTypeInfoCount, 3),
        QF_SLOT(IHostMediaSet, GetTypeInfo, 4), QF_SLOT(IHostMediaSet, GetIDsOfNames, 5),
        QF_SLOT(IHostMediaSet, Invoke, 6),
        QF_SLOT(IHostApplication, get_Name, 7), QF_SLOT(IHostApplication, get_Version, 8),
        QF_SLOT(IHostApplication, get_Path, 9), QF_SLOT(IHostApplication, get_ActiveCatalog, 10),
        QF_SLOT(IHostCatalog, get_Index, 8), QF_SLOT(IHostCatalog, get_Name, 9),
        QF_SLOT(IHostCatalog, get_Path, 11), QF_SLOT(IHostCatalog, get_MediaSets, 30),
        QF_SLOT(IHostMediaSets, get_Count, 8), QF_SLOT(IHostMediaSets, get_Item, 9),
        QF_SLOT(IHostMediaSet, get_Name, 8), QF_SLOT(IHostMediaSet, get_Index, 10),
        QF_SLOT(IHostMediaSet, get_IsSkipped, 13), QF_SLOT(IHostMediaSet, get_Level, 14),
        QF_SLOT(IHostMediaSet, get_Parent, 15), QF_SLOT(IHostMediaSet, get_MediaItems, 16),
        QF_SLOT(IHostMediaItems, get_Count, 8), QF_SLOT(IHostMediaItems, get_Item, 9),
        QF_SLOT(IHostMediaItem, get_Annotations, 35),
        QF_SLOT(IHostAnnotations, get_Keywords, 48), QF_SLOT(IHostAnnotations, put_Keywords, 49)),
    [](const ::testing::TestParamInfo<CSlotCase>& info) {
        // Test names may hold only letters, digits and underscores, so the generator keeps just
        // the alphanumerics, turning IHostCatalog::get_Index into IHostCataloggetIndex.
        std::string name;
        for (const char* c = info.param.operation; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

#undef QF_SLOT

// Every placeholder of the layout lists sits at the slot its name gives, so a
// miscounted list cannot shift the operations behind it.
#define QF_SKIP_OPERATION(name, parameters)
// Expands one placeholder into a case whose name and expected slot both come from its number, so
// Reserved12 must sit at slot 12; the measurement goes through the enclosing Interface alias, and
// the trailing comma lets cases follow each other inside a braced list.
#define QF_GAP_CASE(slot) CSlotCase{"Reserved" #slot, slot, VtableSlot(&Interface::Reserved##slot)},
template <class I>
std::vector<CSlotCase> GapCases();
// Specializes GapCases for one interface by expanding its slot list, which hands operations to a
// macro that drops them and placeholders to QF_GAP_CASE; an interface with no placeholders leaves
// the alias unused, hence the attribute.
#define QF_GAP_CASES(I)                                        \
    template <>                                                \
    std::vector<CSlotCase> GapCases<I>()                       \
    {                                                          \
        using Interface [[maybe_unused]] = I;                  \
        return {QF_##I##_SLOTS(QF_SKIP_OPERATION, QF_GAP_CASE)}; \
    }
// Produces one GapCases specialization for each interface that QF_HOST_INTERFACES lists.
QF_HOST_INTERFACES(QF_GAP_CASES)
#undef QF_GAP_CASES
#undef QF_GAP_CASE
#undef QF_SKIP_OPERATION

TEST(HostVtableGapTest, EveryPlaceholderSitsAtTheSlotItNames)
{
    // Placeholders are also counted, so a list that loses or gains one fails even when every
    // remaining placeholder sits right.
    std::size_t gaps = 0;
    for (const std::vector<CSlotCase>& cases :
         {GapCases<IHostApplication>(), GapCases<IHostCatalog>(), GapCases<IHostMediaSets>(), GapCases<IHostMediaSet>(),
          GapCases<IHostMediaItems>(), GapCases<IHostMediaItem>(), GapCases<IHostAnnotations>()}) {
        for (const CSlotCase& gap : cases) EXPECT_EQ(gap.actual, gap.expected) << gap.operation;
        gaps += cases.size();
    }
    // The six terms add up to 95; IHostApplication is not among them and contributes no
    // placeholder.
    EXPECT_EQ(gaps, 20u + 1u + 4u + 1u + 28u + 41u) << "placeholders per interface: catalog, sets, set, items, item, annotations";
}

std::string GuidText(const GUID& guid)
{
    // Thirty-six characters and the terminator fit in 40.
    char text[40];
    // Uppercase hex in the five dash-separated groups, with Data4's first two bytes before the
    // last dash, the form the IDL text is compared in.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// The identifiers as the host's IDL declares them, by the name each
// declaration gives: the IDL is where they are written.
std::map<std::string, std::string> IdlIdentifiers()
{
    // If the file cannot be read, no text arrives, the map stays empty, and each identifier case
    // fails at its ASSERT naming the IDL path.
    std::ifstream file(QUILLFEN_HOST_IDL);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string idl = text.str();
    // Matches uuid(...) inside an attribute block, skips to that block's closing bracket, then
    // captures the name of the interface or coclass declared right after it.
    const std::regex declaration(R"(uuid\(([0-9A-Fa-f-]{36})\)[^\]]*\]\s*(?:interface|coclass)\s+(\w+))");
    std::map<std::string, std::string> identifiers;
    for (auto found = std::sregex_iterator(idl.begin(), idl.end(), declaration); found != std::sregex_iterator();
         ++found) {
        std::string identifier = (*found)[1];
        // Uppercased so that the comparison with GuidText does not depend on how the IDL writes
        // its hex digits.
        for (char& c : identifier) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A later declaration of the same name overwrites an earlier one.
        identifiers[(*found)[2]] = identifier;
    }
    return identifiers;
}

struct CIdentifierCase {
    const char* name;
    const GUID* guid;
};

class HostIdentifierTest : public ::testing::TestWithParam<CIdentifierCase> {};

TEST_P(HostIdentifierTest, IsTheOneTheIdlDeclares)
{
    // The IDL is read and parsed again for each case.
    const std::map<std::string, std::string> declared = IdlIdentifiers();
    const auto found = declared.find(GetParam().name);
    ASSERT_NE(found, declared.end()) << "the IDL (" << QUILLFEN_HOST_IDL << ") declares no " << GetParam().name;
    EXPECT_EQ(GuidText(*GetParam().guid), found->second);
}

INSTANTIATE_TEST_SUITE_P(
    Identifiers, HostIdentifierTest,
    ::testing::Values(CIdentifierCase{"LumoraApplication", &CLSID_LumoraApplication},
                      CIdentifierCase{"IHostApplication", &IID_IHostApplication},
                      CIdentifierCase{"IHostCatalog", &IID_IHostCatalog},
                      CIdentifierCase{"IHostMediaSets", &IID_IHostMediaSets},
                      CIdentifierCase{"IHostMediaSet", &IID_IHostMediaSet},
                      CIdentifierCase{"IHostMediaItems", &IID_IHostMediaItems},
                      CIdentifierCase{"IHostMediaItem", &IID_IHostMediaItem},
                      CIdentifierCase{"IHostAnnotations", &IID_IHostAnnotations}),
    [](const ::testing::TestParamInfo<CIdentifierCase>& info) { return info.param.name; });

// COM's own, which the POSIX layer declares for itself.
TEST(ComIdentifierTest, UnknownIsComsOwn)
{
    // IUnknown's identifier is fixed by COM itself, so a wrong declaration in the POSIX layer
    // shows up here.
    EXPECT_EQ(GuidText(IID_IUnknown), "00000000-0000-0000-C000-000000000046");
}

TEST(HostInterfaceIdTest, EachInterfaceNamesItsOwnIdentifier)
{
    // Each interface type must map to its own identifier, so a copied or shifted entry fails here.
    EXPECT_EQ(HostInterfaceId<IHostApplication>::Get(), IID_IHostApplication);
    EXPECT_EQ(HostInterfaceId<IHostCatalog>::Get(), IID_IHostCatalog);
    EXPECT_EQ(HostInterfaceId<IHostMediaSets>::Get(), IID_IHostMediaSets);
    EXPECT_EQ(HostInterfaceId<IHostMediaSet>::Get(), IID_IHostMediaSet);
    EXPECT_EQ(HostInterfaceId<IHostMediaItems>::Get(), IID_IHostMediaItems);
    EXPECT_EQ(HostInterfaceId<IHostMediaItem>::Get(), IID_IHostMediaItem);
    EXPECT_EQ(HostInterfaceId<IHostAnnotations>::Get(), IID_IHostAnnotations);
}

TEST(HostNumberTypesTest, HostNumbersAreThirtyTwoBits)
{
    // These are checked at compile time, since values of these types cross the host's vtables and
    // must match the host's sizes; SUCCEED gives the test body a recorded result.
    static_assert(sizeof(LONG) == 4, "LONG is 32 bits");
    static_assert(sizeof(HRESULT) == 4, "HRESULT is 32 bits");
    static_assert(sizeof(VARIANT_BOOL) == 2, "VARIANT_BOOL is 16 bits");
    // OLECHAR must stay a 16-bit unit even where wchar_t is wider, as it is with g++ on POSIX.
    static_assert(sizeof(OLECHAR) == 2, "OLECHAR is a UTF-16 code unit");
    SUCCEED();
}

}  // namespace
