// The 802.1X notification layout of Windows' dot1x.h, which MinGW-w64 does
// not ship. Layouts and values from Microsoft's pages "ONEX_RESULT_UPDATE_DATA
// structure", "ONEX_STATUS structure", "ONEX_EAP_ERROR structure",
// "ONEX_VARIABLE_BLOB structure" (an offset counts from the start of the
// structure the blob is a member of), "ONEX_AUTH_STATUS enumeration",
// "ONEX_NOTIFICATION_TYPE enumeration" and "ONEX_EAP_METHOD_BACKEND_SUPPORT
// enumeration". With the Windows SDK the real header is used.
#pragma once

#include <windows.h>

#include <eaptypes.h>

#if defined(_MSC_VER)
#include <dot1x.h>
#else
typedef enum _ONEX_AUTH_STATUS {
    OneXAuthNotStarted = 0,
    OneXAuthInProgress,
    OneXAuthNoAuthenticatorFound,
    OneXAuthSuccess,
    OneXAuthFailure,
    OneXAuthInvalid
} ONEX_AUTH_STATUS;

typedef enum _ONEX_NOTIFICATION_TYPE {
    OneXPublicNotificationBase = 0,
    OneXNotificationTypeResultUpdate,
    OneXNotificationTypeAuthRestarted,
    OneXNotificationTypeEventInvalid,
    OneXNumNotifications = OneXNotificationTypeEventInvalid
} ONEX_NOTIFICATION_TYPE;

typedef enum _ONEX_EAP_METHOD_BACKEND_SUPPORT {
    OneXEapMethodBackendSupportUnknown = 0,
    OneXEapMethodBackendSupported,
    OneXEapMethodBackendUnsupported
} ONEX_EAP_METHOD_BACKEND_SUPPORT;

typedef struct _ONEX_VARIABLE_BLOB {
    DWORD dwSize;
    DWORD dwOffset;
} ONEX_VARIABLE_BLOB, *PONEX_VARIABLE_BLOB;

typedef struct _ONEX_STATUS {
    ONEX_AUTH_STATUS authStatus;
    DWORD dwReason;
    DWORD dwError;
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
    ONEX_VARIABLE_BLOB authParams;
    ONEX_VARIABLE_BLOB eapError;
} ONEX_RESULT_UPDATE_DATA, *PONEX_RESULT_UPDATE_DATA;
#endif

// The layout the service sends, checked where it is built.
static_assert(sizeof(ONEX_VARIABLE_BLOB) == 8, "ONEX_VARIABLE_BLOB");
static_assert(sizeof(ONEX_STATUS) == 12, "ONEX_STATUS");
static_assert(sizeof(EAP_METHOD_TYPE) == 16, "EAP_METHOD_TYPE");
static_assert(sizeof(ONEX_EAP_ERROR) == 92, "ONEX_EAP_ERROR");
static_assert(sizeof(ONEX_RESULT_UPDATE_DATA) == 40, "ONEX_RESULT_UPDATE_DATA");
