#pragma once

// What a login asks of the network beyond the row the user picked: how the
// enterprise profile has Windows check the RADIUS server, PEAP identity
// privacy, and the realm an account must carry. The application works it out
// once per login, from the administrator's policy, the institution's file
// and the user's own settings, and hands it to the attempt as it is.

#include <string>
#include <vector>

// How the enterprise profile has Windows check the RADIUS server
// ("MsPeap connection properties": ServerValidation, PeapExtensions). As
// constructed, none of the tool's own: Windows asks the user about a server
// it cannot verify, also when the server's root is not on the PC ("Tell user
// if the server's identity can't be verified"); without
// AllowPromptingWhenServerCANotFound Windows 10 fails such a login without a
// word.
struct ServerChecks {
    std::wstring serverNames;                  // as the profile's ServerNames takes them, separated by ";"
    std::vector<std::wstring> trustedRootCAs;  // thumbprints
    bool acceptServerName = false;             // AcceptServerName
    bool disableUserPrompt = false;            // DisableUserPromptForServerValidation
    // PeapExtensionsV2 / AllowPromptingWhenServerCANotFound; only where
    // Windows may ask at all.
    bool allowPromptWithoutRoot = true;
};

struct NetworkChecks {
    ServerChecks server;
    // The checks come from the tool's own settings or the institution's
    // file: they win over the server checks of a profile already stored.
    bool overridesStoredChecks = false;
    // The checks name no roots, so Windows may ask about the server: the
    // thumbprints a stored profile of the network carries (Windows adds the
    // server's once the user trusts it) stay in the profile the tool writes,
    // or Windows would ask again at every login.
    bool keepStoredThumbprints = false;
    // The network is one of those the institution's file names.
    bool institutionNetwork = false;
    // PEAP identity privacy, with the name sent in the clear in place of the
    // user's.
    bool identityPrivacy = false;
    std::wstring anonymousUserName;
    // The realm an account must end in ("name@" + realm); empty for any.
    std::wstring requiredRealm;
    // An account of another realm on a network of the institution's file: a
    // visitor, whose own institution's server answers, so that the file's
    // checks and identity privacy do not apply.
    bool visitor = false;
};
