#pragma once

// What the wireless service reports for the diagnostic report: each
// interface with its state, the networks in range and the stored profile of
// each of them, the keys taken out.

#include <windows.h>
#include <wlanapi.h>

#include <string>
#include <vector>

#include "wlan/NetworkEntry.h"

struct StoredProfileCopy {
    std::wstring name;
    DWORD error = ERROR_SUCCESS;  // of WlanGetProfile
    DWORD flags = 0;              // WLAN_PROFILE_GROUP_POLICY, WLAN_PROFILE_USER
    std::wstring xml;             // without keys or passwords (SecretScrub.h)
};

struct InterfaceSnapshot {
    GUID guid = {};
    std::wstring description;
    WLAN_INTERFACE_STATE state = wlan_interface_state_not_ready;
    // WlanGetAvailableNetworkList; ERROR_ACCESS_DENIED where Windows wants
    // the location consent for it.
    DWORD networksError = ERROR_SUCCESS;
    std::vector<NetworkEntry> networks;
    // Set only when the network list failed and the profile names came
    // from WlanGetProfileList instead.
    DWORD profileListError = ERROR_SUCCESS;
    std::vector<StoredProfileCopy> profiles;
};

struct WlanSnapshot {
    DWORD openError = ERROR_SUCCESS;  // WlanOpenHandle
    DWORD enumError = ERROR_SUCCESS;  // WlanEnumInterfaces
    std::vector<InterfaceSnapshot> interfaces;
};

WlanSnapshot TakeWlanSnapshot();

const wchar_t* InterfaceStateName(WLAN_INTERFACE_STATE state);
