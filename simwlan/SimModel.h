// The simulated service's world: interfaces, networks in range, stored
// profiles, what each network accepts and how a connect attempt unfolds.
#pragma once

#include <windows.h>
#include <wlanapi.h>

#include <map>
#include <string>
#include <vector>

namespace wlansim {

struct TimelineStep {
    DWORD state = 0;  // WLAN_INTERFACE_STATE
    DWORD durationMs = 0;
    bool refused = false;  // an access point refuses the attempt at the step's end
};

enum class Outcome {
    Auto,
    Connected,
    Disconnected
};

// What Windows makes of the network's RADIUS server (ServerCheck.h).
enum class ServerVerdict {
    NotChecked,      // no server in the scenario
    Trusted,         // the chain and the profile's checks agree
    TrustedLearned,  // the server certificate's thumbprint is in the profile
    UntrustedRoot,   // refused without asking: a root problem
    NameMismatch,    // refused without asking: a name problem
    Prompt,          // Windows asks the user, who has not answered
    Accepted,        // Windows asked, the user trusts the server
    Declined         // Windows asked, the user does not
};

// What the user does when Windows asks whether to trust the server.
enum class TrustAnswer {
    None,
    Accept,
    Decline
};

// Trust Override Disable policy in the server certificate ("EAP - What's
// changed in Windows 11"): strict never lets Windows ask, tofu only on the
// first connection.
enum class TrustOverride {
    None,
    Strict,
    Tofu
};

// How an 802.1X authentication ends (scenario key onex_result). Auto: by the
// EAP credentials; the waiting ones never end on their own.
enum class Onex {
    None,  // no 802.1X in this attempt
    Auto,
    Success,
    CredentialsRejected,
    ServerCertUntrusted,
    ServerNameMismatch,
    ServerNoAnswer,
    WaitingForUserTrust,
    WaitingForUserCredentials,
    // Windows could not show its prompt, the user cancelled it, or it may
    // not be shown (ONEX_UI_FAILURE, ONEX_UI_CANCELLED, ONEX_UI_NOT_PERMITTED).
    // The credential prompt's cancel is UiCancelled too.
    UiFailure,
    UiCancelled,
    UiNotPermitted,
    // No credentials to use and no one to ask: a connection Windows began by
    // itself with a profile that has no EAP user data.
    NoCredentials,
    ServerTrustDeclined  // the user refused Windows' question about the server
};

// What the user does when Windows itself asks for credentials (scenario key
// credential_answer): types the ones the network accepts, cancels the
// prompt, or leaves it open.
enum class CredentialAnswer {
    None,
    Enter,
    Cancel
};

struct SimNetwork {
    std::string ssid;  // raw bytes, 0..32
    DWORD bssType = dot11_BSS_type_infrastructure;
    DWORD auth = DOT11_AUTH_ALGO_80211_OPEN;
    DWORD cipher = DOT11_CIPHER_ALGO_NONE;
    bool securityEnabled = false;
    bool connectable = true;
    DWORD notConnectableReason = 0;
    std::wstring profileName;  // has-profile row when not empty
    bool connected = false;
    DWORD signal = 70;
    DWORD bssCount = 1;
    // What the network accepts.
    std::wstring acceptPassphrase;
    std::wstring acceptUser;
    std::wstring acceptPassword;
    // Connect timeline.
    std::vector<TimelineStep> timeline;
    Outcome outcome = Outcome::Auto;
    DWORD dropAfterMs = 0;      // 0: never
    bool alive = true;          // IsNetworkAlive once connected
    DWORD radioOffAfterMs = 0;  // radio switched off this long after WlanConnect (0: never)
    DWORD failReason = 0;       // reason of a failed attempt (0: the service's own choice)
    DWORD refusingAps = 0;      // access points that refuse an attempt before one takes it (< bssCount)
    Onex onexResult = Onex::Auto;
    // The RADIUS server's certificate chain: its root's SHA-1 thumbprint (40
    // hex digits), the server's name and its own certificate's thumbprint.
    // All empty: the server is not described and its certificate is not
    // checked.
    std::wstring serverRoot;
    std::wstring serverName;
    // 802.1X restarts (OneXNotificationTypeAuthRestarted) before the result.
    DWORD onexRestarts = 0;
    // The size the result's eapError blob declares (0: the EAP error and its
    // strings, as the service writes them).
    DWORD onexEapErrorSize = 0;
    // How a connection Windows begins by itself unfolds (empty: as `timeline`).
    std::vector<TimelineStep> selfConnectTimeline;
    CredentialAnswer credentialAnswer = CredentialAnswer::None;
    std::wstring serverCert;
    TrustOverride trustOverride = TrustOverride::None;
    TrustAnswer trustAnswer = TrustAnswer::None;
};

struct StoredProfile {
    std::wstring name;
    std::wstring xml;  // as handed over; empty when preloaded
    std::string ssid;
    std::wstring authentication;
    std::wstring encryption;
    std::wstring connectionType = L"ESS";
    bool useOneX = false;
    bool hasKey = false;
    bool keyProtected = false;
    std::wstring key;  // never journalled
    bool hasEapUserData = false;
    std::wstring eapUsername;
    std::wstring eapPassword;  // never journalled
    std::wstring eapRoutingIdentity;
    bool eapHasLogonDomain = false;
    std::wstring eapLogonDomain;
    // WLAN_PROFILE_GROUP_POLICY / WLAN_PROFILE_USER, as WlanGetProfile reports.
    DWORD flags = 0;
    // The PEAP server checks of an 802.1X profile.
    std::wstring serverNames;
    std::vector<std::wstring> trustedRootCAs;
    bool acceptServerName = false;
    bool disableServerPrompt = false;
    // PeapExtensionsV2 > AllowPromptingWhenServerCANotFound.
    bool promptWhenCaNotFound = false;
    // Server certificate thumbprints Windows added after the user accepted
    // its prompt (also in trustedRootCAs and the stored XML).
    std::vector<std::wstring> learnedServerCerts;
    // Windows asked the user about this profile's server before.
    bool serverAsked = false;
    // PEAP identity privacy: the name sent in the clear in place of the user's.
    bool identityPrivacy = false;
    std::wstring anonymousUserName;
    // The EAP method of an 802.1X profile (EapMethod/Type) and, for PEAP,
    // the inner method; a profile given by fields is PEAP / MS-CHAP v2.
    DWORD eapType = 25;
    DWORD innerEapType = 26;
    bool autoConnect = false;  // the service falls back to it after a failed attempt
    // connectionMode auto (or none): Windows connects with it by itself.
    bool connectionModeAuto = false;
};

struct Connection {
    bool active = false;
    // WLAN_CONNECTION_MODE of the connection's notifications: profile for a
    // WlanConnect, auto for one Windows began by itself.
    DWORD mode = wlan_connection_mode_profile;
    bool started = false;  // set by WlanConnect; cleared by a state change
    int network = -1;      // index in SimInterface::networks, -1: none in range
    DWORD startTick = 0;
    std::vector<TimelineStep> steps;
    bool succeeds = false;
    DWORD failReason = 0;
    DWORD dropAfterMs = 0;
    bool alive = true;
    // What the connection is for (notifications, current connection).
    std::wstring profileName;
    std::string ssid;
    bool securityEnabled = false;
    bool oneX = false;
    // How its 802.1X authentication ends (None: no ONEX result to announce);
    // a wait for the user keeps the attempt authenticating after its steps.
    Onex onex = Onex::None;
    bool waitsForUser = false;
    // Windows asks for credentials and the user answers during the last
    // step; its 802.1X update of the prompt comes as that step begins.
    bool credentialPrompt = false;
    // What the profile's server checks made of the network's server
    // (ServerCheck.h); the credentials go out only to a server that passed.
    ServerVerdict serverVerdict = ServerVerdict::NotChecked;
    const wchar_t* serverWhy = L"";
    const wchar_t* serverNoPrompt = nullptr;
    // The first leadSteps steps leave the connection that was up before.
    size_t leadSteps = 0;
    std::wstring oldProfile;
    std::string oldSsid;
    DWORD oldMode = wlan_connection_mode_profile;
    DWORD radioOffMs = 0;  // 0: never
    // Notifications already sent for this timeline.
    size_t eventSteps = 0;  // steps whose start was announced
    bool endAnnounced = false;
    bool dropAnnounced = false;
    bool radioAnnounced = false;
    bool onexAnnounced = false;
    bool onexProgressAnnounced = false;  // the in-progress update as the exchange begins
    DWORD onexRestarts = 0;
    DWORD onexEapErrorSize = 0;
    bool promptAnnounced = false;
};

struct SimInterface {
    std::string label;
    GUID guid = {};
    std::wstring description;
    DWORD state = wlan_interface_state_disconnected;  // state when no timeline runs
    DWORD vanishAfterEnum = 0;                        // 0: never
    DWORD disconnectDelayMs = 0;                      // an earlier connection stays up this long after WlanConnect
    DWORD enumCount = 0;
    bool vanished = false;
    // Absent (not listed, its GUID unknown) until arrivalTick, when it
    // arrives: every handle registered for ACM notifications then gets
    // wlan_notification_acm_interface_arrival. Scenario key arrive_after:
    // that many ms after the scenario is loaded.
    DWORD arriveAfterMs = 0;
    bool arrivalPending = false;
    DWORD arrivalTick = 0;
    std::vector<SimNetwork> networks;
    std::vector<StoredProfile> profiles;
    // A Wi-Fi group policy that lets only administrators add all-user
    // profiles: WlanSetProfile without WLAN_PROFILE_USER is refused.
    bool denyAllUserProfiles = false;
    Connection connection;
    DWORD lastReportedState = wlan_interface_state_disconnected;
};

struct Fault {
    std::wstring call;
    DWORD error = 0;
    DWORD nth = 0;       // 0: always
    DWORD listMode = 0;  // WLANSIM_LIST_EMPTY / _HUGE, 0: error
    DWORD listCount = 0;
};

// Location consent of Windows 11 24H2 and later (Settings > Privacy &
// security > Location, "Let desktop apps access your location"). Without it
// the calls that reveal BSSIDs are refused with ERROR_ACCESS_DENIED.
struct LocationSetting {
    bool allowed = true;
    // Read at every gated call while it exists: its first word, "allowed" or
    // "denied", wins over `allowed`, so another process can change the
    // setting while the tool runs, as a user does in Settings.
    std::wstring file;
};

// The Windows the service stands in for ([windows]): its version, the roots
// its Trusted Root stores hold for the user and the machine (SHA-1
// thumbprints), whether Credential Guard runs, and what it does on its own.
struct WindowsSetting {
    int version = 11;
    std::vector<std::wstring> userRoots;
    std::vector<std::wstring> machineRoots;
    // Credential Guard running: saved credentials are never used for
    // MS-CHAP v2, Windows asks the user for them at every connection.
    bool credentialGuard = false;
    // An auto profile of a network in range, stored while the interface is
    // not connected, makes Windows connect with it by itself.
    bool selfConnect = true;
};

// An adapter other than the wireless ones ([adapter]): wired or a VPN
// connection, up or not. IsNetworkAlive counts it.
struct OtherAdapter {
    enum class Kind {
        Wired,  // a LAN card (NETWORK_ALIVE_LAN)
        Vpn     // a RAS connection (NETWORK_ALIVE_WAN)
    };
    Kind kind = Kind::Wired;
    bool up = true;
};

struct Scenario {
    std::vector<SimInterface> interfaces;
    std::vector<Fault> faults;
    LocationSetting location;
    WindowsSetting windows;
    std::vector<OtherAdapter> adapters;
};

}  // namespace wlansim
