/*
 * Finds this exe's path and loads the type library bound into it, without registering it.
 */
#include "exe_type_library.h"

std::wstring ExePath()
{
    // Room for the longest path Windows has.
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    // A length that fills the buffer means the path was cut short, so it is returned empty, like a
    // failure.
    path.resize(length < path.size() ? length : 0);
    return path;
}

HRESULT LoadExeTypeLibrary(CCountedRef<ITypeLib>& library)
{
    const std::wstring exe = ExePath();
    if (exe.empty()) return HRESULT_FROM_WIN32(GetLastError());
    const HRESULT hr = LoadTypeLibEx(exe.c_str(), REGKIND_NONE, library.Put());
    return SUCCEEDED(hr) && !library ? E_UNEXPECTED : hr;
}
