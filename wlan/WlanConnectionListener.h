#pragma once

#include <windows.h>

#include "wlan/AttemptOutcome.h"

// What the WLAN manager tells the dialog, always on the dialog's thread: an
// attempt's phases and its one outcome come posted to the dialog's window
// (AttemptReport.h); a logout's outcome, a failed read of the network list
// and the outcome of an attempt that could not start come straight from the
// manager's own calls.
class CWlanConnectionListener {
public:
    // A running attempt moved on to a phase; nothing ends here.
    virtual void OnAttemptPhase(ConnectPhase phase) = 0;
    // How an attempt ended: exactly one per attempt.
    virtual void OnAttemptOutcome(const AttemptOutcome& outcome) = 0;
    // How a logout ended: exactly one per DisConnect.
    virtual void OnLogoutOutcome(const LogoutOutcome& outcome) = 0;
    // The network list (GetAvailableNetworkList) or the stored profiles'
    // list (GetProfileList) could not be read.
    virtual void OnNetworkListError(WlanCall call, DWORD error) = 0;

protected:
    // Nobody deletes a listener through this interface.
    ~CWlanConnectionListener() = default;
};
