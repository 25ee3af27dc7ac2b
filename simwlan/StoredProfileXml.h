// What WlanGetProfile hands back of a stored profile.
#pragma once

#include "simwlan/SimModel.h"

#include <string>

namespace wlansim {

// The stored XML, or for a profile the scenario gave by its fields the XML
// the service would keep for them; the keyMaterial encrypted, as a user's
// desktop program gets it ("WlanGetProfile").
std::wstring XmlForCaller(const StoredProfile& p);

// The same with the key in plain text: what WlanGetProfile gives a caller
// that asks with WLAN_PROFILE_GET_PLAINTEXT_KEY and has the right to (a
// member of Administrators, as every program under Wine is).
std::wstring XmlWithPlainKey(const StoredProfile& p);
// Adds a server certificate's thumbprint Windows learned (the user accepted
// its prompt) to a PEAP profile: a TrustedRootCA at the end of the PEAP
// ServerValidation, which is made when there is none. The thumbprint is
// written as lowercase hex pairs separated by blanks, as Microsoft's profile
// samples write thumbprints. False, and nothing changed, when the profile
// has no PEAP part to take it.
bool AddLearnedServerCert(StoredProfile& p, const std::wstring& thumbprint);

// pdwGrantedAccess: read and execute, and write unless the group policy
// holds the profile.
DWORD GrantedAccess(const StoredProfile& p);

}  // namespace wlansim
