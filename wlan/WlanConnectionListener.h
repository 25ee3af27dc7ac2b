#pragma once

#include <string>

// Phases of a running attempt that the user is shown.
enum class ConnectPhase {
    Connecting,        // the request is on its way to the network
    Authenticating,    // the network checks the credentials
    WaitingForNetwork,  // connected, the network is not reachable yet
    WaitingForUser      // Windows asks the user something in its own prompt
};

// The manager's own status codes, as its reports carry them. They share one
// number space with the wireless service's error codes, which failure reports
// pass on unchanged; the dialog shows a text for 2..17, 19 and 20 (and two
// service errors; 18 with the reason text that comes with it) and nothing for
// the rest. The numbers are what listeners receive, so they never change.
enum WlanStatusCode : int {
    kStatusNoInterfaceGuid = 0,       // DisConnect found no GUID for the interface
    kStatusSuccess = 1,               // every success report
    kStatusAdapterStopped = 2,        // the interface is not ready (adapter disabled)
    kStatusClientOpenFailed = 3,      // no client handle of the wireless service
    kStatusAdapterConnecting = 4,     // never reported; the dialog has a text
    kStatusAdapterDisconnecting = 5,  // never reported; the dialog has a text
    kStatusStateUnknown = 6,          // the interface state could not be read
    kStatusAdapterDisabled = 7,       // never reported; the dialog has a text
    kStatusAuthenticating = 8,        // never reported; the dialog has a text
    kStatusAccessDenied = 9,          // never reported; the dialog has a text
    kStatusNoAdapter = 10,            // the interface went away during the attempt
    kStatusNetworkNotListed = 11,     // the chosen network is not in the network list
    kStatusRefreshFailed = 12,        // never reported; the dialog has a text
    kStatusCredentialsNotSet = 13,    // the PEAP user credentials were not accepted
    kStatusProfileNotLoaded = 14,     // never reported; the dialog has a text
    kStatusConnectTimeout = 15,       // not connected in time, or dropped while watched
    // The service refused the profile (or no profile could be made for the
    // network): the attempt ends without a connect request.
    kStatusProfileRefused = 16,
    kStatusCredentialsRefused = 17,  // the service refused the account or password
    kStatusConnectFailed = 18,       // the service gave another reason (its text comes with the report)
    kStatusServerNotTrusted = 19,    // the authentication server's certificate failed validation
    kStatusServerNoAnswer = 20,      // the authentication server did not answer
    kStatusAccountRealm = 21,        // the account lacks the realm the institution's file asks for
};

// How the WLAN manager reports the end of a connect or disconnect step.
// Every report reaches the listener on the dialog's thread: the manager's own
// (the network list, a failed start, DisConnect) directly, an attempt's
// posted to the dialog's window (AttemptReport.h). success is non-zero for
// success; code is kStatusSuccess with a success, else a WlanStatusCode or a
// wireless-service error passed on.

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

    // The network's stored profile uses another EAP method, which the tool
    // leaves as it is: nothing was written and no connection was asked for.
    // methodName is for the message only. A listener without its own
    // handling gets the plain report of a refused profile.
    virtual void OnOtherMethodInstalled(const std::wstring& methodName)
    {
        (void)methodName;
        OnConnectResult(0, kStatusProfileRefused);
    }

protected:
    // Nobody deletes a listener through this interface.
    ~CWlanConnectionListener() = default;
};
