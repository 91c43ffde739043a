// Drives a running lumora-host.exe by name only, through IDispatch, as a
// script would: every call crosses the process boundary and is answered
// from the host's type library. Expects the host to have a copy of
// examples/photos.json active and is given that copy's path.
//
//   host-dispatch-test.exe <path of the host's active catalog>
#include "host/counted_ref.h"
#include "host/host_interfaces.h"
#include "host/host_string.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using CObject = CCountedRef<IDispatch>;

// Counts failed checks; wmain returns 0 only while this stays zero.
int g_failures = 0;

void Check(bool ok, const std::wstring& what)
{
    if (!ok) ++g_failures;
    // Every check is printed, passed or not, so the log shows the whole run and not only its
    // failures.
    std::wprintf(L"%ls %ls\n", ok ? L"ok  " : L"FAIL", what.c_str());
}

std::wstring Hex(HRESULT hr)
{
    // "0x" with eight hex digits and the NUL take 11 of the 16 characters.
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// One late-bound call: the name is looked up, then invoked with `arguments`
// (given in call order; IDispatch wants them in reverse).
HRESULT Call(IDispatch* object, const wchar_t* name, WORD kind, std::vector<VARIANT> arguments, VARIANT* result)
{
    // The result is initialised before any early return, so callers may clear it even when the
    // call fails.
    if (result) VariantInit(result);
    if (!object) return E_POINTER;
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    // A single name gives a single DISPID; a name the host lacks fails here, which is how the Quit
    // check gets DISP_E_UNKNOWNNAME.
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    // The VARIANTs are copied bit for bit and never cleared here, so whatever they hold stays
    // owned by the caller.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    // A property put must pass its value as the named argument DISPID_PROPERTYPUT; other kinds
    // pass no named arguments.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (kind == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    EXCEPINFO exception = {};
    UINT argumentError = 0;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, &exception, &argumentError);
    // Invoke may fill the exception strings on failure; an untouched EXCEPINFO holds nulls, which
    // SysFreeString accepts.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

VARIANT Long(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    // A VT_I4 holds no resource, so the argument built here needs no clearing.
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// Reads a text property; "<failed 0x...>" when the call fails.
std::wstring Text(const CObject& object, const wchar_t* name)
{
    VARIANT value;
    const HRESULT hr = Call(object.Get(), name, DISPATCH_PROPERTYGET, {}, &value);
    if (FAILED(hr)) return L"<failed " + Hex(hr) + L">";
    // A successful read of some other type is cleared and reported as "<not text>", so it can
    // never pass a text comparison.
    if (V_VT(&value) != VT_BSTR) {
        VariantClear(&value);
        return L"<not text>";
    }
    // The length comes from SysStringLen rather than the first NUL, so a BSTR with an embedded NUL
    // is read back whole, as the Keywords check requires.
    std::wstring text(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
    VariantClear(&value);
    return text;
}

LONG Number(const CObject& object, const wchar_t* name)
{
    VARIANT value;
    // -1 stands for a failed call or a value that is not VT_I4.
    if (FAILED(Call(object.Get(), name, DISPATCH_PROPERTYGET, {}, &value)) || V_VT(&value) != VT_I4) return -1;
    return V_I4(&value);
}

// Reads an object property (or a collection's Item); empty on failure.
CObject Object(const CObject& object, const wchar_t* name, std::vector<VARIANT> arguments = {})
{
    CObject result;
    VARIANT value;
    // A failed or non-object result leaves `result` empty; a later Call on it returns E_POINTER,
    // so a broken chain of lookups shows up as failed checks instead of a crash.
    if (SUCCEEDED(Call(object.Get(), name, DISPATCH_PROPERTYGET, std::move(arguments), &value)) &&
        V_VT(&value) == VT_DISPATCH)
        *result.Put() = V_DISPATCH(&value);  // the reference passes to `result`
    else
        VariantClear(&value);
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: host-dispatch-test.exe <path of the host's active catalog>\n", stderr);
        return 2;
    }
    // Exits with 3 when COM cannot start, apart from 2 for usage and 1 for failed checks.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    CObject application;
    // CLSCTX_LOCAL_SERVER accepts only an out-of-process server, so the object comes from the
    // running host.
    const HRESULT created = CoCreateInstance(CLSID_LumoraApplication, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                             application.PutInterface());
    Check(SUCCEEDED(created), L"the running host gives its application as IDispatch: " + Hex(created));
    if (FAILED(created)) return 1;

    CCountedRef<ITypeInfo> info;
    CHostString name;
    // MEMBERID_NIL asks for the documentation of the type itself, so `name` receives the type's
    // own name.
    if (SUCCEEDED(application->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put())))
        info->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr);
    const std::wstring typeName = name.Get() ? name.Get() : L"<none>";
    Check(typeName == L"IHostApplication", L"its type information names IHostApplication: " + typeName);

    Check(Text(application, L"Name") == L"Lumora", L"Name reads Lumora");
    // The lower-case name only resolves if GetIDsOfNames matches names regardless of case.
    Check(Text(application, L"version") == L"3.1", L"names are found in any case: version reads 3.1");
    VARIANT ignored;
    const HRESULT unknown = Call(application.Get(), L"Quit", DISPATCH_METHOD, {}, &ignored);
    Check(unknown == DISP_E_UNKNOWNNAME, L"an operation the host lacks is an unknown name: " + Hex(unknown));

    const CObject catalog = Object(application, L"ActiveCatalog");
    Check(bool(catalog), L"ActiveCatalog gives an object");
    Check(Text(catalog, L"Path") == argv[1], L"the catalog's Path is the catalog the host was started with");
    const CObject sets = Object(catalog, L"MediaSets");
    Check(Number(sets, L"Count") == 2, L"MediaSets.Count is 2");
    // Item takes its index as a VT_I4 argument to a property get.
    const CObject second = Object(sets, L"Item", {Long(2)});
    Check(Text(second, L"Name") == L"B", L"MediaSets.Item(2).Name is B");
    const CObject parent = Object(second, L"Parent");
    Check(Text(parent, L"Name") == L"A", L"its Parent is A");
    const CObject items = Object(second, L"MediaItems");
    const CObject item = Object(items, L"Item", {Long(1)});
    const CObject annotations = Object(item, L"Annotations");
    Check(Text(annotations, L"Keywords") == L"beach;sunset", L"the first item of B has the keywords beach;sunset");

    // A put by name, with a NUL inside the text: the whole BSTR must arrive.
    const wchar_t written[] = L"beach;sunset;a\0b";
    VARIANT text;
    VariantInit(&text);
    V_VT(&text) = VT_BSTR;
    // The count leaves out only the terminating NUL: 16 characters, the inner NUL and the final
    // "b" included.
    V_BSTR(&text) = SysAllocStringLen(written, static_cast<UINT>(sizeof written / sizeof written[0] - 1));
    // The BSTR is still owned here after the call and is freed on the next line.
    const HRESULT put = Call(annotations.Get(), L"Keywords", DISPATCH_PROPERTYPUT, {text}, nullptr);
    VariantClear(&text);
    Check(SUCCEEDED(put), L"Keywords can be written by name: " + Hex(put));
    const std::wstring back = Text(annotations, L"Keywords");
    // The expected text is built with the explicit length of 16; one built from the array alone
    // would stop at the NUL.
    Check(back == std::wstring(written, sizeof written / sizeof written[0] - 1),
          L"the keywords read back whole, past the NUL (" + std::to_wstring(back.size()) + L" characters)");

    // The summary line follows the individual checks, and the exit code repeats it for the calling
    // script.
    std::wprintf(L"%ls\n", g_failures == 0 ? L"late-bound calls work" : L"late-bound calls fail");
    return g_failures == 0 ? 0 : 1;
}
