#include "simwlan/ServerCheck.h"

#include "simwlan/ServerNameMatch.h"
#include "simwlan/TrustStore.h"
#include "win/Thumbprint.h"

namespace wlansim {

namespace {

bool Listed(const std::vector<std::wstring>& thumbprints, const std::wstring& wanted)
{
    const std::wstring hex = NormalizeThumbprint(wanted);
    if (hex.empty()) return false;
    for (const std::wstring& t : thumbprints) {
        if (NormalizeThumbprint(t) == hex) return true;
    }
    return false;
}

// Why Windows may not ask the user; null when it may.
const wchar_t* PromptBarred(const SimNetwork& n, const StoredProfile& p, bool v11, bool rootOnPc)
{
    if (p.disableServerPrompt) return L"prompt_disabled";
    if (!rootOnPc && !p.promptWhenCaNotFound) return L"ca_not_found";
    if (v11 && n.trustOverride == TrustOverride::Strict) return L"tod_strict";
    if (v11 && n.trustOverride == TrustOverride::Tofu && p.serverAsked) return L"tod_tofu";
    return nullptr;
}

}  // namespace

ServerDecision CheckServer(const SimNetwork& n, const StoredProfile& p, const WindowsSetting& windows)
{
    ServerDecision d;
    const bool described = !n.serverRoot.empty() || !n.serverName.empty() || !n.serverCert.empty();
    if (!p.useOneX || !described) return d;
    const bool v11 = windows.version == 11;
    if (v11 && Listed(p.trustedRootCAs, n.serverCert)) {
        d.verdict = ServerVerdict::TrustedLearned;
        d.why = L"server_cert_in_profile";
        return d;
    }
    const bool rootOnPc = RootOnPc(windows, n.serverRoot);
    const bool rootListed = Listed(p.trustedRootCAs, n.serverRoot);
    const bool rootOk = rootOnPc && (rootListed || (!v11 && p.trustedRootCAs.empty()));
    const bool nameOk = p.serverNames.empty() || ServerNameListed(p.serverNames, n.serverName, v11);
    if (rootOk && nameOk) {
        d.verdict = ServerVerdict::Trusted;
        d.why = L"chain";
        return d;
    }
    d.why = !rootOnPc ? L"root_not_on_pc" : !rootOk ? L"root_not_in_profile" : L"name_not_listed";
    d.noPrompt = PromptBarred(n, p, v11, rootOnPc);
    if (!d.noPrompt)
        d.verdict = ServerVerdict::Prompt;
    else
        d.verdict = rootOk ? ServerVerdict::NameMismatch : ServerVerdict::UntrustedRoot;
    return d;
}

const wchar_t* ServerVerdictName(ServerVerdict verdict)
{
    switch (verdict) {
    case ServerVerdict::Trusted: return L"trusted";
    case ServerVerdict::TrustedLearned: return L"trusted (learned)";
    case ServerVerdict::UntrustedRoot: return L"untrusted_root";
    case ServerVerdict::NameMismatch: return L"name_mismatch";
    case ServerVerdict::Prompt: return L"prompt";
    case ServerVerdict::Accepted: return L"accepted";
    case ServerVerdict::Declined: return L"declined";
    case ServerVerdict::NotChecked: break;
    }
    return L"not_checked";
}

}  // namespace wlansim
