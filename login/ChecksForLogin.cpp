#include "login/ChecksForLogin.h"

#include "wlan/ProfileChoice.h"
#include "wlan/ProfileTemplates.h"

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

NetworkChecks ChecksForLogin(const CheckSources& sources, const NetworkEntry* row)
{
    NetworkChecks checks;
    const EapConfig* institution = row != nullptr ? InstitutionFor(sources, *row) : nullptr;
    if (institution == nullptr) {
        checks.server = ServerChecksFromSettings(sources.own);
        checks.overridesStoredChecks = !sources.own.serverNames.empty() || !sources.own.trustedRootCAs.empty();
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
    checks.serverNames = settings.serverNames;
    checks.trustedRootCAs = settings.trustedRootCAs;
    checks.acceptServerName = !settings.serverNames.empty();
    checks.disableUserPrompt = !settings.trustedRootCAs.empty();
    return checks;
}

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
