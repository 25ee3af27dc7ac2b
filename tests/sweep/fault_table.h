#pragma once

// The errors the platform documents for each call the tool makes, shared by
// the in-process and the end-to-end fault sweeps.
//
// Sources (Microsoft Learn, "Return value" of each page):
//   WlanOpenHandle function (wlanapi.h): ERROR_INVALID_PARAMETER 87,
//     ERROR_NOT_ENOUGH_MEMORY 8, ERROR_REMOTE_SESSION_LIMIT_EXCEEDED 1220,
//     RPC_STATUS (various); 1062 ERROR_SERVICE_NOT_ACTIVE is what a stopped
//     WLAN AutoConfig service gives.
//   WlanCloseHandle function: ERROR_INVALID_PARAMETER 87, ERROR_INVALID_HANDLE 6.
//   WlanEnumInterfaces function: 87, 6, ERROR_NOT_ENOUGH_MEMORY 8.
//   WlanGetAvailableNetworkList function: 87, 6,
//     ERROR_NDIS_DOT11_POWER_STATE_INVALID 0x80342002 (radio off), 8, RPC_STATUS;
//     ERROR_ACCESS_DENIED 5 under "Changes to API behavior for Wi-Fi access and
//     location" (location consent, Windows 11 24H2).
//   WlanGetProfileList function: 87, 6, 8.
//   WlanGetProfile function: ERROR_ACCESS_DENIED 5, ERROR_INVALID_HANDLE 6, 87,
//     ERROR_NOT_ENOUGH_MEMORY 8, ERROR_NOT_FOUND 1168, RPC_STATUS.
//   WlanSetProfile function: ERROR_ACCESS_DENIED 5, ERROR_ALREADY_EXISTS 183,
//     ERROR_BAD_PROFILE 1206, 87, ERROR_NO_MATCH 1169.
//   WlanSetProfileEapXmlUserData function: 5, ERROR_BAD_PROFILE 1206, 87, 6,
//     8, ERROR_NOT_SUPPORTED 50, ERROR_SERVICE_NOT_ACTIVE 1062.
//   WlanConnect function: 87, 6, ERROR_ACCESS_DENIED 5.
//   WlanDisconnect function: 87, 6, 8, ERROR_ACCESS_DENIED 5.
//   WlanReasonCodeToString function: 87.
//   WlanRegisterNotification function: 87, 6, ERROR_NOT_ENOUGH_MEMORY 8,
//     RPC_STATUS.
//   WlanQueryInterface function: ERROR_ACCESS_DENIED 5, 87, 6,
//     ERROR_INVALID_STATE 5023 (not connected), RPC_STATUS.
//   IsNetworkAlive function (sensapi.h): FALSE with a non-zero last error
//     means the call failed (no codes listed; SENS is reached over RPC).
// RPC_S_SERVER_UNAVAILABLE 1722 stands for the "other" (RPC) errors, once
// per call.

#include <windows.h>

#include <string>
#include <vector>

namespace sweep {

constexpr DWORD kRpcUnavailable = 1722;
constexpr DWORD kPowerStateInvalid = 0x80342002;
constexpr DWORD kHugeCount = 3000;

// One way a call can go wrong: an error, or (list calls) an empty or huge list.
struct Fault {
    const wchar_t* call;
    DWORD error;     // 0 for a list fault
    DWORD listMode;  // WLANSIM_LIST_EMPTY / WLANSIM_LIST_HUGE, or 0
};

struct CallErrors {
    const wchar_t* call;
    std::vector<DWORD> errors;
    bool listCall;
};

inline const std::vector<CallErrors>& DocumentedErrors()
{
    static const std::vector<CallErrors> table = {
        {L"WlanOpenHandle", {87, 8, 1220, 1062, kRpcUnavailable}, false},
        {L"WlanCloseHandle", {87, 6, kRpcUnavailable}, false},
        {L"WlanEnumInterfaces", {87, 6, 8, kRpcUnavailable}, true},
        {L"WlanGetAvailableNetworkList", {87, 6, 8, kPowerStateInvalid, 5, kRpcUnavailable}, true},
        {L"WlanGetProfileList", {87, 6, 8, kRpcUnavailable}, true},
        {L"WlanGetProfile", {5, 6, 87, 8, 1168, kRpcUnavailable}, false},
        {L"WlanSetProfile", {5, 183, 1206, 87, 1169, kRpcUnavailable}, false},
        {L"WlanSetProfileEapXmlUserData", {5, 1206, 87, 6, 8, 50, 1062, kRpcUnavailable}, false},
        {L"WlanConnect", {87, 6, 5, kRpcUnavailable}, false},
        {L"WlanDisconnect", {87, 6, 8, 5, kRpcUnavailable}, false},
        {L"WlanReasonCodeToString", {87, kRpcUnavailable}, false},
        {L"WlanRegisterNotification", {87, 6, 8, kRpcUnavailable}, false},
        {L"WlanQueryInterface", {5, 87, 6, 5023, kRpcUnavailable}, false},
        {L"IsNetworkAlive", {kRpcUnavailable, 87}, false},
    };
    return table;
}

// Every fault of one call: its errors, then the two list faults.
inline std::vector<Fault> FaultsOf(const CallErrors& c, DWORD emptyMode, DWORD hugeMode)
{
    std::vector<Fault> faults;
    for (DWORD e : c.errors) faults.push_back(Fault{c.call, e, 0});
    if (c.listCall) {
        faults.push_back(Fault{c.call, 0, emptyMode});
        faults.push_back(Fault{c.call, 0, hugeMode});
    }
    return faults;
}

inline std::string Narrow(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}

inline std::string Describe(const Fault& f, DWORD nth)
{
    std::string s = Narrow(f.call);
    if (f.listMode == 0)
        s += " error=" + std::to_string(f.error);
    else
        s += f.listMode == 1 ? " list=empty" : " list=huge";
    s += nth == 0 ? " at=always" : " at=" + std::to_string(nth);
    return s;
}

}  // namespace sweep
