#pragma once

// A login's checks, worked out once per login from where they come from: the
// administrator's policy, the institution's file for the networks it names,
// and the user's own settings.

#include <memory>

#include "institution/EapConfig.h"
#include "institution/ServerValidation.h"
#include "wlan/NetworkChecks.h"
#include "wlan/NetworkEntry.h"

struct CheckSources {
    // The tool's own settings: each value from the policy when it is set
    // there, else the user's.
    ServerValidationSettings own;
    // The administrator's policy values alone, which win over the file's.
    ServerValidationSettings policy;
    // The institution's settings file, or null.
    std::shared_ptr<const EapConfig> institution;
};

// The registry values of this machine and user, without an institution.
CheckSources ReadCheckSettings();

// The institution's file when the row is one of its networks (an enterprise
// network it names), else null.
const EapConfig* InstitutionFor(const CheckSources& sources, const NetworkEntry& row);

// The checks of a login to the row; null, a network not in the list, gets
// the tool's own settings only. For a network of the institution's file the
// file's checks and identity privacy, under the policy's values, take the
// place of the tool's settings; the user's own values do not count there.
NetworkChecks ChecksForLogin(const CheckSources& sources, const NetworkEntry* row);

// The institution whose root CAs a login to the row puts into its profile,
// so that the user must trust them first: none when the policy names the
// roots.
const EapConfig* InstitutionRootsFor(const CheckSources& sources, const NetworkEntry* row);

// The checks the tool's own settings ask for: a server that does not match
// the names or the roots is refused instead of being offered to the user.
// With neither setting the profile is exactly as without settings.
ServerChecks ServerChecksFromSettings(const ServerValidationSettings& settings);

// What an institution's settings file asks of the enterprise profile of a
// network it names, the administrator's policy values winning value by value.
ServerChecks ServerChecksForInstitution(const EapConfig& institution, const ServerValidationSettings& policy);

// The anonymous name of PEAP identity privacy for an outer identity such as
// "anonymous@example.edu": its user part only, as Windows refuses a realm
// there. Empty for an identity that is only "@realm".
std::wstring AnonymousUserNameFor(const std::wstring& outerIdentity);
