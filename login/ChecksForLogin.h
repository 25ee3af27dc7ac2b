#pragma once

// A login's checks, worked out once per login from where they come from: the
// administrator's policy, the institution's file for the networks it names,
// and the user's own settings.

#include <memory>
#include <string>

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

// True when the account is a visitor's on the institution's networks: it
// has a realm, and one that is neither the institution's own nor below it.
// An account without a realm is no visitor's; nor is any where the file
// names no realm of its own.
bool IsVisitorAccount(const EapConfig& institution, const std::wstring& account);

// The checks of a login to the row with the account; null, a network not in
// the list, gets the tool's own settings only. For a network of the
// institution's file the file's checks and identity privacy, under the
// policy's values, take the place of the tool's settings; the user's own
// values do not count there. A visitor's login there gets the profile
// written without any settings.
NetworkChecks ChecksForLogin(const CheckSources& sources, const NetworkEntry* row,
                             const std::wstring& account = std::wstring());

// The institution whose root CAs a login to the row puts into its profile,
// so that the user must trust them first: none when the policy names the
// roots.
const EapConfig* InstitutionRootsFor(const CheckSources& sources, const NetworkEntry* row);

// The checks the tool's own settings ask for: the names as Windows reads
// them, and with roots a server that does not chain to them is refused
// instead of being offered to the user. Without roots Windows may ask, also
// about a server whose root is not on the PC. With neither setting the
// profile is exactly as without settings.
ServerChecks ServerChecksFromSettings(const ServerValidationSettings& settings);

// What an institution's settings file asks of the enterprise profile of a
// network it names, the administrator's policy values winning value by value.
ServerChecks ServerChecksForInstitution(const EapConfig& institution, const ServerValidationSettings& policy);

// The anonymous name of PEAP identity privacy for an outer identity such as
// "anonymous@example.edu": its user part only, as Windows refuses a realm
// there. Empty for an identity that is only "@realm".
std::wstring AnonymousUserNameFor(const std::wstring& outerIdentity);
