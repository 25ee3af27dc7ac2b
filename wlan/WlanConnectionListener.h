#pragma once

#include <string>

// Phases of a running attempt that the user is shown.
enum class ConnectPhase {
    Connecting,       // the request is on its way to the network
    Authenticating,   // the network checks the credentials
    WaitingForNetwork // connected, the network is not reachable yet
};

// How the WLAN manager reports the end of a connect or disconnect step.
// Reports run on the thread that makes them: the connect worker for an
// attempt and its watch, the dialog's thread for the network list and for
// DisConnect. success is non-zero for success; code is 1 with a success, else
// one of the manager's codes (2..18), 0, or a wireless-service error passed on.
class CWlanConnectionListener {
public:
    virtual void OnConnectResult(int success, int code) = 0;
    virtual void OnDisconnectResult(int success, int code) = 0;
    // A running attempt moved on to a phase; nothing ends here.
    virtual void OnConnectPhase(ConnectPhase phase) { (void)phase; }
    // The attempt failed for a reason the service gave: code is 17 (the
    // credentials were refused) or 18, reasonText the service's text for its
    // reason code. A listener without its own handling gets the plain report.
    virtual void OnConnectFailed(int code, const std::wstring& reasonText)
    {
        (void)reasonText;
        OnConnectResult(0, code);
    }

protected:
    // Nobody deletes a listener through this interface.
    ~CWlanConnectionListener() = default;
};
