#pragma once

#include <string>

#include "simwlan/SimModel.h"

namespace wlansim {

// What Windows decides about the network's RADIUS server before the inner
// method, and why (words of the journal's server line).
struct ServerDecision {
    ServerVerdict verdict = ServerVerdict::NotChecked;
    const wchar_t* why = L"";
    // Why Windows refused instead of asking; null when it trusts or asks.
    const wchar_t* noPrompt = nullptr;
};

// Decides as the Windows version does ("EAP for network access", PEAP,
// Notifications before connecting; "EAP - What's changed in Windows 11"):
// Windows 10 trusts a root of its stores that the profile selects (or any
// root of its stores when the profile selects none) and a listed name;
// Windows 11 trusts the server's own thumbprint in the profile, or a root of
// its stores that the profile lists and a listed name. Otherwise both ask
// the user, unless DisableUserPromptForServerValidation is set, or the root
// is on no store of the PC and the profile lacks
// AllowPromptingWhenServerCANotFound, or (11) the certificate's Trust
// Override Disable policy forbids it (TOFU: after the profile's first
// question): then the attempt fails. Only the
// verdicts up to Prompt come back; the user's answer is the caller's. A
// scenario that does not describe its server gives NotChecked.
ServerDecision CheckServer(const SimNetwork& network, const StoredProfile& profile, const WindowsSetting& windows);

// The verdict's word in the journal.
const wchar_t* ServerVerdictName(ServerVerdict verdict);

}  // namespace wlansim
