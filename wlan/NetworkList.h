#pragma once

// The available-network list: the service's records turned into rows, one
// row per network, and the lookups the login makes in it.

#include <windows.h>
#include <wlanapi.h>

#include <string>
#include <vector>

#include "wlan/NetworkEntry.h"

const wchar_t* BssTypeName(DWORD bssType);
const wchar_t* AuthAlgorithmName(DWORD algorithm);
const wchar_t* CipherAlgorithmName(DWORD algorithm);
// authText of a row: the algorithm's name plus, on infrastructure networks,
// "-企业", "-个人" or "-8021X". For the picker and the log only.
std::wstring AuthText(DWORD bssType, DWORD algorithm, BOOL securityEnabled);

// A row for a service record; its debugger line is written here too.
NetworkEntry NetworkRowFromRecord(const WLAN_AVAILABLE_NETWORK& network);

// A row for a network the list could not show (the list was refused), taken
// as WPA2-Enterprise on an infrastructure network, so that a login to it
// writes the enterprise profile.
NetworkEntry UnlistedEnterpriseRow(const std::wstring& ssid);

// A network the service lists both for its stored profile and on its own
// keeps only the profile's row: the profile named like its ANSI reading, or
// the one this tool stores for it (under the UTF-8 name).
void DropRowsShownByProfile(std::vector<NetworkEntry>& rows, const std::vector<std::wstring>& profileNames);

// The first row the picker shows with exactly this text, or null.
const NetworkEntry* FindNetworkRow(const std::vector<NetworkEntry>& rows, const std::wstring& pickerText);
