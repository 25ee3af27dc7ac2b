#pragma once

// One 802.1X result update (the ONEX source's OneXNotificationTypeResultUpdate)
// read out of the service's notification data into plain values.

#include <windows.h>

#include <string>

struct OnexResult {
    DWORD authStatus = 0;  // an ONEX_AUTH_STATUS
    DWORD reason = 0;      // an ONEX_REASON_CODE
    DWORD error = 0;
    bool backendEngaged = false;  // the authentication server answered
    bool hasEapError = false;
    // The result said it has an EAP error, but its blob holds no whole
    // ONEX_EAP_ERROR within the data: the rest of the result stands.
    bool eapErrorUnreadable = false;
    // The EAP error, when hasEapError.
    DWORD eapWinError = 0;
    BYTE eapType = 0;
    DWORD eapReason = 0;
    GUID rootCause = {};
    std::wstring rootCauseText;  // Windows' words, in the user's language
    std::wstring repairText;
};

// Reads the notification data (size bytes, the notification's dwDataSize).
// False when it is too short for an ONEX_RESULT_UPDATE_DATA; an EAP error
// that cannot be read is left out (eapErrorUnreadable) and the status,
// reasons and engagement kept; a string that does not fit within the data is
// left empty.
bool ReadOnexResult(const void* data, DWORD size, OnexResult& result);

// The line the log keeps of a result.
std::wstring OnexResultLine(const OnexResult& result);
