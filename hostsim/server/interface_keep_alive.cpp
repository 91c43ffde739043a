/*
 * Keeps one table-strong marshal of a fresh object for each host interface, and of the class
 * object, until Release. Hold builds those objects on a host state of its own, marked runnable,
 * and passes each to Marshal, which records every marshal's stream in m_marshals. HoldClassObject
 * adds two more marshals. Release rewinds each stream and gives back its marshal data.
 */
#include "interface_keep_alive.h"

#include "model/host_objects.h"

#include <mutex>
#include <new>
#include <optional>
#include <utility>

HRESULT CInterfaceKeepAlive::Marshal(REFIID iid, IUnknown* object)
{
    // Room first, so a marshal once made is always kept, and released in Release.
    try {
        m_marshals.reserve(m_marshals.size() + 1);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    CCountedRef<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    if (FAILED(hr)) return hr;
    // With MSHLFLAGS_TABLESTRONG, the marshal data keeps the object referenced however often it is
    // unmarshalled, until CoReleaseMarshalData in Release.
    hr = CoMarshalInterface(stream.Get(), iid, object, MSHCTX_LOCAL, nullptr, MSHLFLAGS_TABLESTRONG);
    if (SUCCEEDED(hr)) m_marshals.push_back(std::move(stream));
    return hr;
}

template <class Interface, class Object, class... Position>
HRESULT CInterfaceKeepAlive::HoldOne(REFIID iid, Position... position)
{
    CCountedRef<Object> object;
    {
        std::lock_guard<std::mutex> lock(m_state->Mutex());
        // The new object's one count; the marshal takes its own.
        *object.Put() = new Object(m_state, position...);
    }
    // On return, object drops its own count, so from then on only the marshal keeps the new object
    // alive.
    return Marshal(iid, static_cast<Interface*>(object.Get()));
}

HRESULT CInterfaceKeepAlive::Hold() noexcept
{
    try {
        m_state = std::make_shared<CHostState>(std::nullopt);
        {
            // So that its application answers IRunnableObject, as a runnable
            // catalog's does to a client's OleRun.
            std::lock_guard<std::mutex> lock(m_state->Mutex());
            m_state->SetRunnableLocked(true);
        }
        // Twelve: the ten marshals made below, plus the two that HoldClassObject adds.
        m_marshals.reserve(12);
        // A braced list is evaluated left to right, so every step runs even after one fails. The
        // loop then returns the first failure in that order.
        const HRESULT steps[] = {
            HoldOne<IHostApplication, CHostApplicationObject>(IID_IHostApplication),
            HoldOne<IHostCatalog, CHostCatalogObject>(IID_IHostCatalog),
            HoldOne<IHostMediaSets, CHostMediaSetsObject>(IID_IHostMediaSets),
            HoldOne<IHostMediaSet, CHostMediaSetObject>(IID_IHostMediaSet, std::size_t{0}),
            HoldOne<IHostMediaItems, CHostMediaItemsObject>(IID_IHostMediaItems, std::size_t{0}),
            HoldOne<IHostMediaItem, CHostMediaItemObject>(IID_IHostMediaItem, std::size_t{0}),
            HoldOne<IHostAnnotations, CHostAnnotationsObject>(IID_IHostAnnotations, std::size_t{0}),
            // A client also reaches these on every host object: late-bound
            // callers, and a failed call's error path.
            HoldOne<IDispatch, CHostApplicationObject>(IID_IDispatch),
            HoldOne<ISupportErrorInfo, CHostApplicationObject>(IID_ISupportErrorInfo),
            HoldOne<IRunnableObject, CHostApplicationObject>(IID_IRunnableObject),
        };
        for (HRESULT step : steps)
            if (FAILED(step)) return step;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CInterfaceKeepAlive::HoldClassObject(IClassFactory* classObject) noexcept
{
    const HRESULT hr = Marshal(IID_IClassFactory, classObject);
    return FAILED(hr) ? hr : Marshal(IID_IUnknown, classObject);
}

void CInterfaceKeepAlive::Release() noexcept
{
    for (const CCountedRef<IStream>& stream : m_marshals) {
        const LARGE_INTEGER start = {};
        // Marshalling left each stream's position past its data, and CoReleaseMarshalData reads
        // from the current position, so each stream is rewound first.
        stream.Get()->Seek(start, STREAM_SEEK_SET, nullptr);
        CoReleaseMarshalData(stream.Get());
    }
    // Once cleared, a second Release, as from the destructor, finds nothing to give back.
    m_marshals.clear();
}
