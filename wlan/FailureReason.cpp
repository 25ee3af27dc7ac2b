#include "wlan/FailureReason.h"

#include "win/Dot1xNames.h"

namespace {

bool IsCredentialsReason(DWORD code)
{
    switch (code) {
    case reason::kKeyMismatch:
    case reason::kPskMismatchSuspected:
    case reason::kOnexInvalidExplicitCredentials:
    case reason::kOnexExpiredExplicitCredentials: return true;
    default: return false;
    }
}

bool IsCredentialsEapError(DWORD code)
{
    return code == reason::kEapUserCredentialsRejected || code == reason::kEapUserNamePasswordRejected ||
           code == reason::kEapUserAccountOtherError;
}

bool IsServerCertificateEapError(DWORD code)
{
    return (code >= reason::kEapServerCertFirst && code <= reason::kEapServerCertLast) ||
           (code >= reason::kEapServerRootCertFirst && code <= reason::kEapServerRootCertLast);
}

// An EAP error may sit in either field ("ONEX_EAP_ERROR structure": dwWinError
// "also sometimes contains the reason the EAP method failed"), and the
// status carries EAPHost's error too ("ONEX_STATUS structure": dwError is
// NO_ERROR unless an EAPHost error occurred), also when the EAP error itself
// could not be read.
template <class Test>
bool EapErrorIs(const OnexResult& onex, Test test)
{
    if (onex.error != 0 && test(onex.error)) return true;
    return onex.hasEapError && (test(onex.eapWinError) || test(onex.eapReason));
}

// The 802.1X reasons that tell of Windows' own prompt.
bool PromptFailure(DWORD code, FailureKind& kind)
{
    switch (code) {
    case reason::kOnexUiFailure: kind = FailureKind::PromptFailed; return true;
    case reason::kOnexUiCancelled: kind = FailureKind::PromptCancelled; return true;
    case reason::kOnexUiNotPermitted: kind = FailureKind::PromptNotPermitted; return true;
    default: return false;
    }
}

}  // namespace

FailureKind ClassifyFailure(DWORD acmReason, const OnexResult* onex)
{
    FailureKind prompt = FailureKind::Other;
    if ((onex != nullptr && PromptFailure(onex->reason, prompt)) || PromptFailure(acmReason, prompt)) return prompt;
    // The tool always sets the credentials before it connects: Windows that
    // cannot identify any did not use them, whatever the password.
    if (acmReason == reason::kOnexUnableToIdentifyUser) return FailureKind::CredentialsNotUsedByWindows;
    if (onex != nullptr) {
        if (onex->reason == reason::kOnexUnableToIdentifyUser) return FailureKind::CredentialsNotUsedByWindows;
        if (EapErrorIs(*onex, IsServerCertificateEapError)) return FailureKind::ServerNotTrusted;
        if (EapErrorIs(*onex, IsCredentialsEapError) || IsCredentialsReason(onex->reason))
            return FailureKind::CredentialsRefused;
        if (onex->reason == reason::kOnexNoResponseToIdentity) return FailureKind::ServerNoAnswer;
        // A failure before the server ever answered, with no EAP error to say more.
        if (onex->authStatus == OneXAuthFailure && !onex->backendEngaged && !onex->hasEapError)
            return FailureKind::ServerNoAnswer;
    }
    if (IsCredentialsReason(acmReason)) return FailureKind::CredentialsRefused;
    if (acmReason == reason::kOnexNoResponseToIdentity) return FailureKind::ServerNoAnswer;
    return FailureKind::Other;
}

bool WaitsForUser(const OnexResult& onex)
{
    if (onex.authStatus != OneXAuthInProgress) return false;
    if (EapErrorIs(onex, IsServerCertificateEapError)) return true;
    return AsksForCredentials(onex);
}

bool AsksForCredentials(const OnexResult& onex)
{
    return onex.authStatus == OneXAuthInProgress && onex.reason == reason::kOnexUnableToIdentifyUser;
}
