#pragma once

// The interface lookups that both the manager (on the dialog's thread) and the
// connect worker make. They log and report through different channels — the
// worker's pass its stop gate — so the caller hands in where lines and
// reports go.

#include <windows.h>
#include <wlanapi.h>

#include <functional>
#include <string>

#include "log/DiagLog.h"
#include "wlan/WlanConnectionListener.h"

struct InterfaceQueryOutput {
    std::function<void(const LogEvent& event)> log;
    // A failed connect with the error of a wireless-service call.
    std::function<void(WlanCall call, int code)> reportServiceError;
};

// The description text of a service record, never read past its array.
std::wstring InterfaceDescription(const WLAN_INTERFACE_INFO& info);

// The state of the first interface with exactly this description: 0..7 as the
// service reports it, -1 when no interface has it or no client handle could be
// opened, -2 when the interfaces could not be listed (both failures logged and
// reported as a failed connect with the service's code).
int QueryInterfaceState(const InterfaceQueryOutput& out, const std::wstring& description);

// The GUID of the first interface with exactly this description, listed with
// the caller's client handle. A failed listing writes its console line.
bool LookupInterfaceGuid(const InterfaceQueryOutput& out, HANDLE hClient, const std::wstring& description, GUID* guid);
