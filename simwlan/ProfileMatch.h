// Whether a stored profile fits a network in range: its security settings,
// its key and its EAP credentials, as the connect attempt and the control
// API judge them.
#pragma once

#include "simwlan/SimModel.h"

namespace wlansim {

// Authentication and encryption of the profile are what the network offers.
bool SecurityFits(const SimNetwork& n, const StoredProfile& p);

// An empty accept value means the network takes anything, so the journal and
// the control API call that a match, just as the connect attempt does.
bool KeyFits(const SimNetwork& n, const StoredProfile& p);
bool EapFits(const SimNetwork& n, const StoredProfile& p);
// Whether the profile's EAP method takes a user name and password (a
// certificate method takes them from the user's store).
bool NeedsEapUserData(const StoredProfile& p);

// The same, against the first network in range with the profile's SSID;
// false when none is in range.
bool KeyMatches(const SimInterface& iface, const StoredProfile& p);
bool EapMatches(const SimInterface& iface, const StoredProfile& p);

}  // namespace wlansim
