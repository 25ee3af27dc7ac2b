#pragma once

#include <string>

#include "simwlan/SimModel.h"

namespace wlansim {

// Checks the network's RADIUS server as Windows does once a PEAP profile
// holds server checks: TrustedRootCA must name the root of the server's
// chain, and ServerNames (";"-separated) the server itself. A scenario that
// does not describe its server, and a profile without checks, give
// NotChecked: the authentication goes as it always did.
ServerVerdict CheckServer(const SimNetwork& network, const StoredProfile& profile);

// The verdict's word in the journal.
const wchar_t* ServerVerdictName(ServerVerdict verdict);

}  // namespace wlansim
