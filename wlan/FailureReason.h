#pragma once

// Which of the wireless service's reason codes mean that the credentials were
// refused (reported as kStatusCredentialsRefused, the others as
// kStatusConnectFailed).

#include <windows.h>

// True for the reason codes that mean the credentials were refused:
// - 0x48014 WLAN_REASON_CODE_MSMSEC_PSK_MISMATCH_SUSPECTED (wrong pass phrase),
//   "WLAN_REASON_CODE" page;
// - the 802.1X codes of "ONEX_REASON_CODE enumeration" (dot1x.h), which start
//   at 0x50000: 0x50001 ONEX_UNABLE_TO_IDENTIFY_USER, 0x50002
//   ONEX_IDENTITY_NOT_FOUND, 0x50005 ONEX_EAP_FAILURE_RECEIVED (every EAP
//   method's failure, a refused MS-CHAPv2 password among them), 0x50012
//   ONEX_PROFILE_INVALID_EXPLICIT_CREDENTIALS, 0x50013
//   ONEX_PROFILE_EXPIRED_EXPLICIT_CREDENTIALS.
bool IsCredentialsRefusal(DWORD reasonCode);
