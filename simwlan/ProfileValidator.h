// Checks a WLANProfile document the way the wireless service does and pulls
// out what the simulator needs to connect with it.
#pragma once

#include "simwlan/SimModel.h"

#include <string>

namespace wlansim {

// Returns 0 and fills `profile` (name, SSID bytes, auth, encryption, key,
// oneX, xml) when the profile is valid; otherwise a WLAN_REASON_CODE.
DWORD ValidateProfile(const std::wstring& xml, StoredProfile& profile);

struct EapUserData {
    std::wstring username;
    std::wstring password;
    std::wstring routingIdentity;
    bool hasLogonDomain = false;
    std::wstring logonDomain;
};

// Reads EapHostUserCredentials XML for PEAP / MS-CHAPv2; false when it is not
// well-formed or breaks the EapHostUserCredentials / MsPeap / MsChapV2 user
// properties schemas (order, occurrence, attributes, EAP types 25 and 26).
bool ParseEapUserData(const std::wstring& xml, EapUserData& data);

}  // namespace wlansim
