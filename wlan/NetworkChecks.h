#pragma once

// What a login asks of the network beyond the row the user picked: how the
// enterprise profile has Windows check the RADIUS server, PEAP identity
// privacy, and the realm an account must carry. The application works it out
// once per login, from the administrator's policy, the institution's file
// and the user's own settings, and hands it to the attempt as it is.

#include <string>
#include <vector>

// How the enterprise profile has Windows check the RADIUS server
// ("MsPeap connection properties": ServerValidation, PeapExtensions).
struct ServerChecks {
    std::wstring serverNames;                  // names separated by ";"
    std::vector<std::wstring> trustedRootCAs;  // thumbprints
    bool acceptServerName = false;             // AcceptServerName
    bool disableUserPrompt = false;            // DisableUserPromptForServerValidation
};

struct NetworkChecks {
    ServerChecks server;
    // The checks come from the tool's own settings or the institution's
    // file: they win over the server checks of a profile already stored.
    bool overridesStoredChecks = false;
    // The network is one of those the institution's file names.
    bool institutionNetwork = false;
    // PEAP identity privacy, with the name sent in the clear in place of the
    // user's.
    bool identityPrivacy = false;
    std::wstring anonymousUserName;
    // The realm an account must end in ("name@" + realm); empty for any.
    std::wstring requiredRealm;
};
