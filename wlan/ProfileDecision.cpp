#include "wlan/ProfileDecision.h"

#include <algorithm>

ProfileDecision DecideProfile(const InstalledProfileFacts& installed, bool enterprise)
{
    ProfileDecision decision;
    decision.setCredentials = enterprise;
    if (installed.groupPolicy) {
        decision.action = ProfileDecision::Action::UseInstalled;
        return decision;
    }
    // An enterprise profile of another method (an institution's EAP-TTLS or
    // EAP-TLS "eduroam") works with what its installer set up: certificates,
    // trusted roots, an identity the tool knows nothing of.
    if (installed.found && installed.facts.enterprise && !IsPeapMsChapV2(installed.facts)) {
        decision.action = ProfileDecision::Action::LeaveOtherMethod;
        decision.setCredentials = false;
        return decision;
    }
    decision.asPerUser = installed.found && installed.perUser;
    decision.perUserWhenDenied = !installed.found;
    decision.keepServerChecks = installed.keepServerChecks;
    return decision;
}

RefusedWrite DecideAfterRefusedWrite(const InstalledProfileFacts& installed, bool enterprise)
{
    return enterprise && installed.found && installed.facts.enterprise ? RefusedWrite::UseInstalled
                                                                      : RefusedWrite::Refuse;
}

ServerChecks WithStoredThumbprints(const ServerChecks& ours, const ServerChecks& stored)
{
    ServerChecks checks = ours;
    for (const std::wstring& thumbprint : stored.trustedRootCAs) {
        const auto& roots = checks.trustedRootCAs;
        if (std::find(roots.begin(), roots.end(), thumbprint) == roots.end()) checks.trustedRootCAs.push_back(thumbprint);
    }
    return checks;
}
