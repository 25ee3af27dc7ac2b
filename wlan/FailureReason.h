#pragma once

// Why a login failed, in the terms the user is told: decided from the ACM
// reason of the failed connection and the attempt's last 802.1X result,
// never from a display text.
//
// The ACM reason alone cannot tell a wrong password from an untrusted server:
// "All EAP-specific errors are returned as ONEX_EAP_FAILURE_RECEIVED"
// (0x50005, "ONEX_REASON_CODE enumeration"). The EAP error of the 802.1X
// result can ("EAP Related Error and Information Constants").

#include <windows.h>

#include "wlan/OnexResult.h"

enum class FailureKind {
    CredentialsRefused,  // the account or password (or pass phrase) was refused
    // Windows did not sign in with the credentials the tool set: it could not
    // take them ("unable to identify a set of credentials", as with Credential
    // Guard) and asks the user for them in its own prompt.
    CredentialsNotUsedByWindows,
    ServerNotTrusted,    // the server's certificate failed validation
    ServerNoAnswer,      // the authentication server did not answer
    // Windows' own sign-in prompt (ONEX_UI_FAILURE, ONEX_UI_CANCELLED,
    // ONEX_UI_NOT_PERMITTED): it could not be shown, the user cancelled it,
    // it may not be shown for credentials another user saved.
    PromptFailed,
    PromptCancelled,
    PromptNotPermitted,
    Other,  // Windows' own words tell the rest
};

// onex: the attempt's last 802.1X result, null when none came.
FailureKind ClassifyFailure(DWORD acmReason, const OnexResult* onex);

// True for an 802.1X result that says Windows waits for the user: still in
// progress, with an EAP error for a server not (yet) trusted, or with Windows
// asking for credentials it cannot take from the profile. Microsoft documents
// no signal of its own for this.
bool WaitsForUser(const OnexResult& onex);

// True for an 802.1X result in progress that says Windows asks the user for
// credentials itself, those the tool set not being used.
bool AsksForCredentials(const OnexResult& onex);

// Values from Microsoft's pages ("WLAN_REASON_CODE", "ONEX_REASON_CODE
// enumeration", "EAP Related Error and Information Constants"); MinGW's
// eaphosterror.h differs for some of them.
namespace reason {
constexpr DWORD kKeyMismatch = 0x2800D;             // WLAN_REASON_CODE_KEY_MISMATCH
constexpr DWORD kPskMismatchSuspected = 0x48014;    // WLAN_REASON_CODE_MSMSEC_PSK_MISMATCH_SUSPECTED
constexpr DWORD kOnexUnableToIdentifyUser = 0x50001;
constexpr DWORD kOnexUiFailure = 0x50004;
constexpr DWORD kOnexUiCancelled = 0x50011;
constexpr DWORD kOnexUiNotPermitted = 0x50014;
constexpr DWORD kOnexEapFailureReceived = 0x50005;
constexpr DWORD kOnexNoResponseToIdentity = 0x50007;
constexpr DWORD kOnexInvalidExplicitCredentials = 0x50012;
constexpr DWORD kOnexExpiredExplicitCredentials = 0x50013;
constexpr DWORD kEapUserAccountOtherError = 0x40420110;    // EAP_I_USER_ACCOUNT_OTHER_ERROR
constexpr DWORD kEapUserCredentialsRejected = 0x80420111;  // EAP_E_USER_CREDENTIALS_REJECTED
constexpr DWORD kEapUserNamePasswordRejected = 0x80420112;  // EAP_E_USER_NAME_PASSWORD_REJECTED
constexpr DWORD kEapServerCertFirst = 0x80420200;  // EAP_E_SERVER_CERT_* (invalid, expired, revoked, ...)
constexpr DWORD kEapServerCertLast = 0x804202FF;
constexpr DWORD kEapServerRootCertFirst = 0x80420400;  // EAP_E_SERVER_ROOT_CERT_* (not found, invalid, name required)
constexpr DWORD kEapServerRootCertLast = 0x804204FF;
}  // namespace reason
