#include "wlan/InstitutionChecks.h"

#include <cwctype>

ServerChecks ServerChecksForInstitution(const EapConfig& institution, const ServerValidationSettings& policy)
{
    ServerChecks checks;
    checks.serverNames = policy.serverNames.empty() ? institution.ServerNames() : policy.serverNames;
    checks.trustedRootCAs = policy.trustedRootCAs.empty() ? institution.rootThumbprints : policy.trustedRootCAs;
    checks.acceptServerName = true;
    checks.disableUserPrompt = true;
    return checks;
}

std::wstring AnonymousUserNameFor(const std::wstring& outerIdentity)
{
    return outerIdentity.substr(0, outerIdentity.find(L'@'));
}

bool AccountHasRealm(const std::wstring& account, const std::wstring& suffix)
{
    const std::wstring tail = L"@" + suffix;
    if (suffix.empty() || account.size() <= tail.size()) return false;
    const std::wstring end = account.substr(account.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::towlower(end[i]) != std::towlower(tail[i])) return false;
    // One "@" only: "a@b@example.edu" is not an account of the realm.
    return account.find(L'@') == account.size() - tail.size();
}
