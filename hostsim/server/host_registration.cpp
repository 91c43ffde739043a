#include "host_registration.h"

#include "classes_root.h"
#include "exe_type_library.h"
#include "host/counted_ref.h"
#include "host/host_interfaces.h"
#include "host/host_string.h"
#include "host_console.h"
#include "platform/ascii_case.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The stand-in shares the real host's class, ProgID and interface
// identifiers, and users rehearse on machines where the real host is
// installed. So registration writes only what is missing, never a key that
// is there already, and removes only keys whose data is the stand-in's own:
// the type library that only it has, and the exe that only it is. A
// hand-started stand-in is still found without its class key: activation
// looks for a running class object before it reads the registry.

namespace {

const wchar_t kProgId[] = L"Lumora.Application";
const wchar_t kServerFileName[] = L"lumora-host.exe";
// The automation marshaler, which marshals dual interfaces from their type library.
const wchar_t kAutomationMarshaler[] = L"{00020424-0000-0000-C000-000000000046}";

std::wstring GuidText(REFGUID guid)
{
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// A command line's program, without its quotes and arguments.
std::wstring ProgramOf(const std::wstring& commandLine)
{
    if (!commandLine.empty() && commandLine[0] == L'"') return commandLine.substr(1, commandLine.find(L'"', 1) - 1);
    return commandLine.substr(0, commandLine.find(L' '));
}

bool NamesStandInExe(const std::wstring& commandLine)
{
    const std::wstring program = ProgramOf(commandLine);
    const size_t slash = program.find_last_of(L"\\/");
    return EqualIgnoringAsciiCase(program.substr(slash == std::wstring::npos ? 0 : slash + 1),
                                  std::wstring(kServerFileName));
}

// What registration writes, as the type library bound into this exe
// declares it: the identifiers and descriptions are the library's, so they
// are written in its IDL alone.
struct CLibraryFacts {
    std::wstring m_exe;
    std::wstring m_libraryId;
    std::wstring m_version;  // "1.0"
    std::wstring m_libraryName;
    std::wstring m_classDescription;
};

// How a key that is there is held: with the stand-in's data or not, and by
// whom, as the console names it (the same for every root of a unit).
struct CHolder {
    bool m_standIns;
    std::wstring m_named;
};

// One thing registration makes: a type library, the class with its ProgID,
// or an interface's marshaling. It is written whole or not at all.
struct CUnit {
    std::wstring m_what;               // as the console names it
    std::vector<CRegistryKey> m_keys;  // what /regserver writes, in this order
    std::wstring m_ownParent;          // a parent named by the stand-in's own identifier, gone once empty
    std::function<CHolder(CClassesRoot&, const std::wstring& root)> m_heldBy;
};

// The keys that removing a unit deletes whole: those below no other key of
// it. Last written goes first, so a key that refers to one written before it
// never outlives that one.
std::vector<std::wstring> Roots(const CUnit& unit)
{
    std::vector<std::wstring> roots;
    for (auto key = unit.m_keys.rbegin(); key != unit.m_keys.rend(); ++key) {
        const auto isParent = [&key](const CRegistryKey& other) {
            return key->m_path.compare(0, other.m_path.size() + 1, other.m_path + L"\\") == 0;
        };
        if (std::none_of(unit.m_keys.begin(), unit.m_keys.end(), isParent)) roots.push_back(key->m_path);
    }
    return roots;
}

CUnit TypeLibraryUnit(const CLibraryFacts& facts)
{
    const std::wstring parent = L"TypeLib\\" + facts.m_libraryId;
    const std::wstring key = parent + L"\\" + facts.m_version;
    const std::wstring folder = facts.m_exe.substr(0, facts.m_exe.find_last_of(L'\\') + 1);
    return {L"type library " + facts.m_libraryId + L" " + facts.m_version,
            {{key, {{L"", facts.m_libraryName}}},
             {key + L"\\0\\" + (sizeof(void*) == 8 ? L"win64" : L"win32"), {{L"", facts.m_exe}}},
             {key + L"\\FLAGS", {{L"", L"0"}}},
             {key + L"\\HELPDIR", {{L"", folder}}}},
            parent,
            // The library identifier is the stand-in's alone.
            [](CClassesRoot&, const std::wstring&) { return CHolder{true, std::wstring()}; }};
}

// The ProgID is the stand-in's only while the class is, so the class is
// written first and the ProgID removed first: an /unregserver cut short
// between the two leaves a class key that the next one still knows as the
// stand-in's.
CUnit ClassUnit(const CLibraryFacts& facts)
{
    const std::wstring classId = GuidText(CLSID_LumoraApplication);
    const std::wstring classKey = L"CLSID\\" + classId;
    const std::wstring progId = kProgId;
    const std::wstring& description = facts.m_classDescription;
    const std::wstring& libraryId = facts.m_libraryId;
    return {L"class " + classId + L" with ProgID " + progId,
            {{classKey, {{L"", description}}},
             // Quoted, so a path with spaces still names the whole exe.
             {classKey + L"\\LocalServer32", {{L"", L"\"" + facts.m_exe + L"\""}}},
             {classKey + L"\\ProgID", {{L"", progId}}},
             {classKey + L"\\TypeLib", {{L"", libraryId}}},
             {progId, {{L"", description}}},
             {progId + L"\\CLSID", {{L"", classId}}}},
            L"",
            [classKey, classId, description, libraryId](CClassesRoot& root, const std::wstring& key) {
                const bool progIdMatches = key == classKey || (root.ReadDefault(key + L"\\CLSID") == classId &&
                                                               root.ReadDefault(key) == description);
                const bool libraryMatches =
                    progIdMatches && root.ReadDefault(classKey + L"\\TypeLib") == libraryId;
                const std::optional<std::wstring> server = root.ReadDefault(classKey + L"\\LocalServer32");
                return CHolder{libraryMatches && NamesStandInExe(server.value_or(L"")),
                               L"server " + server.value_or(L"(none)")};
            }};
}

CUnit InterfaceUnit(const CLibraryFacts& facts, REFIID iid, const std::wstring& name)
{
    const std::wstring interfaceId = GuidText(iid);
    const std::wstring key = L"Interface\\" + interfaceId;
    const std::wstring& libraryId = facts.m_libraryId;
    return {L"interface " + name + L" " + interfaceId,
            {{key, {{L"", name}}},
             {key + L"\\ProxyStubClsid", {{L"", kAutomationMarshaler}}},
             {key + L"\\ProxyStubClsid32", {{L"", kAutomationMarshaler}}},
             {key + L"\\TypeLib", {{L"", libraryId}, {L"Version", facts.m_version}}}},
            L"",
            [libraryId](CClassesRoot& root, const std::wstring& interfaceKey) {
                const std::optional<std::wstring> library = root.ReadDefault(interfaceKey + L"\\TypeLib");
                return CHolder{library == libraryId, L"type library " + library.value_or(L"(none)")};
            }};
}

// The units of the type library bound into this exe, in the order they are written.
HRESULT ReadUnits(std::vector<CUnit>& units)
{
    CLibraryFacts facts;
    facts.m_exe = ExePath();
    if (facts.m_exe.empty()) return HRESULT_FROM_WIN32(GetLastError());
    CCountedRef<ITypeLib> library;
    HRESULT hr = LoadExeTypeLibrary(library);
    if (FAILED(hr)) return hr;
    TLIBATTR* attributes = nullptr;
    hr = library.Get()->GetLibAttr(&attributes);
    if (FAILED(hr)) return hr;
    const GUID libraryId = attributes->guid;
    const WORD major = attributes->wMajorVerNum;
    const WORD minor = attributes->wMinorVerNum;
    library.Get()->ReleaseTLibAttr(attributes);
    facts.m_libraryId = GuidText(libraryId);
    facts.m_version = std::to_wstring(major) + L"." + std::to_wstring(minor);

    CHostString libraryName;
    if (SUCCEEDED(library.Get()->GetDocumentation(-1, nullptr, libraryName.Put(), nullptr, nullptr)))
        facts.m_libraryName = libraryName.UpToNul();

    // The class this exe serves, as its library describes it.
    CCountedRef<ITypeInfo> application;
    hr = library.Get()->GetTypeInfoOfGuid(CLSID_LumoraApplication, application.Put());
    if (SUCCEEDED(hr) && !application) hr = E_UNEXPECTED;
    CHostString description;
    if (SUCCEEDED(hr))
        hr = application.Get()->GetDocumentation(MEMBERID_NIL, nullptr, description.Put(), nullptr, nullptr);
    if (FAILED(hr)) return hr;
    facts.m_classDescription = description.UpToNul();
    units = {TypeLibraryUnit(facts), ClassUnit(facts)};

    const UINT count = library.Get()->GetTypeInfoCount();
    for (UINT index = 0; index < count; ++index) {
        CCountedRef<ITypeInfo> info;
        hr = library.Get()->GetTypeInfo(index, info.Put());
        if (SUCCEEDED(hr) && !info) hr = E_UNEXPECTED;
        TYPEATTR* typeAttributes = nullptr;
        if (SUCCEEDED(hr)) hr = info.Get()->GetTypeAttr(&typeAttributes);
        if (FAILED(hr)) return hr;
        const bool dual = typeAttributes->typekind == TKIND_DISPATCH;
        const IID iid = typeAttributes->guid;
        info.Get()->ReleaseTypeAttr(typeAttributes);
        if (!dual) continue;
        CHostString name;
        hr = info.Get()->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr);
        if (FAILED(hr)) return hr;
        units.push_back(InterfaceUnit(facts, iid, name.UpToNul()));
    }
    return S_OK;
}

// A unit as registration finds it.
struct CFound {
    std::vector<std::wstring> m_standIns;  // roots that hold the stand-in's data
    bool m_absent = false;                 // a root is missing
    bool m_another = false;                // a root is another program's
    std::wstring m_named;                  // who holds it, for the console
};

CFound Find(CClassesRoot& root, const CUnit& unit)
{
    CFound found;
    for (const std::wstring& path : Roots(unit)) {
        if (!root.Exists(path)) {
            found.m_absent = true;
            continue;
        }
        CHolder holder = unit.m_heldBy(root, path);
        if (holder.m_standIns) found.m_standIns.push_back(path);
        found.m_named = std::move(holder.m_named);
        found.m_another = found.m_another || !holder.m_standIns;
    }
    return found;
}

void Say(const std::wstring& line)
{
    WriteHostLine(HostStream::Output, L"lumora-host: " + line);
}

void SayLeftAlone(const CUnit& unit, const CFound& found)
{
    Say(L"left alone: " + unit.m_what + L", registered by another program (" + found.m_named + L")");
}

void SayFailure(const wchar_t* what, const CRegistryError& error, const wchar_t* outcome)
{
    // The key as users find it in regedit.
    const std::wstring key = L"HKEY_CLASSES_ROOT\\" + error.m_path;
    ReportHostFailure((std::wstring(what) + L": cannot " + error.m_verb + L" " + key + L"; " + outcome).c_str(),
                      error.m_hr);
}

struct CToWrite {
    const CUnit* m_unit;
    bool m_parentExisted;
};

// Removes what the first `started` units wrote, last first, with any parent
// they created. A delete that fails stops it and is given back.
std::optional<CRegistryError> Undo(CClassesRoot& root, const std::vector<CToWrite>& units, size_t started)
{
    try {
        for (size_t index = started; index-- > 0;) {
            const CUnit& unit = *units[index].m_unit;
            for (const std::wstring& key : Roots(unit)) root.DeleteTree(key);
            if (!unit.m_ownParent.empty() && !units[index].m_parentExisted) root.DeleteTree(unit.m_ownParent);
        }
    } catch (const CRegistryError& error) {
        return error;
    }
    return std::nullopt;
}

HRESULT Register(CClassesRoot& root, const std::vector<CUnit>& units)
{
    // Everything is read before anything is written: what cannot be read
    // cannot be known to be free.
    std::vector<CToWrite> toWrite;
    try {
        for (const CUnit& unit : units) {
            const CFound found = Find(root, unit);
            if (found.m_standIns.empty() && !found.m_another)
                toWrite.push_back({&unit, !unit.m_ownParent.empty() && root.Exists(unit.m_ownParent)});
            else if (!found.m_absent && !found.m_another) Say(L"already registered: " + unit.m_what);
            else SayLeftAlone(unit, found);
        }
    } catch (const CRegistryError& error) {
        SayFailure(L"cannot register", error, L"nothing was changed");
        return error.m_hr;
    }
    // Writing stops at the first failure, and then everything written so far
    // is removed again, so a registration that cannot finish leaves nothing.
    size_t started = 0;
    try {
        for (const CToWrite& entry : toWrite) {
            ++started;
            for (const CRegistryKey& key : entry.m_unit->m_keys) root.Write(key);
        }
    } catch (...) {
        const std::optional<CRegistryError> undoFailure = Undo(root, toWrite, started);
        try {
            throw;  // running out of memory goes on to the caller, undone all the same
        } catch (const CRegistryError& error) {
            if (undoFailure) SayFailure(L"cannot register", *undoFailure, L"run /unregserver to remove what was written");
            else SayFailure(L"cannot register", error, L"what was written is removed, nothing was changed");
            return error.m_hr;
        }
    }
    for (const CToWrite& entry : toWrite) Say(L"registered " + entry.m_unit->m_what);
    return S_OK;
}

HRESULT Unregister(CClassesRoot& root, const std::vector<CUnit>& units)
{
    struct CRemoval {
        const CUnit* m_unit;
        std::vector<std::wstring> m_keys;  // the roots that hold the stand-in's data
        bool m_parentGoes;
    };
    std::vector<CRemoval> removals;
    try {
        for (const CUnit& unit : units) {
            CFound found = Find(root, unit);
            if (found.m_another) SayLeftAlone(unit, found);
            CRemoval removal{&unit, std::move(found.m_standIns), false};
            // A parent named by the stand-in's own identifier goes once it
            // holds nothing else, also when an earlier /unregserver was cut
            // short after emptying it. Asked here, before anything is deleted.
            removal.m_parentGoes =
                !unit.m_ownParent.empty() && root.HoldsNothingBut(unit.m_ownParent, removal.m_keys);
            if (!removal.m_keys.empty() || removal.m_parentGoes) removals.push_back(std::move(removal));
        }
    } catch (const CRegistryError& error) {
        SayFailure(L"cannot unregister", error, L"nothing was changed");
        return error.m_hr;
    }
    try {
        for (const CRemoval& removal : removals) {
            for (const std::wstring& key : removal.m_keys) root.DeleteTree(key);
            if (removal.m_parentGoes) root.DeleteTree(removal.m_unit->m_ownParent);
            if (!removal.m_keys.empty()) Say(L"removed " + removal.m_unit->m_what);
        }
    } catch (const CRegistryError& error) {
        SayFailure(L"cannot unregister", error, L"what another program registered is untouched; run /unregserver again");
        return error.m_hr;
    }
    return S_OK;
}

// Both start from what this exe's type library declares; `failure` opens
// the one line that says it cannot be read.
HRESULT OnClassesRoot(const wchar_t* failure, HRESULT (*work)(CClassesRoot&, const std::vector<CUnit>&))
{
    std::vector<CUnit> units;
    const HRESULT hr = ReadUnits(units);
    if (FAILED(hr)) {
        ReportHostFailure((std::wstring(failure) + L": cannot read the type library in this exe").c_str(), hr);
        return hr;
    }
    CClassesRoot root;
    return work(root, units);
}

}  // namespace

HRESULT RegisterHostServer()
{
    return OnClassesRoot(L"cannot register", Register);
}

HRESULT UnregisterHostServer()
{
    return OnClassesRoot(L"cannot unregister", Unregister);
}
