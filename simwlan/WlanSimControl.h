// Control API of the simulated wireless service (wlanapi.dll of the test
// bench). Component tests link wlansim and drive the service through these
// calls; the Native Wifi functions themselves stay exactly as documented.
//
// Strings are UTF-16 unless the name says Utf8. Every call is thread-safe.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Replaces the whole service state with a scenario (format: simwlan/README.md).
// All handles, blocks, faults, stored profiles and the journal text are reset.
// On a syntax error the service is left empty and FALSE is returned; the
// message is available from WlanSimLastScenarioError.
BOOL WlanSimLoadScenarioText(const char* utf8Text);
BOOL WlanSimLoadScenarioFile(const wchar_t* path);
DWORD WlanSimLastScenarioError(wchar_t* buffer, DWORD chars);

// An empty service: no interface, no fault, nothing tracked, empty journal.
void WlanSimReset(void);

// Fault injection. `call` is the Native Wifi function name ("WlanConnect"),
// or "IsNetworkAlive" (then FALSE with that last error).
// nth = 0: every use fails; nth = k: only the k-th use (counted from the
// last load/reset, 1-based) fails. A list fault makes a list call succeed
// with an empty list (WLANSIM_LIST_EMPTY) or with `count` made-up items.
// FALSE (nothing set) for error 0, for a call the service does not simulate,
// or for a list fault on any call other than
// WlanEnumInterfaces, WlanGetAvailableNetworkList and WlanGetProfileList.
#define WLANSIM_LIST_EMPTY 1
#define WLANSIM_LIST_HUGE 2
BOOL WlanSimSetFault(const wchar_t* call, DWORD error, DWORD nth);
BOOL WlanSimSetListFault(const wchar_t* call, DWORD mode, DWORD count, DWORD nth);
void WlanSimClearFaults(void);

// Location consent for desktop apps (Windows 11 24H2 and later): while it is
// denied, WlanGetAvailableNetworkList, WlanGetNetworkBssList, WlanScan, the
// current-connection query and registering the MSM notification source fail
// with ERROR_ACCESS_DENIED. Replaces the scenario's [location] setting, its
// access_file included.
void WlanSimSetLocationAccess(BOOL allowed);

// Accounting.
DWORD WlanSimOpenHandleCount(void);
DWORD WlanSimOutstandingBlockCount(void);
DWORD WlanSimFreeErrorCount(void);  // double frees and foreign pointers
// WlanCloseHandle or WlanRegisterNotification(NONE) called from inside a
// notification callback: a call that never completes on Windows.
DWORD WlanSimCallbackViolationCount(void);

// The journal as UTF-8 text (also kept when WLANSIM_JOURNAL is unset).
// Copies at most size-1 bytes plus a terminator; returns the full length.
DWORD WlanSimGetJournalUtf8(char* buffer, DWORD size);

// Puts an interface straight into a WLAN_INTERFACE_STATE value and stops
// any connect timeline running on it. FALSE for an unknown GUID.
BOOL WlanSimSetInterfaceState(const GUID* interfaceGuid, DWORD state);

// Takes a known interface out of the list now (not enumerated, its GUID
// unknown to every call) and has it arrive delayMs later (0: at once), when
// every handle registered for ACM notifications gets
// wlan_notification_acm_interface_arrival for it, without data. FALSE for
// an unknown GUID.
BOOL WlanSimArriveInterfaceAfter(const GUID* interfaceGuid, DWORD delayMs);

// What the service stored for a profile on an interface.
typedef struct WlanSimProfileInfo {
    BYTE ssid[32];
    DWORD ssidLength;
    wchar_t authentication[32];  // as written in the profile ("WPA2PSK")
    wchar_t encryption[32];
    BOOL useOneX;
    BOOL hasKey;      // a sharedKey was stored
    BOOL keyMatches;  // ... and is what the scenario accepts (any, when
                      // its accept_passphrase is empty)
    BOOL hasEapUserData;
    wchar_t eapUsername[256];
    wchar_t eapRoutingIdentity[256];
    BOOL eapPasswordMatches;  // user data stored, user and password are what the
                              // scenario accepts (an empty accept value: any)
} WlanSimProfileInfo;
BOOL WlanSimGetProfileInfo(const GUID* interfaceGuid, const wchar_t* profileName, WlanSimProfileInfo* info);
// The profile XML as it was handed to WlanSetProfile (empty for profiles the
// scenario preloads). Returns the full length in characters.
DWORD WlanSimGetProfileXml(const GUID* interfaceGuid, const wchar_t* profileName, wchar_t* buffer, DWORD chars);

// The GetTickCount value at which the last connect timeline on an interface
// reaches (or reached) connected, from the moment WlanConnect started it and
// the durations of its steps, whether or not a call has observed it yet.
// FALSE for an unknown GUID, when no timeline was started since the last
// load, reset or state change, or when the timeline ends disconnected.
BOOL WlanSimConnectedTick(const GUID* interfaceGuid, DWORD* tick);
// The GetTickCount value at which the last connect timeline started by
// WlanConnect on an interface ends, connected or failed (its outcome
// notifications follow at once). FALSE as for WlanSimConnectedTick, except
// that a failed timeline counts; FALSE too while an 802.1X attempt waits for
// the user (onex_result waiting_for_user_...), which never ends by itself.
BOOL WlanSimTimelineEndTick(const GUID* interfaceGuid, DWORD* tick);

// Reachability as sensapi.dll's IsNetworkAlive sees it: TRUE when some
// interface is connected (per its timeline) on a network marked alive, or an
// [adapter] of the scenario is up.
BOOL WlanSimNetworkAlive(void);
// The flags IsNetworkAlive gives with it: NETWORK_ALIVE_LAN for a wireless
// connection or a wired adapter, NETWORK_ALIVE_WAN for a VPN; 0 for none.
DWORD WlanSimNetworkAliveFlags(void);
// For sensapi.dll: counts a use of IsNetworkAlive and gives the error of a
// fault set on it for that use ("IsNetworkAlive" in a [fault]), else 0.
DWORD WlanSimNetworkAliveFault(void);

#ifdef __cplusplus
}
#endif
