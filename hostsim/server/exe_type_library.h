// The type library bound into lumora-host.exe as its TYPELIB resource: what
// /regserver registers, and what IDispatch answers from.
#pragma once

#include "host/counted_ref.h"
#include "platform/com.h"

#include <string>

// This exe's full path; empty when Windows cannot say (see GetLastError).
std::wstring ExePath();

// Loads the library from this exe without registering it.
HRESULT LoadExeTypeLibrary(CCountedRef<ITypeLib>& library);
