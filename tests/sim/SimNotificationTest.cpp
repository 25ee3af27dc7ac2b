// Notifications of the service (WlanRegisterNotification) and the current
// connection (WlanQueryInterface): on whose thread, in which order, and that
// unregistering and closing end them the way Windows does.
#include "SimTestSupport.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Seen {
    DWORD code;
    std::wstring profile;
    DWORD reason;
    DWORD thread;
};

// Records every ACM notification; optionally holds each callback a while.
struct Recorder {
    std::mutex mutex;
    std::vector<Seen> seen;
    DWORD holdMs = 0;
    std::atomic<int> running{0};
    std::atomic<int> finished{0};
    HANDLE closeFromCallback = nullptr;

    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context)
    {
        auto* self = static_cast<Recorder*>(context);
        ++self->running;
        const auto* c = static_cast<const WLAN_CONNECTION_NOTIFICATION_DATA*>(data->pData);
        {
            std::lock_guard<std::mutex> guard(self->mutex);
            self->seen.push_back({data->NotificationCode, c->strProfileName, c->wlanReasonCode, GetCurrentThreadId()});
        }
        if (self->closeFromCallback) {
            HANDLE h = self->closeFromCallback;
            self->closeFromCallback = nullptr;
            WlanCloseHandle(h, nullptr);  // never completes on Windows
        }
        if (self->holdMs) Sleep(self->holdMs);
        ++self->finished;
        --self->running;
    }

    std::vector<Seen> Copy()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return seen;
    }

    // Codes for one profile, in order.
    std::vector<DWORD> CodesFor(const std::wstring& profile)
    {
        std::vector<DWORD> codes;
        for (const Seen& s : Copy()) {
            if (s.profile == profile) codes.push_back(s.code);
        }
        return codes;
    }

    bool WaitFor(size_t count, DWORD timeoutMs)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < timeoutMs) {
            if (Copy().size() >= count) return true;
            Sleep(5);
        }
        return false;
    }
};

const DWORD kStart = wlan_notification_acm_connection_start;
const DWORD kComplete = wlan_notification_acm_connection_complete;
const DWORD kFail = wlan_notification_acm_connection_attempt_fail;
const DWORD kDisconnecting = wlan_notification_acm_disconnecting;
const DWORD kDisconnected = wlan_notification_acm_disconnected;

DWORD Register(HANDLE client, Recorder& r)
{
    return WlanRegisterNotification(client, WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &Recorder::Callback, &r, nullptr,
                                    nullptr);
}

}  // namespace

TEST_F(SimTest, RegisterNotificationChecksItsArguments)
{
    Open();
    Recorder r;
    EXPECT_EQ(87u, WlanRegisterNotification(nullptr, WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &Recorder::Callback, &r,
                                            nullptr, nullptr));
    EXPECT_EQ(87u,
              WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_ACM, FALSE, nullptr, &r, nullptr, nullptr))
        << "a source without a callback";
    int reserved = 0;
    EXPECT_EQ(87u, WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &Recorder::Callback, &r,
                                            &reserved, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE),
              WlanRegisterNotification(reinterpret_cast<HANDLE>(0x7777), WLAN_NOTIFICATION_SOURCE_ACM, FALSE,
                                       &Recorder::Callback, &r, nullptr, nullptr));
    DWORD previous = 99;
    EXPECT_EQ(0u, WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &Recorder::Callback, &r,
                                           nullptr, &previous));
    EXPECT_EQ(0u, previous);
    EXPECT_EQ(0u, WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_NONE, FALSE, nullptr, nullptr, nullptr,
                                           &previous));
    EXPECT_EQ(static_cast<DWORD>(WLAN_NOTIFICATION_SOURCE_ACM), previous);
}

// A table of attempts: the notifications each one gives, in order, all on a
// thread of the service.
TEST_F(SimTest, AnAttemptIsAnnouncedOnAServiceThreadInOrder)
{
    struct Case {
        const wchar_t* profile;
        bool enterprise;
        const wchar_t* secret;
        std::vector<DWORD> codes;
        DWORD reason;
    };
    const Case cases[] = {
        {L"eduroam", true, L"orvane-demo", {kStart, kComplete}, 0},
        {L"eduroam", true, L"wrong-password", {kStart, kFail, kComplete}, 0x50005},
        {L"Home", false, L"wrong-horse", {kStart, kFail, kComplete}, 0x48014},
        {L"Cafe", false, nullptr, {kStart, kComplete}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile, c.profile + wcslen(c.profile)));
        ASSERT_TRUE(WlanSimLoadScenarioText(kBaseScenario));
        m_client = nullptr;
        Open();
        if (c.enterprise) {
            ASSERT_EQ(0u, SetProfile(EnterpriseProfile(c.profile)));
            std::wstring creds = Credentials(c.profile, L"demo@orvane.edu", c.secret);
            ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, c.profile, 0, creds.c_str(), nullptr));
        } else if (c.secret) {
            ASSERT_EQ(0u, SetProfile(PersonalProfile(c.profile, c.secret)));
        } else {
            ASSERT_EQ(0u, SetProfile(OpenProfile(c.profile)));
        }
        Recorder r;
        ASSERT_EQ(0u, Register(m_client, r));
        ASSERT_EQ(0u, ConnectProfile(c.profile));
        ASSERT_TRUE(r.WaitFor(c.codes.size(), 3000)) << Journal();
        Sleep(100);
        EXPECT_EQ(r.CodesFor(c.profile), c.codes) << Journal();
        // "WLAN_CONNECTION_NOTIFICATION_DATA structure": the reason is
        // WLAN_REASON_CODE_SUCCESS in every connection notification but
        // connection_complete, which carries the outcome.
        for (const Seen& s : r.Copy()) {
            EXPECT_NE(s.thread, GetCurrentThreadId()) << "a callback ran on the caller's thread";
            EXPECT_EQ(s.reason, s.code == kComplete ? c.reason : 0u) << "notification " << s.code;
        }
        EXPECT_EQ(0u, WlanCloseHandle(m_client, nullptr));
        m_client = nullptr;
    }
}

TEST_F(SimTest, LeavingAnEarlierConnectionTakesItsTimeAndIsAnnounced)
{
    ASSERT_TRUE(WlanSimLoadScenarioText(
        "[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\ndescription = Test Adapter\n"
        "state = connected\ndisconnect_delay = 600\n"
        "[network]\nssid = Home-Net\nauth = open\ncipher = none\nconnected = yes\n"
        "[profile]\nname = Home-Net\nssid = Home-Net\nauthentication = open\nencryption = none\n"
        "[network]\nssid = Cafe\nauth = open\ncipher = none\ntimeline = associating:100\n"));
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    Recorder r;
    ASSERT_EQ(0u, Register(m_client, r));
    ASSERT_EQ(0u, ConnectProfile(L"Cafe"));

    // Still on the earlier network for a while: the current connection says so.
    DWORD size = 0;
    PVOID data = nullptr;
    ASSERT_EQ(0u, WlanQueryInterface(m_client, &kIfGuid, wlan_intf_opcode_current_connection, nullptr, &size, &data,
                                     nullptr));
    auto* a = static_cast<PWLAN_CONNECTION_ATTRIBUTES>(data);
    EXPECT_EQ(wlan_interface_state_connected, a->isState);
    EXPECT_STREQ(L"Home-Net", a->strProfileName);
    EXPECT_EQ(8u, a->wlanAssociationAttributes.dot11Ssid.uSSIDLength);
    WlanFreeMemory(data);

    ASSERT_TRUE(r.WaitFor(4, 3000)) << Journal();
    const std::vector<Seen> seen = r.Copy();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(kDisconnecting, seen[0].code);
    EXPECT_EQ(L"Home-Net", seen[0].profile);
    EXPECT_EQ(kDisconnected, seen[1].code);
    EXPECT_EQ(L"Home-Net", seen[1].profile);
    EXPECT_EQ(kStart, seen[2].code);
    EXPECT_EQ(L"Cafe", seen[2].profile);
    EXPECT_EQ(kComplete, seen[3].code);

    data = nullptr;
    ASSERT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 2000));
    ASSERT_EQ(0u, WlanQueryInterface(m_client, &kIfGuid, wlan_intf_opcode_current_connection, nullptr, &size, &data,
                                     nullptr));
    EXPECT_STREQ(L"Cafe", static_cast<PWLAN_CONNECTION_ATTRIBUTES>(data)->strProfileName);
    WlanFreeMemory(data);
    EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
    // The recorder goes with this scope: no callback may reach it afterwards.
    EXPECT_EQ(0u, WlanCloseHandle(m_client, nullptr));
    m_client = nullptr;
}

TEST_F(SimTest, CurrentConnectionNeedsAConnectedInterface)
{
    Open();
    DWORD size = 0;
    PVOID data = nullptr;
    EXPECT_EQ(
        static_cast<DWORD>(ERROR_INVALID_STATE),
        WlanQueryInterface(m_client, &kIfGuid, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(87u, WlanQueryInterface(m_client, &kIfGuid, wlan_intf_opcode_current_connection, nullptr, nullptr, &data,
                                      nullptr));
    GUID other = kIfGuid;
    other.Data1 ^= 1;
    EXPECT_EQ(
        static_cast<DWORD>(ERROR_NOT_FOUND),
        WlanQueryInterface(m_client, &other, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr));
    EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
}

// After a refused password the service moves on to a stored profile that
// connects automatically: the interface ends up connected, to another network.
TEST_F(SimTest, AFailedAttemptFallsBackToAnAutoConnectProfile)
{
    ASSERT_TRUE(WlanSimLoadScenarioText(
        (std::string(kBaseScenario) +
         "[profile]\nname = Cafe\nssid = Cafe\nauthentication = open\nencryption = none\nauto_connect = yes\n")
            .c_str()));
    Open();
    ASSERT_EQ(0u, SetProfile(PersonalProfile(L"Home", L"wrong-horse")));
    Recorder r;
    ASSERT_EQ(0u, Register(m_client, r));
    ASSERT_EQ(0u, ConnectProfile(L"Home"));
    ASSERT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 3000)) << Journal();
    ASSERT_TRUE(r.WaitFor(5, 2000));
    EXPECT_EQ(r.CodesFor(L"Home"), (std::vector<DWORD>{kStart, kFail, kComplete}));
    EXPECT_EQ(r.CodesFor(L"Cafe"), (std::vector<DWORD>{kStart, kComplete}));
    DWORD size = 0;
    PVOID data = nullptr;
    ASSERT_EQ(0u, WlanQueryInterface(m_client, &kIfGuid, wlan_intf_opcode_current_connection, nullptr, &size, &data,
                                     nullptr));
    EXPECT_STREQ(L"Cafe", static_cast<PWLAN_CONNECTION_ATTRIBUTES>(data)->strProfileName);
    WlanFreeMemory(data);
    // The recorder goes with this scope: no callback may reach it afterwards.
    EXPECT_EQ(0u, WlanCloseHandle(m_client, nullptr));
    m_client = nullptr;
}

TEST_F(SimTest, RadioOffEndsTheAttemptWithAReason)
{
    ASSERT_TRUE(WlanSimLoadScenarioText(
        "[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\ndescription = Test Adapter\n"
        "state = disconnected\n"
        "[network]\nssid = Cafe\nauth = open\ncipher = none\ntimeline = associating:2000\n"
        "radio_off_after = 300\n"));
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    Recorder r;
    ASSERT_EQ(0u, Register(m_client, r));
    ASSERT_EQ(0u, ConnectProfile(L"Cafe"));
    ASSERT_EQ(wlan_interface_state_not_ready, WaitForState(wlan_interface_state_not_ready, 2000));
    ASSERT_TRUE(r.WaitFor(3, 2000));
    EXPECT_EQ(r.CodesFor(L"Cafe"), (std::vector<DWORD>{kStart, kFail, kComplete}));
    EXPECT_EQ(0u, r.Copy()[1].reason) << "the attempt failure carries no reason";
    EXPECT_EQ(0x3800Bu, r.Copy()[2].reason) << "connection_complete carries the outcome";
    // The recorder goes with this scope: no callback may reach it afterwards.
    EXPECT_EQ(0u, WlanCloseHandle(m_client, nullptr));
    m_client = nullptr;
}

// "WlanCloseHandle function": a close during a callback waits for it; nothing
// is called back afterwards.
TEST_F(SimTest, CloseWaitsForACallbackInFlightAndEndsTheNotifications)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    HANDLE watcher = nullptr;
    DWORD negotiated = 0;
    ASSERT_EQ(0u, WlanOpenHandle(2, nullptr, &negotiated, &watcher));
    Recorder r;
    r.holdMs = 400;
    ASSERT_EQ(0u, Register(watcher, r));
    ASSERT_EQ(0u, ConnectProfile(L"Cafe"));
    const DWORD start = GetTickCount();
    while (r.running.load() == 0 && GetTickCount() - start < 2000) Sleep(1);
    ASSERT_EQ(1, r.running.load()) << "no callback started";
    EXPECT_EQ(0u, WlanCloseHandle(watcher, nullptr));
    EXPECT_EQ(0, r.running.load()) << "WlanCloseHandle returned while a callback ran";
    const int finished = r.finished.load();
    Sleep(400);  // the connection completes meanwhile
    EXPECT_EQ(finished, r.finished.load()) << "a callback after the close";
    EXPECT_EQ(0u, WlanSimCallbackViolationCount());
}

TEST_F(SimTest, UnregisteringEndsTheNotificationsToo)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    Recorder r;
    r.holdMs = 300;
    ASSERT_EQ(0u, Register(m_client, r));
    ASSERT_EQ(0u, ConnectProfile(L"Cafe"));
    const DWORD start = GetTickCount();
    while (r.running.load() == 0 && GetTickCount() - start < 2000) Sleep(1);
    EXPECT_EQ(0u, WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_NONE, FALSE, nullptr, nullptr, nullptr,
                                           nullptr));
    EXPECT_EQ(0, r.running.load());
    const int finished = r.finished.load();
    Sleep(400);
    EXPECT_EQ(finished, r.finished.load());
}

TEST_F(SimTest, ClosingFromInsideTheCallbackIsReported)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    HANDLE watcher = nullptr;
    DWORD negotiated = 0;
    ASSERT_EQ(0u, WlanOpenHandle(2, nullptr, &negotiated, &watcher));
    Recorder r;
    r.closeFromCallback = watcher;
    ASSERT_EQ(0u, Register(watcher, r));
    ASSERT_EQ(0u, ConnectProfile(L"Cafe"));
    ASSERT_TRUE(r.WaitFor(1, 2000));
    Sleep(300);
    EXPECT_EQ(1u, WlanSimCallbackViolationCount());
    EXPECT_NE(std::string::npos, Journal().find("error WlanCloseHandle")) << Journal();
    EXPECT_EQ(1u, r.Copy().size()) << "notifications went on after the close";
}

// "WLAN_NOTIFICATION_ACM enumeration": zero or more connection_attempt_fail
// between connection_start and connection_complete. Access points that refuse
// the association each give one; the outcome comes with connection_complete.
TEST_F(SimTest, AccessPointsThatRefuseGiveAttemptFailuresBeforeTheOutcome)
{
    struct Case {
        const char* name;
        const char* refusing;  // bss_count and refusing_aps
        const wchar_t* password;
        std::vector<DWORD> codes;
        DWORD reason;
        DWORD state;
    };
    const Case cases[] = {
        {"one refuses, the next one takes it",
         "bss_count = 2\nrefusing_aps = 1\n",
         L"orvane-demo",
         {kStart, kFail, kComplete},
         0,
         wlan_interface_state_connected},
        {"two refuse",
         "bss_count = 3\nrefusing_aps = 2\n",
         L"orvane-demo",
         {kStart, kFail, kFail, kComplete},
         0,
         wlan_interface_state_connected},
        {"one refuses, the next one rejects the password",
         "bss_count = 2\nrefusing_aps = 1\n",
         L"wrong",
         {kStart, kFail, kFail, kComplete},
         0x50005,
         wlan_interface_state_disconnected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WlanSimLoadScenarioText(
            (std::string("[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\ndescription = Test Adapter\n"
                         "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                         "accept_user = demo@orvane.edu\naccept_password = orvane-demo\n") +
             c.refusing + "[windows]\nself_connect = no\n")
                .c_str()))
            << c.refusing;
        m_client = nullptr;
        Open();
        ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
        std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", c.password);
        ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
        Recorder r;
        ASSERT_EQ(0u, Register(m_client, r));
        ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
        ASSERT_TRUE(r.WaitFor(c.codes.size(), 3000)) << Journal();
        Sleep(100);
        EXPECT_EQ(r.CodesFor(L"eduroam"), c.codes) << Journal();
        for (const Seen& s : r.Copy()) EXPECT_EQ(s.reason, s.code == kComplete ? c.reason : 0u);
        EXPECT_EQ(c.state, State());
        EXPECT_EQ(0u, WlanCloseHandle(m_client, nullptr));
        m_client = nullptr;
    }
}

// An access point must be left to take the connection: refusing_aps counts
// from the network's bss_count.
TEST(SimNotification, RefusingAccessPointsNeedOneThatIsNot)
{
    const std::string head = "[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\n[network]\nssid = x\n";
    EXPECT_FALSE(WlanSimLoadScenarioText((head + "refusing_aps = 1\n").c_str())) << "bss_count is 1 by default";
    wchar_t error[200] = {};
    WlanSimLastScenarioError(error, 200);
    EXPECT_EQ(0, wcsncmp(error, L"line 3: refusing_aps", 20)) << "the [network] line is named";
    EXPECT_FALSE(WlanSimLoadScenarioText((head + "refusing_aps = 2\nbss_count = 2\n").c_str()));
    EXPECT_TRUE(WlanSimLoadScenarioText((head + "bss_count = 2\nrefusing_aps = 1\n").c_str()));
    EXPECT_TRUE(WlanSimLoadScenarioText((head + "refusing_aps = 1\nbss_count = 2\n").c_str()))
        << "the order of the keys does not matter";
    WlanSimReset();
}

namespace {

struct ScanSeen {
    std::mutex mutex;
    std::vector<DWORD> codes;
    bool dataless = true;

    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context)
    {
        auto* self = static_cast<ScanSeen*>(context);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->codes.push_back(data->NotificationCode);
        if (data->pData != nullptr || data->dwDataSize != 0) self->dataless = false;
    }
};

}  // namespace

// "WlanScan function": it returns at once and a client registered for ACM
// learns of the end from wlan_notification_acm_scan_complete, which has no data.
TEST_F(SimTest, AScanEndsWithScanComplete)
{
    Open();
    ScanSeen seen;
    ASSERT_EQ(0u, WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &ScanSeen::Callback, &seen,
                                           nullptr, nullptr));
    ASSERT_EQ(0u, WlanScan(m_client, &kIfGuid, nullptr, nullptr, nullptr));
    const DWORD start = GetTickCount();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(seen.mutex);
            if (!seen.codes.empty() || GetTickCount() - start > 2000) break;
        }
        Sleep(5);
    }
    Sleep(100);
    // The recorder goes with this scope: no callback may reach it afterwards.
    EXPECT_EQ(0u, WlanCloseHandle(m_client, nullptr));
    m_client = nullptr;
    EXPECT_EQ(seen.codes, std::vector<DWORD>{wlan_notification_acm_scan_complete}) << Journal();
    EXPECT_TRUE(seen.dataless);
}

// bIgnoreDuplicate ("WlanRegisterNotification function"): a notification
// identical to the one before is not sent again; two access points refusing
// in a row give the same attempt failure twice.
TEST_F(SimTest, IgnoringDuplicatesDropsARepeatedAttemptFailureOnly)
{
    ASSERT_TRUE(WlanSimLoadScenarioText("[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\n"
                                        "[network]\nssid = Cafe\nauth = open\ncipher = none\nbss_count = 3\n"
                                        "refusing_aps = 2\ntimeline = associating:50\n"));
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    Recorder r;
    ASSERT_EQ(0u, WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_ACM, TRUE, &Recorder::Callback, &r,
                                           nullptr, nullptr));
    ASSERT_EQ(0u, ConnectProfile(L"Cafe"));
    ASSERT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 3000)) << Journal();
    Sleep(100);
    EXPECT_EQ(r.CodesFor(L"Cafe"), (std::vector<DWORD>{kStart, kFail, kComplete})) << Journal();
    // The recorder goes with this scope: no callback may reach it afterwards.
    EXPECT_EQ(0u, WlanCloseHandle(m_client, nullptr));
    m_client = nullptr;
}
