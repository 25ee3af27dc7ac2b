#pragma once

// The interface lookups that both the manager (on the dialog's thread) and the
// connect worker make. They log through different channels (the worker's
// passes its stop gate), so the caller hands in where lines go.

#include <windows.h>
#include <wlanapi.h>

#include <functional>
#include <string>

#include "log/DiagLog.h"
#include "wlan/AttemptOutcome.h"

struct InterfaceQueryOutput {
    std::function<void(const LogEvent& event)> log;
};

// What a read of an interface's state found.
struct InterfaceStateRead {
    enum class Result {
        Read,          // state holds the interface's state
        NotFound,      // no interface has the description
        ServiceFailed  // call failed with error
    };
    Result result = Result::NotFound;
    WLAN_INTERFACE_STATE state = wlan_interface_state_not_ready;
    WlanCall call = WlanCall::OpenHandle;
    DWORD error = ERROR_SUCCESS;

    bool Is(WLAN_INTERFACE_STATE s) const { return result == Result::Read && state == s; }
};

// The description text of a service record, never read past its array.
std::wstring InterfaceDescription(const WLAN_INTERFACE_INFO& info);

// The state of the first interface with exactly this description; a failed
// call is logged.
InterfaceStateRead QueryInterfaceState(const InterfaceQueryOutput& out, const std::wstring& description);

// The GUID of the first interface with exactly this description, listed with
// the caller's client handle. A failed listing writes its console line.
bool LookupInterfaceGuid(const InterfaceQueryOutput& out, HANDLE hClient, const std::wstring& description, GUID* guid);
