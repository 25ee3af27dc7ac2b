// What WlanGetProfile hands back of a stored profile.
#pragma once

#include "simwlan/SimModel.h"

#include <string>

namespace wlansim {

// The stored XML, or for a profile the scenario gave by its fields the XML
// the service would keep for them; the keyMaterial encrypted, as a user's
// desktop program gets it ("WlanGetProfile").
std::wstring XmlForCaller(const StoredProfile& p);

// pdwGrantedAccess: read and execute, and write unless the group policy
// holds the profile.
DWORD GrantedAccess(const StoredProfile& p);

}  // namespace wlansim
