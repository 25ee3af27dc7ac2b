#include "login/ChecksForLogin.h"

#include <cwctype>

#include "wlan/LoginCheck.h"
#include "wlan/ProfileChoice.h"
#include "wlan/ProfileTemplates.h"
#include "wlan/ServerNamesText.h"

namespace {

bool SameText(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// The realm is the institution's own or one below it ("cs.example.edu" of
// "example.edu"), compared without regard to case.
bool WithinRealm(const std::wstring& realm, const std::wstring& home)
{
    if (SameText(realm, home)) return true;
    return realm.size() > home.size() + 1 && realm[realm.size() - home.size() - 1] == L'.' &&
           SameText(realm.substr(realm.size() - home.size()), home);
}

}  // namespace

CheckSources ReadCheckSettings()
{
    CheckSources sources;
    sources.own = LoadServerValidationSettings();
    sources.policy = LoadServerValidationSettings(HKEY_LOCAL_MACHINE, kServerValidationPolicyKey, nullptr, nullptr);
    return sources;
}

const EapConfig* InstitutionFor(const CheckSources& sources, const NetworkEntry& row)
{
    const EapConfig* institution = sources.institution.get();
    if (institution == nullptr || ChooseProfile(row).kind != kProfileEnterprise) return nullptr;
    return institution->AppliesTo(row.ssid) ? institution : nullptr;
}

bool IsVisitorAccount(const EapConfig& institution, const std::wstring& account)
{
    const std::wstring realm = RealmOfAccount(account);
    const std::wstring home = institution.HomeRealm();
    return !realm.empty() && !home.empty() && !WithinRealm(realm, home);
}

NetworkChecks ChecksForLogin(const CheckSources& sources, const NetworkEntry* row, const std::wstring& account)
{
    NetworkChecks checks;
    const EapConfig* institution = row != nullptr ? InstitutionFor(sources, *row) : nullptr;
    if (institution != nullptr && IsVisitorAccount(*institution, account)) {
        // The profile written without any settings: Windows asks about the
        // home server. A stored profile may carry the file's checks, which
        // give way; the thumbprints Windows learned stay.
        checks.overridesStoredChecks = true;
        checks.keepStoredThumbprints = true;
        checks.visitor = true;
        return checks;
    }
    if (institution == nullptr) {
        checks.server = ServerChecksFromSettings(sources.own);
        checks.overridesStoredChecks = !sources.own.serverNames.empty() || !sources.own.trustedRootCAs.empty();
        checks.keepStoredThumbprints = sources.own.trustedRootCAs.empty();
        return checks;
    }
    checks.server = ServerChecksForInstitution(*institution, sources.policy);
    checks.overridesStoredChecks = true;
    checks.institutionNetwork = true;
    checks.identityPrivacy = !institution->outerIdentity.empty();
    checks.anonymousUserName = AnonymousUserNameFor(institution->outerIdentity);
    if (institution->innerIdentityHint) checks.requiredRealm = institution->innerIdentitySuffix;
    return checks;
}

const EapConfig* InstitutionRootsFor(const CheckSources& sources, const NetworkEntry* row)
{
    if (row == nullptr || !sources.policy.trustedRootCAs.empty()) return nullptr;
    return InstitutionFor(sources, *row);
}

ServerChecks ServerChecksFromSettings(const ServerValidationSettings& settings)
{
    ServerChecks checks;
    checks.serverNames = ServerNamesForProfile(settings.serverNames);
    checks.trustedRootCAs = settings.trustedRootCAs;
    checks.acceptServerName = !settings.serverNames.empty();
    checks.disableUserPrompt = !settings.trustedRootCAs.empty();
    checks.allowPromptWithoutRoot = settings.trustedRootCAs.empty();
    return checks;
}

ServerChecks ServerChecksForInstitution(const EapConfig& institution, const ServerValidationSettings& policy)
{
    ServerChecks checks;
    checks.serverNames = ServerNamesForProfile(policy.serverNames.empty() ? institution.ServerNames() : policy.serverNames);
    checks.trustedRootCAs = policy.trustedRootCAs.empty() ? institution.rootThumbprints : policy.trustedRootCAs;
    checks.acceptServerName = true;
    checks.disableUserPrompt = true;
    checks.allowPromptWithoutRoot = false;
    return checks;
}

std::wstring AnonymousUserNameFor(const std::wstring& outerIdentity)
{
    return outerIdentity.substr(0, outerIdentity.find(L'@'));
}
