// What Windows does by itself: it connects with an auto profile as soon as it
// is stored, a WlanConnect cancels that connection, the 802.1X layer reports
// several updates per attempt, and IsNetworkAlive counts every adapter.
#include "SimTestSupport.h"

#include "win/Dot1xNames.h"

#include <sensapi.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One notification as a client sees it: ACM with its connection data, ONEX
// with its status and reason (or a restart's reason).
struct Note {
    DWORD source = 0;
    DWORD code = 0;
    DWORD mode = 0;    // ACM: WLAN_CONNECTION_MODE
    DWORD reason = 0;  // ACM: wlanReasonCode; ONEX: ONEX_STATUS dwReason or the restart reason
    DWORD status = 0;  // ONEX result: ONEX_AUTH_STATUS
    std::wstring profile;

    bool operator==(const Note& o) const
    {
        return source == o.source && code == o.code && mode == o.mode && reason == o.reason && status == o.status &&
               profile == o.profile;
    }
};

std::ostream& operator<<(std::ostream& os, const Note& n)
{
    return os << "{source=" << n.source << " code=" << n.code << " mode=" << n.mode << " reason=0x" << std::hex
              << n.reason << std::dec << " status=" << n.status << "}";
}

struct Recorder {
    std::mutex mutex;
    std::vector<Note> notes;

    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context)
    {
        auto* self = static_cast<Recorder*>(context);
        Note n;
        n.source = data->NotificationSource;
        n.code = data->NotificationCode;
        if (n.source == WLAN_NOTIFICATION_SOURCE_ACM && data->dwDataSize >= sizeof(WLAN_CONNECTION_NOTIFICATION_DATA)) {
            const auto* c = static_cast<const WLAN_CONNECTION_NOTIFICATION_DATA*>(data->pData);
            n.mode = c->wlanConnectionMode;
            n.reason = c->wlanReasonCode;
            n.profile = c->strProfileName;
        } else if (n.source == WLAN_NOTIFICATION_SOURCE_ONEX && n.code == OneXNotificationTypeAuthRestarted) {
            if (data->dwDataSize >= sizeof(DWORD)) memcpy(&n.reason, data->pData, sizeof(DWORD));
        } else if (n.source == WLAN_NOTIFICATION_SOURCE_ONEX && data->dwDataSize >= sizeof(ONEX_RESULT_UPDATE_DATA)) {
            ONEX_RESULT_UPDATE_DATA r;
            memcpy(&r, data->pData, sizeof r);
            n.status = r.oneXStatus.authStatus;
            n.reason = r.oneXStatus.dwReason;
        } else if (n.source == WLAN_NOTIFICATION_SOURCE_ACM) {
            return;  // scan_complete and the like
        }
        std::lock_guard<std::mutex> guard(self->mutex);
        self->notes.push_back(n);
    }

    std::vector<Note> Copy()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return notes;
    }

    // Waits for `count` notes, then a while longer for any that should not come.
    std::vector<Note> After(size_t count, DWORD settleMs = 300)
    {
        const DWORD start = GetTickCount();
        while (Copy().size() < count && GetTickCount() - start < 3000) Sleep(5);
        Sleep(settleMs);
        return Copy();
    }
};

const DWORD kAcm = WLAN_NOTIFICATION_SOURCE_ACM;
const DWORD kOnexSource = WLAN_NOTIFICATION_SOURCE_ONEX;
const DWORD kAuto = wlan_connection_mode_auto;
const DWORD kByProfile = wlan_connection_mode_profile;

Note Acm(DWORD code, DWORD mode, const wchar_t* profile, DWORD reason = 0)
{
    Note n;
    n.source = kAcm;
    n.code = code;
    n.mode = mode;
    n.reason = reason;
    n.profile = profile;
    return n;
}

Note Start(DWORD mode, const wchar_t* profile)
{
    return Acm(wlan_notification_acm_connection_start, mode, profile);
}
Note Complete(DWORD mode, const wchar_t* profile, DWORD reason = 0)
{
    return Acm(wlan_notification_acm_connection_complete, mode, profile, reason);
}
Note AttemptFail(DWORD mode, const wchar_t* profile)
{
    return Acm(wlan_notification_acm_connection_attempt_fail, mode, profile);
}

Note Onex(DWORD status, DWORD reason)
{
    Note n;
    n.source = kOnexSource;
    n.code = OneXNotificationTypeResultUpdate;
    n.status = status;
    n.reason = reason;
    return n;
}
const Note kInProgress = Onex(OneXAuthInProgress, 0);

Note Restarted()
{
    Note n;
    n.source = kOnexSource;
    n.code = OneXNotificationTypeAuthRestarted;
    n.reason = OneXRestartReasonPeerInitiated;
    return n;
}

const DWORD kUserCancelled = 0x38001;  // WLAN_REASON_CODE_USER_CANCELLED

std::string Adapter(const char* state = "disconnected")
{
    return std::string("[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\ndescription = Test Adapter\n"
                       "state = ") +
           state + "\n";
}

const char kEduroam[] = "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                        "accept_user = demo@orvane.edu\naccept_password = orvane-demo\n"
                        "timeline = associating:50, authenticating:50\n";
const char kHome[] = "[network]\nssid = Home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
                     "accept_passphrase = correct-horse\ntimeline = associating:50\n";

class SelfConnectTest : public SimTest {
protected:
    // Loads the scenario, opens a handle and registers `r` for ACM and 802.1X.
    void Begin(const std::string& scenario, Recorder& r)
    {
        ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str())) << scenario;
        m_client = nullptr;
        Open();
        ASSERT_EQ(0u, WlanRegisterNotification(m_client, kAcm | kOnexSource, FALSE, &Recorder::Callback, &r, nullptr,
                                               nullptr));
    }

    void Finish()
    {
        EXPECT_EQ(0u, WlanCloseHandle(m_client, nullptr));
        m_client = nullptr;
    }
};

}  // namespace

// Storing a profile is enough for Windows to connect with it, but only an
// auto profile of a network in range, on an interface that is not
// connected, and only when the scenario lets Windows do so.
TEST_F(SelfConnectTest, StoringAnAutoProfileOfANetworkInRangeConnectsByItself)
{
    const DWORD noCredentials = ONEX_UNABLE_TO_IDENTIFY_USER;
    struct Case {
        const char* what;
        std::string scenario;
        std::wstring profile;
        std::vector<Note> expected;
        DWORD endState;
    };
    const Case cases[] = {
        {"802.1X without EAP user data fails: nobody to ask",
         Adapter() + kEduroam,
         EnterpriseProfile(L"eduroam"),
         {Start(kAuto, L"eduroam"), kInProgress, Onex(OneXAuthFailure, noCredentials), AttemptFail(kAuto, L"eduroam"),
          Complete(kAuto, L"eduroam", noCredentials)},
         wlan_interface_state_disconnected},
        // Credential Guard has Windows ask for the PEAP-MSCHAPv2 credentials
        // at every connection, its own too: the user's answer decides.
        {"802.1X under Credential Guard: Windows asks and waits",
         Adapter() + kEduroam + "[windows]\ncredential_guard = yes\n",
         EnterpriseProfile(L"eduroam"),
         {Start(kAuto, L"eduroam"), kInProgress, Onex(OneXAuthInProgress, noCredentials)},
         wlan_interface_state_authenticating},
        {"802.1X under Credential Guard: the prompt cancelled",
         Adapter() + kEduroam + "credential_answer = cancel\n[windows]\ncredential_guard = yes\n",
         EnterpriseProfile(L"eduroam"),
         {Start(kAuto, L"eduroam"), kInProgress, Onex(OneXAuthInProgress, noCredentials),
          Onex(OneXAuthFailure, ONEX_UI_CANCELLED), AttemptFail(kAuto, L"eduroam"),
          Complete(kAuto, L"eduroam", ONEX_UI_CANCELLED)},
         wlan_interface_state_disconnected},
        // The prompt is the first authenticating step: the exchange's opening
        // update still comes before it.
        {"802.1X under Credential Guard: typed in",
         Adapter() + "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                     "accept_user = demo@orvane.edu\naccept_password = orvane-demo\ntimeline = associating:50\n"
                     "credential_answer = enter\n[windows]\ncredential_guard = yes\n",
         EnterpriseProfile(L"eduroam"),
         {Start(kAuto, L"eduroam"), kInProgress, Onex(OneXAuthInProgress, noCredentials), Onex(OneXAuthSuccess, 0),
          Complete(kAuto, L"eduroam")},
         wlan_interface_state_connected},
        {"personal network, right key: connected",
         Adapter() + kHome,
         PersonalProfile(L"Home", L"correct-horse"),
         {Start(kAuto, L"Home"), Complete(kAuto, L"Home")},
         wlan_interface_state_connected},
        {"own timeline",
         Adapter() + kHome + "self_connect_timeline = discovering:20, associating:20\n",
         PersonalProfile(L"Home", L"correct-horse"),
         {Start(kAuto, L"Home"), Complete(kAuto, L"Home")},
         wlan_interface_state_connected},
        {"manual profile",
         Adapter() + "[network]\nssid = Cafe\nauth = open\ncipher = none\n",
         OpenProfile(L"Cafe"),
         {},
         wlan_interface_state_disconnected},
        {"network not in range",
         Adapter() + kHome,
         PersonalProfile(L"Elsewhere", L"correct-horse"),
         {},
         wlan_interface_state_disconnected},
        {"interface connected",
         Adapter("connected") + kHome,
         PersonalProfile(L"Home", L"correct-horse"),
         {},
         wlan_interface_state_connected},
        {"self_connect = no",
         Adapter() + kHome + "[windows]\nself_connect = no\n",
         PersonalProfile(L"Home", L"correct-horse"),
         {},
         wlan_interface_state_disconnected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        Begin(c.scenario, r);
        ASSERT_EQ(0u, SetProfile(c.profile));
        EXPECT_EQ(c.expected, r.After(c.expected.size())) << Journal();
        EXPECT_EQ(c.endState, State());
        EXPECT_EQ(!c.expected.empty(), Journal().find("\nself_connect {") != std::string::npos) << Journal();
        if (c.endState == wlan_interface_state_connected && !c.expected.empty()) {
            // The current connection says who began it, as the notifications do.
            DWORD size = 0;
            PVOID data = nullptr;
            ASSERT_EQ(0u, WlanQueryInterface(m_client, &kIfGuid, wlan_intf_opcode_current_connection, nullptr, &size,
                                             &data, nullptr));
            EXPECT_EQ(wlan_connection_mode_auto, static_cast<PWLAN_CONNECTION_ATTRIBUTES>(data)->wlanConnectionMode);
            WlanFreeMemory(data);
        }
        Finish();
    }
}

// The tool's WlanConnect while Windows' own attempt runs cancels it (its
// end carries WLAN_REASON_CODE_USER_CANCELLED) and starts the tool's; one
// that came up is left first, as any connection that is up.
TEST_F(SelfConnectTest, AConnectRequestEndsWindowsOwnConnection)
{
    struct Case {
        const char* what;
        std::string network;
        std::wstring profile;
        const wchar_t* name;
        DWORD waitMs;  // after the profile is stored
        std::vector<Note> expected;
    };
    const Case cases[] = {
        {"cancelled while it runs",
         kHome,
         PersonalProfile(L"Home", L"correct-horse"),
         L"Home",
         10,
         {Start(kAuto, L"Home"), AttemptFail(kAuto, L"Home"), Complete(kAuto, L"Home", kUserCancelled),
          Start(kByProfile, L"Home"), Complete(kByProfile, L"Home")}},
        {"left once it is up",
         kHome,
         PersonalProfile(L"Home", L"correct-horse"),
         L"Home",
         300,
         {Start(kAuto, L"Home"), Complete(kAuto, L"Home"), Acm(wlan_notification_acm_disconnecting, kAuto, L"Home"),
          Acm(wlan_notification_acm_disconnected, kAuto, L"Home"), Start(kByProfile, L"Home"),
          Complete(kByProfile, L"Home")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        Begin(Adapter() + c.network, r);
        ASSERT_EQ(0u, SetProfile(c.profile));
        Sleep(c.waitMs);
        ASSERT_EQ(0u, ConnectProfile(c.name));
        EXPECT_EQ(c.expected, r.After(c.expected.size())) << Journal();
        EXPECT_EQ(static_cast<DWORD>(wlan_interface_state_connected), State());
        Finish();
    }
}

// With the credentials set in time, the tool's own 802.1X attempt after the
// cancelled one authenticates: each attempt reports its exchange in progress
// first, each restart with another in-progress update, then its result.
TEST_F(SelfConnectTest, An8021xAttemptReportsProgressRestartsAndThenItsResult)
{
    struct Case {
        const char* extra;
        const wchar_t* password;
        std::vector<Note> onex;  // of the tool's attempt
        DWORD acmReason;
    };
    const Case cases[] = {
        {"", L"orvane-demo", {kInProgress, Onex(OneXAuthSuccess, 0)}, 0},
        {"onex_restarts = 2\n",
         L"orvane-demo",
         {kInProgress, Restarted(), kInProgress, Restarted(), kInProgress, Onex(OneXAuthSuccess, 0)},
         0},
        {"onex_restarts = 1\n",
         L"wrong",
         {kInProgress, Restarted(), kInProgress, Onex(OneXAuthFailure, ONEX_EAP_FAILURE_RECEIVED)},
         0x50005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        Recorder r;
        Begin(Adapter() + kEduroam + c.extra + "[windows]\nself_connect = no\n", r);
        ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
        const std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", c.password);
        ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
        ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
        std::vector<Note> expected = {Start(kByProfile, L"eduroam")};
        expected.insert(expected.end(), c.onex.begin(), c.onex.end());
        if (c.acmReason) expected.push_back(AttemptFail(kByProfile, L"eduroam"));
        expected.push_back(Complete(kByProfile, L"eduroam", c.acmReason));
        EXPECT_EQ(expected, r.After(expected.size())) << Journal();
        Finish();
    }
}

// IsNetworkAlive: TRUE while any adapter is up, with NETWORK_ALIVE_LAN for a
// LAN card (a wireless connection, a wired adapter) and NETWORK_ALIVE_WAN for
// a RAS connection (a VPN); FALSE with last error 0 when none is.
TEST(SimNetworkAlive, AnyAdapterThatIsUpCounts)
{
    struct Case {
        const char* what;
        std::string scenario;
        BOOL alive;
        DWORD flags;
    };
    const std::string wifiUp = Adapter("connected");
    const std::string wifiDown = Adapter();
    const Case cases[] = {
        {"nothing up", wifiDown, FALSE, 0},
        {"Wi-Fi connected", wifiUp, TRUE, NETWORK_ALIVE_LAN},
        {"wired up", wifiDown + "[adapter]\nkind = wired\n", TRUE, NETWORK_ALIVE_LAN},
        {"wired down", wifiDown + "[adapter]\nkind = wired\nup = no\n", FALSE, 0},
        {"VPN up", wifiDown + "[adapter]\nkind = vpn\n", TRUE, NETWORK_ALIVE_WAN},
        {"Wi-Fi and VPN", wifiUp + "[adapter]\nkind = vpn\nup = yes\n", TRUE, NETWORK_ALIVE_LAN | NETWORK_ALIVE_WAN},
        {"no Wi-Fi interface, wired up", "[adapter]\nkind = wired\n", TRUE, NETWORK_ALIVE_LAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WlanSimLoadScenarioText(c.scenario.c_str())) << c.scenario;
        DWORD flags = 0xFFFF;
        SetLastError(1234);
        EXPECT_EQ(c.alive, IsNetworkAlive(&flags));
        EXPECT_EQ(0u, GetLastError());
        EXPECT_EQ(c.flags, flags);
    }
    WlanSimReset();
}

TEST(SimScenario, WindowsAndAdapterSectionsTakeOnlyTheirValues)
{
    const std::string base = Adapter();
    for (const char* good : {"[windows]\nself_connect = yes\n", "[windows]\nself_connect = 0\n",
                             "[adapter]\nkind = vpn\nup = no\n[adapter]\nkind = wired\n"}) {
        EXPECT_TRUE(WlanSimLoadScenarioText((base + good).c_str())) << good;
    }
    for (const char* bad :
         {"[windows]\nself_connect = sometimes\n", "[windows]\nversion_of_self = 1\n", "[windows]\n[windows]\n",
          "[adapter]\nkind = modem\n", "[adapter]\nup = perhaps\n", "[network]\nssid = x\nself_connect_timeline = \n",
          "[network]\nssid = x\nonex_restarts = 11\n", "[network]\nssid = x\nonex_eap_error_size = 0\n"}) {
        EXPECT_FALSE(WlanSimLoadScenarioText((base + bad).c_str())) << bad;
    }
    WlanSimReset();
}
