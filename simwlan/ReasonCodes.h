// WLAN_REASON_CODE values the service hands out (MinGW's wlanapi.h lacks them).
#pragma once

#include <windows.h>

namespace wlansim {

const DWORD kReasonSuccess = 0;
const DWORD kReasonUnknown = 0x10001;
const DWORD kReasonNetworkNotCompatible = 0x20001;
const DWORD kReasonProfileNotCompatible = 0x20002;
const DWORD kReasonNetworkNotAvailable = 0x2800B;
const DWORD kReasonUserCancelled = 0x38001;  // WLAN_REASON_CODE_USER_CANCELLED
const DWORD kReasonAssociationFailure = 0x38002;
const DWORD kReasonDriverDisconnected = 0x3800B;  // WLAN_REASON_CODE_DRIVER_DISCONNECTED
const DWORD kReasonPskPresent = 0x40002;
const DWORD kReasonKeyLength = 0x40003;
const DWORD kReasonPskLength = 0x40004;
const DWORD kReasonInvalidAuthCipher = 0x40009;
const DWORD kReasonOneXDisabled = 0x4000A;
const DWORD kReasonOneXEnabled = 0x4000B;
const DWORD kReasonPassphraseChar = 0x40016;
const DWORD kReasonWrongKeyType = 0x40018;  // WLAN_REASON_CODE_MSMSEC_PROFILE_WRONG_KEYTYPE
const DWORD kReasonPskMismatchSuspected = 0x48014;
const DWORD kReasonOneXAuthFailed = 0x50005;
const DWORD kReasonInvalidProfileSchema = 0x80001;
const DWORD kReasonInvalidProfileName = 0x80003;
const DWORD kReasonInvalidBssType = 0x8000D;
const DWORD kReasonProfileSsidInvalid = 0x80013;

// The service's own short English text for a code, or a generic one.
const wchar_t* ReasonText(DWORD code);

}  // namespace wlansim
