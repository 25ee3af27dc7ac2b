#pragma once

// Owners for the handles and lists the manager gets from the wireless
// service, so that every path out of an operation gives them back.

#include <windows.h>
#include <wlanapi.h>

#include "win/ScopedOwner.h"

struct CWlanClientTraits : CPointerTraits<void> {
    static void Close(HANDLE h) { WlanCloseHandle(h, nullptr); }
};

// A Native Wifi client handle (WlanOpenHandle / WlanCloseHandle).
class CWlanClientHandle : public CScopedOwner<CWlanClientTraits> {
public:
    using CScopedOwner::CScopedOwner;

    // Opens a handle for client version 1; closes the one held first.
    // Returns the service's result (0 = success); on failure nothing is held.
    DWORD Open()
    {
        Reset();
        DWORD negotiated = 0;
        HANDLE h = nullptr;
        DWORD rc = WlanOpenHandle(1, nullptr, &negotiated, &h);
        if (rc == ERROR_SUCCESS) Reset(h);
        return rc;
    }
};

template <typename T>
struct CWlanMemoryTraits : CPointerTraits<T> {
    static void Close(T* p) { WlanFreeMemory(p); }
};

// A block the wireless service allocated for us (interface, network and
// profile lists, reason texts...), released with WlanFreeMemory.
template <typename T>
using CWlanMemory = CScopedOwner<CWlanMemoryTraits<T>>;

// CWin32Handle (thread, event...) comes from win/ScopedOwner.h.
