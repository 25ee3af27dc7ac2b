#pragma once

#include <string>

#include "institution/EapConfig.h"
#include "institution/ServerValidation.h"
#include "wlan/ProfileTemplates.h"

// What an institution's settings file asks of the enterprise profile of a
// network it names. The administrator's policy values win over the file's;
// the user's own registry values do not count there.
ServerChecks ServerChecksForInstitution(const EapConfig& institution, const ServerValidationSettings& policy);

// The anonymous name of PEAP identity privacy for an outer identity such as
// "anonymous@example.edu": its user part only, as Windows refuses a realm
// there. Empty for an identity that is only "@realm".
std::wstring AnonymousUserNameFor(const std::wstring& outerIdentity);

// True when the account ends in "@" + suffix (the realm compared without
// regard to case) with a user part in front.
bool AccountHasRealm(const std::wstring& account, const std::wstring& suffix);
