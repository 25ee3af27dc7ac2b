// The 802.1X notification data (dot1x.h of the SDK, which MinGW-w64 lacks)
// and the EAPHost error values and GUIDs that come with it. Layouts and values
// from Microsoft's pages "ONEX_NOTIFICATION_TYPE enumeration",
// "ONEX_RESULT_UPDATE_DATA structure", "ONEX_STATUS structure",
// "ONEX_AUTH_STATUS enumeration", "ONEX_REASON_CODE enumeration",
// "ONEX_EAP_METHOD_BACKEND_SUPPORT enumeration", "ONEX_VARIABLE_BLOB
// structure", "ONEX_EAP_ERROR structure" and "EAP_ERROR structure".
//
// A notification with NotificationSource WLAN_NOTIFICATION_SOURCE_ONEX and
// NotificationCode OneXNotificationTypeResultUpdate points pData at an
// ONEX_RESULT_UPDATE_DATA. Its variable parts are ONEX_VARIABLE_BLOBs whose
// dwOffset counts from the start of the structure the blob is a member of:
// eapError from the ONEX_RESULT_UPDATE_DATA, RootCauseString and RepairString
// (NUL-terminated UTF-16) from the ONEX_EAP_ERROR. Check every offset and
// size against the notification's dwDataSize before reading.
#pragma once

#include <windows.h>
#include <wlanapi.h>

#if defined(__MINGW32__)
#include <eaptypes.h>  // EAP_METHOD_TYPE

typedef enum _ONEX_NOTIFICATION_TYPE {
    OneXPublicNotificationBase = 0,
    OneXNotificationTypeResultUpdate,
    OneXNotificationTypeAuthRestarted,
    OneXNotificationTypeEventInvalid,
    OneXNumNotifications
} ONEX_NOTIFICATION_TYPE, *PONEX_NOTIFICATION_TYPE;

typedef enum _ONEX_AUTH_STATUS {
    OneXAuthNotStarted,
    OneXAuthInProgress,
    OneXAuthNoAuthenticatorFound,
    OneXAuthSuccess,
    OneXAuthFailure,
    OneXAuthInvalid
} ONEX_AUTH_STATUS, *PONEX_AUTH_STATUS;

// The 802.1X reason codes start at 0x50000, the range WlanReasonCodeToString
// maps (0x00050007 on Microsoft's WLAN_REASON_CODE page); they are also the
// wlanReasonCode of a connection_complete that failed in 802.1X.
typedef enum _ONEX_REASON_CODE {
    ONEX_REASON_CODE_SUCCESS = 0,
    ONEX_REASON_START = 0x50000,
    ONEX_UNABLE_TO_IDENTIFY_USER,
    ONEX_IDENTITY_NOT_FOUND,
    ONEX_UI_DISABLED,
    ONEX_UI_FAILURE,                       // 0x50004
    ONEX_EAP_FAILURE_RECEIVED,             // 0x50005
    ONEX_AUTHENTICATOR_NO_LONGER_PRESENT,  // 0x50006
    ONEX_NO_RESPONSE_TO_IDENTITY,          // 0x50007
    ONEX_PROFILE_VERSION_NOT_SUPPORTED,
    ONEX_PROFILE_INVALID_LENGTH,
    ONEX_PROFILE_DISALLOWED_EAP_TYPE,
    ONEX_PROFILE_INVALID_EAP_TYPE_OR_FLAG,
    ONEX_PROFILE_INVALID_ONEX_FLAGS,
    ONEX_PROFILE_INVALID_TIMER_VALUE,
    ONEX_PROFILE_INVALID_SUPPLICANT_MODE,
    ONEX_PROFILE_INVALID_AUTH_MODE,
    ONEX_PROFILE_INVALID_EAP_CONNECTION_PROPERTIES,
    ONEX_UI_CANCELLED,                          // 0x50011
    ONEX_PROFILE_INVALID_EXPLICIT_CREDENTIALS,  // 0x50012
    ONEX_PROFILE_EXPIRED_EXPLICIT_CREDENTIALS,  // 0x50013
    ONEX_UI_NOT_PERMITTED                       // 0x50014
} ONEX_REASON_CODE, *PONEX_REASON_CODE;

// "ONEX_AUTH_RESTART_REASON enumeration": what pData of
// OneXNotificationTypeAuthRestarted holds.
typedef enum _ONEX_AUTH_RESTART_REASON {
    OneXRestartReasonPeerInitiated,
    OneXRestartReasonMsmInitiated,
    OneXRestartReasonOneXHeldStateTimeout,
    OneXRestartReasonOneXAuthTimeout,
    OneXRestartReasonOneXConfigurationChanged,
    OneXRestartReasonOneXUserChanged,
    OneXRestartReasonQuarantineStateChanged,
    OneXRestartReasonAltCredsTrial,
    OneXRestartReasonInvalid
} ONEX_AUTH_RESTART_REASON, *PONEX_AUTH_RESTART_REASON;

typedef enum _ONEX_EAP_METHOD_BACKEND_SUPPORT {
    OneXEapMethodBackendSupportUnknown,
    OneXEapMethodBackendSupported,
    OneXEapMethodBackendUnsupported
} ONEX_EAP_METHOD_BACKEND_SUPPORT;

typedef struct _ONEX_VARIABLE_BLOB {
    DWORD dwSize;    // bytes of the data
    DWORD dwOffset;  // from the start of the structure holding this blob
} ONEX_VARIABLE_BLOB, *PONEX_VARIABLE_BLOB;

typedef struct _ONEX_STATUS {
    ONEX_AUTH_STATUS authStatus;
    DWORD dwReason;  // an ONEX_REASON_CODE
    DWORD dwError;   // NO_ERROR unless EAPHost reported an error
} ONEX_STATUS, *PONEX_STATUS;

typedef struct _ONEX_EAP_ERROR {
    DWORD dwWinError;
    EAP_METHOD_TYPE type;
    DWORD dwReasonCode;
    GUID rootCauseGuid;
    GUID repairGuid;
    GUID helpLinkGuid;
    DWORD fRootCauseString : 1;
    DWORD fRepairString : 1;
    ONEX_VARIABLE_BLOB RootCauseString;
    ONEX_VARIABLE_BLOB RepairString;
} ONEX_EAP_ERROR, *PONEX_EAP_ERROR;

typedef struct _ONEX_RESULT_UPDATE_DATA {
    ONEX_STATUS oneXStatus;
    ONEX_EAP_METHOD_BACKEND_SUPPORT BackendSupport;
    BOOL fBackendEngaged;
    DWORD fOneXAuthParams : 1;
    DWORD fEapError : 1;
    ONEX_VARIABLE_BLOB authParams;  // an ONEX_AUTH_PARAMS when fOneXAuthParams
    ONEX_VARIABLE_BLOB eapError;    // an ONEX_EAP_ERROR when fEapError
} ONEX_RESULT_UPDATE_DATA, *PONEX_RESULT_UPDATE_DATA;
#else
#include <eaptypes.h>
#include <dot1x.h>
#endif  // __MINGW32__

// EAPHost values as Microsoft's "ONEX_EAP_ERROR structure" page gives them.
// They have names of their own: MinGW-w64's eaphosterror.h defines the SDK's
// names with other values (EAP_E_USER_CREDENTIALS_REJECTED as 0x40420111,
// EAP_E_CERT_STORE_INACCESSIBLE as 0x80420011), so its macros must not be
// trusted, nor clash with these.
namespace eaphost {

const DWORD kAuthenticationFailed = 0x80420015;      // EAP_E_AUTHENTICATION_FAILED
const DWORD kUserAccountOtherError = 0x40420110;     // EAP_I_USER_ACCOUNT_OTHER_ERROR
const DWORD kUserCredentialsRejected = 0x80420111;   // EAP_E_USER_CREDENTIALS_REJECTED
const DWORD kUserNamePasswordRejected = 0x80420112;  // EAP_E_USER_NAME_PASSWORD_REJECTED
const DWORD kServerCertInvalid = 0x80420201;         // EAP_E_SERVER_CERT_INVALID
const DWORD kServerCertExpired = 0x80420202;         // EAP_E_SERVER_CERT_EXPIRED
const DWORD kServerCertOtherError = 0x80420204;      // EAP_E_SERVER_CERT_OTHER_ERROR
const DWORD kServerRootCertNotFound = 0x80420400;    // EAP_E_SERVER_ROOT_CERT_NOT_FOUND

// EAP type 25 (PEAP) of Microsoft (author 311), the method of the profiles
// the tool writes.
const BYTE kEapTypePeap = 25;
const DWORD kEapAuthorMicrosoft = 311;

// rootCauseGuid values (GUID_EapHost_Cause_...).
const GUID kCauseServerCertInvalid = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 0, 0x06}};
const GUID kCauseServerRootCertNameRequired = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 0, 0x12}};
const GUID kCauseGenericAuthFailure = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 1, 0x04}};
const GUID kCauseServerCertOtherError = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 1, 0x08}};
const GUID kCauseUserAccountOtherProblem = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 1, 0x0E}};
const GUID kCauseServerRootCertNotFound = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 1, 0x12}};
const GUID kCauseUserCredsRejected = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 2, 0x0E}};

// repairGuid values (GUID_EapHost_Repair_...).
const GUID kRepairContactSysadmin = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 0, 0x02}};
const GUID kRepairUserAuthFailure = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 0, 0x19}};
const GUID kRepairContactAdminRootCertNotFound = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 0, 0x27}};
const GUID kRepairContactAdminCertNameAbsent = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 0, 0x29}};
const GUID kRepairRetryAuthentication = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 1, 0x1B}};

// helpLinkGuid values (GUID_EapHost_Help_...).
const GUID kHelpFailedAuth = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 0, 0x13}};

}  // namespace eaphost
