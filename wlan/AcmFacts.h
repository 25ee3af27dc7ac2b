#pragma once

// What the wireless service's connection notifications (ACM) and 802.1X
// results say about one login attempt, and how each notification adds to it.
//
// Only the attempt's own connection counts: the one that begins with the
// first connection_start after the attempt's WlanConnect that Windows did not
// begin by itself. Windows may connect with an auto profile as soon as it is
// stored ("wlan_connection_mode_auto: the connection is initiated by the
// wireless service automatically using a persistent profile",
// "WLAN_CONNECTION_MODE enumeration"); such a connection, and its end when the
// attempt's request cancels it, decide nothing. The mode comes with every
// notification ("WLAN_CONNECTION_NOTIFICATION_DATA structure").

#include <windows.h>
#include <wlanapi.h>

#include "wlan/OnexResult.h"

struct AcmFacts {
    unsigned sequence = 0;   // grows with every fact worth waking the worker for
    bool requested = false;  // the attempt's WlanConnect is on its way
    bool started = false;    // the attempt's own connection_start
    bool completed = false;  // connection_complete without a failure
    // A connection holds one or more attempts: an attempt's failure (one
    // access point refusing) is provisional, only connection_complete
    // decides ("WLAN_NOTIFICATION_ACM enumeration").
    bool failed = false;  // a failed connection_complete
    DWORD failReason = 0;
    DWORD attemptFailReason = 0;  // the last reason an attempt failure carried, 0 when none
    bool dropped = false;         // disconnected after the attempt had completed
    unsigned onexCount = 0;       // 802.1X results since the start
    bool hasOnex = false;
    OnexResult lastOnex;  // the last 802.1X result, when hasOnex
};

// One ACM notification of the attempt's profile.
struct AcmNotice {
    DWORD code = 0;                             // WLAN_NOTIFICATION_ACM
    DWORD mode = wlan_connection_mode_profile;  // WLAN_CONNECTION_MODE
    DWORD reason = 0;
};

// Whether the notice is of a connection Windows began by itself.
bool BegunByWindows(const AcmNotice& notice);

// Adds the notice to the facts when it belongs to the attempt's own
// connection (its connection_start clears what came before); true when it is
// a fact worth waking the worker for.
bool RecordAcmNotice(AcmFacts& facts, const AcmNotice& notice);

// Adds an 802.1X result when it comes during the attempt's own connection;
// false when it belongs to none of it.
bool RecordOnexResult(AcmFacts& facts, const OnexResult& result);
