#pragma once

// How a login attempt ends, and how a logout does: one value each, of a named
// kind that carries what the kind needs. Windows' error numbers travel in a
// field of their own, never in the kinds' place.

#include <windows.h>

#include <string>

#include "wlan/FailureReason.h"
#include "wlan/InstalledProfile.h"
#include "wlan/LoginCheck.h"

// Phases of a running attempt that the user is shown.
enum class ConnectPhase {
    Connecting,         // the request is on its way to the network
    Authenticating,     // the network checks the credentials
    WaitingForNetwork,  // connected, the network is not reachable yet
    WaitingForUser,     // Windows asks the user something in its own prompt
    SignInWithWindows   // Windows will not use the saved password: the user types it into Windows' prompt
};

// The wireless-service call whose error an outcome passes on.
enum class WlanCall {
    OpenHandle,
    EnumInterfaces,
    GetAvailableNetworkList,
    GetProfileList,
    Connect,
    Disconnect,
};

struct AttemptOutcome {
    enum class Kind {
        Connected,
        LoginRefused,
        AdapterNotReady,      // the interface is not ready (adapter disabled)
        AdapterStateUnknown,  // no interface of that name to read the state of
        ClientOpenFailed,     // no client handle of the wireless service, or no worker
        AdapterGone,          // the interface went away during the attempt
        NetworkNotListed,     // the chosen network is not in the network list
        ServiceFailed,        // a service call failed: call and error
        ProfileRefused,       // the service refused the profile, or it could not be made
        OtherMethodInstalled, // the stored profile uses another EAP method, left alone
        CredentialsNotSet,    // the service refused the PEAP user credentials
        AuthenticationFailed, // the connection failed: failure tells how
        TimedOut,             // not connected in time
        Dropped,              // connected, then lost while watched
    };
    Kind kind = Kind::TimedOut;

    LoginRefusal refusal = LoginRefusal::UnsupportedNetwork;  // LoginRefused
    std::wstring realmSuffix;                                  // LoginRefused for AccountRealm
    WlanCall call = WlanCall::Connect;                         // ServiceFailed
    DWORD error = ERROR_SUCCESS;                               // ServiceFailed: the call's Windows error
    EapMethodId method;                                        // OtherMethodInstalled
    std::wstring methodName;                                   // OtherMethodInstalled, for the message
    FailureKind failure = FailureKind::Other;                  // AuthenticationFailed
    // AuthenticationFailed of kind Other: Windows' own words (the 802.1X
    // root cause and repair text, else the reason code's text).
    std::wstring reasonText;
    // AuthenticationFailed of kind CredentialsNotUsedByWindows: the account
    // the user is to type into Windows' prompt.
    std::wstring account;

    static AttemptOutcome Of(Kind kind);
    static AttemptOutcome Refused(LoginRefusal refusal, const std::wstring& realmSuffix = std::wstring());
    static AttemptOutcome ServiceError(WlanCall call, DWORD error);
    static AttemptOutcome OtherMethod(const EapMethodId& method, const std::wstring& methodName);
    static AttemptOutcome Failed(FailureKind failure, const std::wstring& reasonText = std::wstring());
};

struct LogoutOutcome {
    enum class Kind {
        LoggedOut,        // the interface was disconnected
        NothingToLogOut,  // this tool connected no network
        NotConnected,     // the interface is connected to nothing, or has gone
        AdapterGone,      // the interface went away before the disconnect
        ServiceFailed,    // a service call failed: call and error
    };
    Kind kind = Kind::LoggedOut;
    WlanCall call = WlanCall::Disconnect;  // ServiceFailed
    DWORD error = ERROR_SUCCESS;           // ServiceFailed

    static LogoutOutcome Of(Kind kind);
    static LogoutOutcome ServiceError(WlanCall call, DWORD error);
};
