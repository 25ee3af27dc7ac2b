#pragma once

// How the WLAN manager reports the end of a connect or disconnect step.
// Reports run on the thread that makes them: the connect worker for an
// attempt and its watch, the dialog's thread for the network list and for
// DisConnect. success is non-zero for success; code is 1 with a success, else
// one of the manager's codes (2..15), 0, or a wireless-service error passed on.

// The wireless-service call whose error a failure report passes on.
enum class WlanCall {
    OpenHandle,
    EnumInterfaces,
    GetAvailableNetworkList,
    GetProfileList,
    Connect,
    Disconnect,
};

class CWlanConnectionListener {
public:
    virtual void OnConnectResult(int success, int code) = 0;
    virtual void OnDisconnectResult(int success, int code) = 0;

    // A failure whose code is the error of a wireless-service call, passed on
    // unchanged, as opposed to one of the manager's own codes, which share the
    // number space (a raw 5 or 6 is not the manager's 5 or 6). A listener
    // that does not tell them apart gets the plain failure report.
    virtual void OnConnectServiceError(WlanCall call, int code)
    {
        (void)call;
        OnConnectResult(0, code);
    }
    virtual void OnDisconnectServiceError(WlanCall call, int code)
    {
        (void)call;
        OnDisconnectResult(0, code);
    }

protected:
    // Nobody deletes a listener through this interface.
    ~CWlanConnectionListener() = default;
};
