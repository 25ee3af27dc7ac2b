#pragma once

// How the WLAN manager reports the end of a connect or disconnect step.
// Reports run on the thread that makes them: the connect worker for an
// attempt and its watch, the dialog's thread for the network list and for
// DisConnect. success is non-zero for success; code is 1 with a success, else
// one of the manager's codes (2..15), 0, or a wireless-service error passed on.
class CWlanConnectionListener {
public:
    virtual void OnConnectResult(int success, int code) = 0;
    virtual void OnDisconnectResult(int success, int code) = 0;

protected:
    // Nobody deletes a listener through this interface.
    ~CWlanConnectionListener() = default;
};
