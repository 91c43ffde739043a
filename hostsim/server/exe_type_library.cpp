#include "exe_type_library.h"

std::wstring ExePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

HRESULT LoadExeTypeLibrary(CCountedRef<ITypeLib>& library)
{
    const std::wstring exe = ExePath();
    if (exe.empty()) return HRESULT_FROM_WIN32(GetLastError());
    const HRESULT hr = LoadTypeLibEx(exe.c_str(), REGKIND_NONE, library.Put());
    return SUCCEEDED(hr) && !library ? E_UNEXPECTED : hr;
}
