#pragma once

// What the watch of an attempt makes of one look: the notifications seen so
// far, then, as the verdict asks for them, the interface's state, whose
// connection it holds and whether a network is reachable. No I/O here: the
// watch gathers what a verdict asks for and makes the calls.

#include <windows.h>

#include <optional>
#include <vector>

#include "wlan/AcmWatch.h"
#include "wlan/AttemptOutcome.h"
#include "wlan/FailureReason.h"
#include "wlan/InterfaceQuery.h"

// Whose connection the interface holds.
enum class ConnectionOwner {
    ThisAttempt,
    Other,
    NotConnected,
    Unknown  // the current connection could not be read
};

struct WatchLook {
    AcmFacts facts;           // empty without notifications
    bool watching = false;    // notifications are on
    bool saidWaitingForUser = false;
    // This look comes after the pause that waits for a notification to
    // explain a drop seen by polling.
    bool afterDropPause = false;
    // The polls are used up: the last look.
    bool timeUp = false;
    // Filled in one by one, as verdicts ask for them.
    std::optional<InterfaceStateRead> state;
    std::optional<ConnectionOwner> owner;
    std::optional<bool> reachable;  // IsNetworkAlive said yes, with no error of its own
};

struct WatchVerdict {
    enum class Next {
        LookAtState,
        LookAtOwner,
        LookAtReachability,
        GoOn,                // pause until the next poll
        PauseThenLookAgain,  // a drop seen by polling: wait for its explanation
        Succeed,
        Fail,     // failure and failReason tell how
        Drop,
        TimeOut,
    };
    Next next = Next::GoOn;
    std::vector<ConnectPhase> phases;  // to show now, in order
    DWORD failReason = 0;              // Fail: the ACM reason
    FailureKind failure = FailureKind::Other;
};

WatchVerdict DecideLook(const WatchLook& look);
