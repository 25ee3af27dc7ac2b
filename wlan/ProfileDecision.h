#pragma once

// What the profile step does with a stored profile of the name it is about
// to write: never weaker than what is installed. No I/O here: the step reads
// the stored profile, asks, and makes the calls.

#include <windows.h>

#include "wlan/InstalledProfile.h"
#include "wlan/ProfileTemplates.h"

// What a stored profile of the same name is.
struct InstalledProfileFacts {
    bool found = false;
    // The service answered that no profile of the name is stored (a read
    // that failed otherwise leaves it unknown).
    bool absent = false;
    bool perUser = false;      // WLAN_PROFILE_USER: this user's own, not all users'
    bool groupPolicy = false;  // WLAN_PROFILE_GROUP_POLICY
    StoredProfileFacts facts;
    // The server checks it carries, to keep when the tool has none of its own.
    bool keepServerChecks = false;
    // Its thumbprints only, to add to the tool's checks that name no roots.
    bool keepThumbprints = false;
    ServerChecks serverChecks;
};

struct ProfileDecision {
    enum class Action {
        WriteOurs,
        UseInstalled,      // as it is, with this user's credentials where enterprise
        LeaveOtherMethod,  // another EAP method: nothing written, nothing connected
    };
    Action action = Action::WriteOurs;
    // WriteOurs: as this user's own profile. WlanSetProfile does not
    // overwrite a profile of the other type and returns ERROR_ALREADY_EXISTS.
    bool asPerUser = false;
    // WriteOurs: where a Wi-Fi policy lets only administrators add all-user
    // profiles ("Native Wifi API Permissions"), a new one is written as this
    // user's own after ERROR_ACCESS_DENIED.
    bool perUserWhenDenied = false;
    bool keepServerChecks = false;  // WriteOurs: the installed profile's
    bool setCredentials = false;    // enterprise: the PEAP user data after the profile
};

ProfileDecision DecideProfile(const InstalledProfileFacts& installed, bool enterprise);

// The tool's own checks with the stored profile's thumbprints after its own
// roots, each thumbprint once.
ServerChecks WithStoredThumbprints(const ServerChecks& ours, const ServerChecks& stored);

// After WlanSetProfile refused the tool's profile: a PEAP / MS-CHAP v2
// profile this user may not rewrite (an administrator's, or one of the other
// type) serves as it is; anything else ends the attempt.
enum class RefusedWrite {
    UseInstalled,
    Refuse
};
RefusedWrite DecideAfterRefusedWrite(const InstalledProfileFacts& installed, bool enterprise);
