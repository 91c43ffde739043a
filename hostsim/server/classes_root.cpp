/*
 * Carries out HKEY_CLASSES_ROOT reads, writes and deletes, each passing once through Count, so the
 * operation that LUMORA_REGISTRY_FAULT numbers throws access denied before it touches the
 * registry. Any other status that is not success is thrown as a CRegistryError by Check, naming
 * the verb and the key. Exists, ReadDefault and HoldsNothingBut open their key through Open, which
 * treats an absent key as null. CKeyHandle closes each key on every exit, including a throw.
 */
#include "classes_root.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <type_traits>

namespace {

struct CKeyCloser {
    void operator()(HKEY handle) const { RegCloseKey(handle); }
};
using CKeyHandle = std::unique_ptr<std::remove_pointer_t<HKEY>, CKeyCloser>;

void Check(LONG status, const wchar_t* verb, const std::wstring& path)
{
    if (status != ERROR_SUCCESS) throw CRegistryError{HRESULT_FROM_WIN32(status), verb, path};
}

unsigned long PlantedFault()
{
    wchar_t text[32] = {};
    const DWORD length = GetEnvironmentVariableW(L"LUMORA_REGISTRY_FAULT", text, 32);
    // Zero means the variable is unset or empty. A length of 32 or more means the value did not
    // fit. Text that is not a number converts to 0. Each of these plants no fault.
    if (length == 0 || length >= 32) return 0;
    return std::wcstoul(text, nullptr, 10);
}

}  // namespace

CClassesRoot::CClassesRoot() : m_failAt(PlantedFault()) {}

void CClassesRoot::Count(const wchar_t* verb, const std::wstring& path)
{
    // The counter starts at 0 and is raised before the test, so an m_failAt of 0 never matches.
    // With m_failAt 2, the first counted operation passes and the second throws.
    if (++m_operations == m_failAt) throw CRegistryError{HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), verb, path};
}

HKEY CClassesRoot::Open(const std::wstring& path)
{
    Count(L"read", path);
    HKEY handle = nullptr;
    const LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &handle);
    // An absent key is an answer here, not an error.
    if (status == ERROR_FILE_NOT_FOUND) return nullptr;
    Check(status, L"read", path);
    return handle;
}

bool CClassesRoot::Exists(const std::wstring& path)
{
    const CKeyHandle key(Open(path));
    return key.get() != nullptr;
}

std::optional<std::wstring> CClassesRoot::ReadDefault(const std::wstring& path)
{
    const CKeyHandle key(Open(path));
    if (!key.get()) return std::nullopt;
    // Open counted one read, so the retries below are not counted. On ERROR_MORE_DATA, size holds
    // the bytes needed, and the loop retries with a buffer that large.
    for (DWORD bytes = 256;;) {
        std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD type = 0;
        DWORD size = bytes;
        const LONG status =
            RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
        if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
        if (status == ERROR_MORE_DATA) {
            bytes = size;
            continue;
        }
        Check(status, L"read", path);
        // Data of another type is never the stand-in's own, so it reads as
        // nothing that matches.
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::wstring();
        // size is in bytes. Stored strings usually end with their terminator, so "abc" stored as 8
        // bytes becomes 4 characters, and the trailing null is stripped.
        data.resize(size / sizeof(wchar_t));
        while (!data.empty() && data.back() == L'\0') data.pop_back();
        return data;
    }
}

bool CClassesRoot::HoldsNothingBut(const std::wstring& path, const std::vector<std::wstring>& subkeys)
{
    const CKeyHandle key(Open(path));
    if (!key.get()) return false;
    DWORD subkeyCount = 0;
    DWORD longestName = 0;
    DWORD values = 0;
    // longestName does not count the terminator, hence the +1 below.
    Check(RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeyCount, &longestName, nullptr, &values,
                           nullptr, nullptr, nullptr, nullptr),
          L"read", path);
    if (values != 0) return false;
    for (DWORD index = 0; index < subkeyCount; ++index) {
        std::wstring name(longestName + 1, L'\0');
        DWORD length = longestName + 1;
        Check(RegEnumKeyExW(key.get(), index, &name[0], &length, nullptr, nullptr, nullptr, nullptr), L"read", path);
        name.resize(length);
        // Subkeys are matched by full path, ignoring ASCII case, as registry names do.
        const std::wstring subkey = path + L"\\" + name;
        const auto listed = [&subkey](const std::wstring& other) { return EqualIgnoringAsciiCase(other, subkey); };
        if (std::none_of(subkeys.begin(), subkeys.end(), listed)) return false;
    }
    return true;
}

void CClassesRoot::Write(const CRegistryKey& key)
{
    Count(L"write", key.m_path);
    HKEY created = nullptr;
    Check(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.m_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &created, nullptr),
          L"write", key.m_path);
    const CKeyHandle handle(created);
    for (const CRegistryValue& value : key.m_values) {
        // The +1 stores the terminator too, so "abc" is written as 8 bytes.
        const DWORD bytes = static_cast<DWORD>((value.m_data.size() + 1) * sizeof(wchar_t));
        // An empty name sets the key's default value.
        Check(RegSetValueExW(handle.get(), value.m_name.empty() ? nullptr : value.m_name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(value.m_data.c_str()), bytes),
              L"write", key.m_path);
    }
}

void CClassesRoot::DeleteTree(const std::wstring& path)
{
    Count(L"delete", path);
    LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    // Deleting an absent key succeeds without doing anything.
    if (status == ERROR_FILE_NOT_FOUND) return;
    Check(status, L"delete", path);
    // RegDeleteTree empties the key but leaves the key itself.
    status = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    // A key that is already gone at this step counts as deleted.
    if (status != ERROR_FILE_NOT_FOUND) Check(status, L"delete", path);
}
