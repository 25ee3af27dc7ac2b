// Login attempts against the simulated wireless service: the worker from the
// interface check to the watch, its reports and log lines, and how an attempt
// is ended (stop, a second Connect, a failed thread start). Runs in code page
// 1252 and again in 936 (see CMakeLists.txt).

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "login/ChecksForLogin.h"
#include "tests/wlan/wlan_sim_fixture.h"
#include "wlan/LoginCheck.h"

using namespace wlantest;

namespace {

const GUID kGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const wchar_t kAdapter[] = L"Sim Wireless Adapter";

std::string Scenario(const std::string& networks, const std::string& state = "disconnected",
                     const std::string& extra = "")
{
    return "[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
           "description = Sim Wireless Adapter\nstate = " +
           state + "\n" + extra + networks;
}

const char kOpen[] = "[network]\nssid = cafe\nauth = open\ncipher = none\nsecurity = no\n";
const char kPersonal[] =
    "[network]\nssid = home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\naccept_passphrase = correct horse\n";
const char kEnterprise[] = "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                           "accept_user = alice@example.org\naccept_password = s3cret!\n";

class ConnectTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        Manager().m_timing = FastTiming(20, 150);  // 3 s: well past every timeline used here
    }

    void LoadAndList(const std::string& scenario)
    {
        Load(scenario.c_str());
        std::vector<NetworkEntry> rows;
        ASSERT_TRUE(Manager().GetSSIDList(kAdapter, rows));
    }

    // A new recording listener for the next case of a table.
    void Fresh()
    {
        m_extra.push_back(std::make_unique<RecordingListener>());
        Manager().m_pListener = m_extra.back().get();
    }
    std::vector<Report> Got() { return m_extra.empty() ? m_listener.Reports() : m_extra.back()->Reports(); }
    std::vector<std::unique_ptr<RecordingListener>> m_extra;

    // Waits until `count` reports arrived (or 10 s passed).
    std::vector<Report> WaitForReports(size_t count)
    {
        for (int i = 0; i < 1000 && Got().size() < count; ++i) Pump(10);
        return Got();
    }

    bool ConsoleHas(const std::wstring& line)
    {
        for (const std::wstring& l : ConsoleLines())
            if (l == line) return true;
        return false;
    }

    WlanSimProfileInfo Profile(const wchar_t* name)
    {
        WlanSimProfileInfo info = {};
        EXPECT_TRUE(WlanSimGetProfileInfo(&kGuid, name, &info)) << "no profile stored";
        return info;
    }
};

TEST_F(ConnectTest, EachKindOfNetworkEndsConnected)
{
    struct Case {
        const char* network;
        const wchar_t* ssid;
        const wchar_t* account;
        const wchar_t* password;
        const wchar_t* authentication;
    };
    const Case cases[] = {
        {kOpen, L"cafe", L"anyone", L"ignored", L"open"},
        {kPersonal, L"home", L"anyone", L"correct horse", L"WPA2PSK"},
        {kEnterprise, L"eduroam", L"alice@example.org", L"s3cret!", L"WPA2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        LoadAndList(Scenario(c.network));
        ASSERT_TRUE(Manager().Connect(c.account, kAdapter, c.ssid, c.password));
        const std::vector<Report> expected = {ConnectedReport()};
        EXPECT_EQ(expected, WaitForReports(1));
        Manager().StopConnection();
        EXPECT_EQ(expected, Got());
        const WlanSimProfileInfo info = Profile(c.ssid);
        EXPECT_EQ(std::wstring(c.authentication), info.authentication);
        if (std::wstring(c.authentication) == L"WPA2PSK") {
            EXPECT_TRUE(info.keyMatches);
        }
        if (std::wstring(c.authentication) == L"WPA2") {
            EXPECT_TRUE(info.eapPasswordMatches);
        }
        EXPECT_EQ(0u, WlanSimOpenHandleCount());
        Fresh();
    }
}

// The service announces the refusal (connection_attempt_fail with its
// reason): one failure report at once, code 17, and the reason in the log.
TEST_F(ConnectTest, WrongCredentialsAreReportedAsRefused)
{
    struct Case {
        const char* network;
        const wchar_t* ssid;
        const wchar_t* account;
        const wchar_t* password;
        DWORD reason;
    };
    const Case cases[] = {
        {kPersonal, L"home", L"anyone", L"wrong horse", 0x48014},
        {kEnterprise, L"eduroam", L"alice@example.org", L"wrong", 0x50005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        LoadAndList(Scenario(c.network));
        ASSERT_TRUE(Manager().Connect(c.account, kAdapter, c.ssid, c.password));
        const std::vector<Report> expected = {AuthFailedReport(FailureKind::CredentialsRefused)};
        EXPECT_EQ(expected, WaitForReports(1));
        Pump(100);
        Manager().StopConnection();
        EXPECT_EQ(expected, Got()) << "a report after the refusal";
        EXPECT_TRUE(ConsoleHas(L"WaitForConnected 连接失败原因码:" + std::to_wstring(c.reason)));
        EXPECT_FALSE(ConsoleHas(L"wifi连接超时..."));
        EXPECT_EQ(0u, WlanSimOpenHandleCount());
        Fresh();
    }
}

TEST_F(ConnectTest, AConnectionThatNeverComesUpTimesOut)
{
    ConnectTiming timing = Manager().m_timing;
    timing.polls = 5;
    Manager().m_timing = timing;
    LoadAndList(Scenario("[network]\nssid = slow\nauth = open\nsecurity = no\ntimeline = associating:60000\n"));
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"slow", L"p"));
    const std::vector<Report> expected = {OutcomeReport(AttemptOutcome::Kind::TimedOut)};
    EXPECT_EQ(expected, WaitForReports(1));
    Manager().StopConnection();
    EXPECT_TRUE(ConsoleHas(L"wifi连接超时..."));
    EXPECT_NE(std::wstring::npos, FinishAndReadLog().find(L"connected time out\n"));
}

TEST_F(ConnectTest, ARefusedRequestIsReportedWithItsErrorAndNotWatched)
{
    for (DWORD error : {87u, 5023u}) {
        SCOPED_TRACE(error);
        LoadAndList(Scenario(kOpen));
        WlanSimSetFault(L"WlanConnect", error, 0);
        ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"cafe", L"p"));
        const std::vector<Report> expected = {ServiceFailedReport(WlanCall::Connect, error)};
        EXPECT_EQ(expected, WaitForReports(1));
        Manager().StopConnection();
        EXPECT_EQ(expected, Got());
        const std::vector<std::wstring> lines = ConsoleLines();
        // The capture holds every case so far: look at this case's lines.
        size_t at = lines.size();
        while (at > 0 && lines[at - 1].rfind(L"SSIDConnection 连接网络失败:", 0) != 0) --at;
        ASSERT_GT(at, 0u);
        --at;
        ASSERT_LT(at + 1, lines.size());
        EXPECT_EQ(L"SSIDConnection 连接网络失败码:" + std::to_wstring(error), lines[at + 1]);
        EXPECT_FALSE(ConsoleHas(L"检查wifi连接状态..."));
        Fresh();
    }
    const std::wstring log = FinishAndReadLog();
    EXPECT_NE(std::wstring::npos, log.find(L"连接网络失败-\n"));
}

TEST_F(ConnectTest, AnAdapterThatIsNotReadyGivesOneReportAndNoProfile)
{
    LoadAndList(Scenario(kOpen));
    ASSERT_TRUE(WlanSimSetInterfaceState(&kGuid, 0));
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"cafe", L"p"));
    WaitForReports(1);
    Manager().StopConnection();
    const std::vector<Report> expected = {OutcomeReport(AttemptOutcome::Kind::AdapterNotReady)};
    EXPECT_EQ(expected, Got());
    WlanSimProfileInfo info = {};
    EXPECT_FALSE(WlanSimGetProfileInfo(&kGuid, L"cafe", &info));
    EXPECT_TRUE(ConsoleHas(L"SSIDConnection 网卡被禁用"));
}

TEST_F(ConnectTest, AnUnknownAdapterIsAnUnreadableState)
{
    LoadAndList(Scenario(kOpen));
    ASSERT_TRUE(Manager().Connect(L"a", L"Some Other Adapter", L"cafe", L"p"));
    WaitForReports(1);
    Manager().StopConnection();
    const std::vector<Report> expected = {OutcomeReport(AttemptOutcome::Kind::AdapterStateUnknown)};
    EXPECT_EQ(expected, Got());
    EXPECT_TRUE(ConsoleHas(L"SSIDConnection 检测网卡状态错误-1"));
    EXPECT_NE(std::wstring::npos, FinishAndReadLog().find(L"检测网卡状态错误\n"));
}

TEST_F(ConnectTest, AnAdapterGoneAfterTheStateCheckIsReportedAsNoAdapter)
{
    // One enumeration for the list, one for the state check; the GUID
    // lookup finds nothing.
    LoadAndList(Scenario(kOpen, "disconnected", "vanish_after_enum = 2\n"));
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"cafe", L"p"));
    WaitForReports(1);
    Manager().StopConnection();
    const std::vector<Report> expected = {OutcomeReport(AttemptOutcome::Kind::AdapterGone)};
    EXPECT_EQ(expected, Got());
    EXPECT_TRUE(ConsoleHas(L"ssid connection get guid from string faild"));
    EXPECT_NE(std::wstring::npos,
              FinishAndReadLog().find(std::wstring(kAdapter) + L"ssid connection get guid from string faild\n"));
}

TEST_F(ConnectTest, ThePassPhraseNeverAppearsInTheLogs)
{
    LoadAndList(Scenario(kPersonal));
    ASSERT_TRUE(Manager().Connect(L"anyone", kAdapter, L"home", L"correct horse"));
    WaitForReports(1);
    Manager().StopConnection();
    EXPECT_TRUE(ConsoleHas(L"密码：*************"));
    for (const std::wstring& line : ConsoleLines()) EXPECT_EQ(std::wstring::npos, line.find(L"correct horse"));
    EXPECT_EQ(std::string::npos, Journal().find("correct horse"));
    const std::wstring log = FinishAndReadLog();
    EXPECT_NE(std::wstring::npos, log.find(L"<keyMaterial>*************</keyMaterial>"));
    EXPECT_EQ(std::wstring::npos, log.find(L"correct horse"));
}

TEST_F(ConnectTest, MarkupCharactersInNameAccountAndPasswordArriveUnchanged)
{
    LoadAndList(Scenario("[network]\nssid = a&b<c>'\"\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                         "accept_user = o'brien&<co>\naccept_password = p<&>\"'w\n"));
    const std::wstring ssid = L"a&b<c>'\"";
    ASSERT_TRUE(Manager().Connect(L"o'brien&<co>", kAdapter, ssid.c_str(), L"p<&>\"'w"));
    const std::vector<Report> expected = {ConnectedReport()};
    EXPECT_EQ(expected, WaitForReports(1));
    Manager().StopConnection();
    const WlanSimProfileInfo info = Profile(ssid.c_str());
    EXPECT_EQ(std::wstring(L"o'brien&<co>"), info.eapUsername);
    EXPECT_EQ(ssid, std::wstring(info.eapRoutingIdentity));
    EXPECT_TRUE(info.eapPasswordMatches);
    // A masked failure text would show the password too: make sure the
    // credentials never reached the console.
    for (const std::wstring& line : ConsoleLines()) EXPECT_EQ(std::wstring::npos, line.find(L"p<&>"));
}

TEST_F(ConnectTest, NonAsciiNetworkNamesConnectByTheirOwnBytes)
{
    // "校园网" sent as UTF-8: its ANSI reading differs in every code page.
    LoadAndList(Scenario("[network]\nssid_hex = E6A0A1E59BADE7BD91\nauth = open\nsecurity = no\n"));
    ASSERT_EQ(1u, Manager().m_networks.size());
    ASSERT_EQ(L"校园网", Manager().m_networks[0].ssid);
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"校园网", L"p"));
    const std::vector<Report> expected = {ConnectedReport()};
    EXPECT_EQ(expected, WaitForReports(1)) << "code page " << GetACP();
    Manager().StopConnection();
    // Stored under the name the user saw, in every code page.
    const WlanSimProfileInfo info = Profile(L"校园网");
    ASSERT_EQ(9u, info.ssidLength);
    EXPECT_EQ(0, memcmp("\xE6\xA0\xA1\xE5\x9B\xAD\xE7\xBD\x91", info.ssid, 9));
}

TEST_F(ConnectTest, AsciiNetworksGetNoHexInTheirProfile)
{
    LoadAndList(Scenario(kOpen));
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"cafe", L"p"));
    WaitForReports(1);
    Manager().StopConnection();
    wchar_t xml[4096] = {};
    WlanSimGetProfileXml(&kGuid, L"cafe", xml, 4096);
    EXPECT_NE(nullptr, wcsstr(xml, L"<SSID><name>cafe</name></SSID>"));
}

TEST_F(ConnectTest, ANameTooLongForAnSsidIsReportedNotCut)
{
    // Rows made by hand: no raw bytes, and 11 CJK characters are 33 UTF-8
    // bytes. Without the bytes the profile cannot name the network: the
    // service refuses it and nothing is connected under a cut name.
    Load(Scenario(kOpen).c_str());
    NetworkEntry row;
    row.ssid = L"一二三四五六七八九十百";
    row.ansiSsid = row.ssid;
    row.authText = L"open";
    Manager().m_networks = {row};
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, row.ssid.c_str(), L"p"));
    WaitForReports(1);
    Pump(300);
    Manager().StopConnection();
    EXPECT_EQ((std::vector<Report>{OutcomeReport(AttemptOutcome::Kind::ProfileRefused)}), Got());
    EXPECT_EQ(std::string::npos, Journal().find("WlanConnect "));
}

TEST_F(ConnectTest, AProfileTooLargeForItsBufferFailsLikeARefusedProfile)
{
    LoadAndList(Scenario(kEnterprise));
    NetworkChecks checks;
    checks.server.serverNames.assign(5000, L'&');  // 25000 characters once escaped
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"eduroam", L"s3cret!", checks));
    WaitForReports(1);
    Manager().StopConnection();
    EXPECT_EQ((std::vector<Report>{OutcomeReport(AttemptOutcome::Kind::ProfileRefused)}), Got());
    EXPECT_TRUE(ConsoleHas(L"WlanSetProfile 失败码:122,reason=4294967295"));
    EXPECT_EQ(std::string::npos, Journal().find("WlanSetProfile "));
    EXPECT_EQ(std::string::npos, Journal().find("WlanConnect "));
    const std::wstring log = FinishAndReadLog();
    EXPECT_NE(std::wstring::npos, log.find(L"创建连接失败"));
}

TEST_F(ConnectTest, CredentialsTooLargeForTheirBufferReport13)
{
    LoadAndList(Scenario(kEnterprise));
    const std::wstring account(3000, L'<');  // 12000 characters once escaped
    ASSERT_TRUE(Manager().Connect(account.c_str(), kAdapter, L"eduroam", L"s3cret!"));
    WaitForReports(1);
    Manager().StopConnection();
    ASSERT_FALSE(Got().empty());
    EXPECT_EQ(OutcomeReport(AttemptOutcome::Kind::CredentialsNotSet), Got().front());
    EXPECT_TRUE(ConsoleHas(L"WlanSetProfileEapXmlUserData 失败:122"));
    EXPECT_EQ(std::string::npos, Journal().find("WlanSetProfileEapXmlUserData "));
    EXPECT_NE(std::wstring::npos, FinishAndReadLog().find(L"设置PEAP用户数据失败设置PEAP用户数据失败,错误值：122"));
}

TEST_F(ConnectTest, RejectedCredentialsReport13WithTheTextMasked)
{
    LoadAndList(Scenario(kEnterprise));
    WlanSimSetFault(L"WlanSetProfileEapXmlUserData", 1206, 0);
    ASSERT_TRUE(Manager().Connect(L"alice@example.org", kAdapter, L"eduroam", L"s3cret!"));
    WaitForReports(1);
    Manager().StopConnection();
    ASSERT_FALSE(Got().empty());
    EXPECT_EQ(OutcomeReport(AttemptOutcome::Kind::CredentialsNotSet), Got().front());
    bool sawContent = false;
    for (const std::wstring& line : ConsoleLines()) {
        EXPECT_EQ(std::wstring::npos, line.find(L"s3cret!"));
        if (line.rfind(L"WlanSetProfileEapXmlUserData 内容:", 0) == 0) {
            sawContent = true;
            EXPECT_NE(std::wstring::npos, line.find(L"<MsChapV2:Password>*******</MsChapV2:Password>"));
        }
    }
    EXPECT_TRUE(sawContent);
}

HANDLE FailingStart(LPTHREAD_START_ROUTINE, void*)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

TEST_F(ConnectTest, AThreadThatCannotStartIsReportedAsAFailure)
{
    LoadAndList(Scenario(kOpen));
    Manager().m_startWorker = &FailingStart;
    EXPECT_FALSE(Manager().Connect(L"a", kAdapter, L"cafe", L"p"));
    const std::vector<Report> expected = {OutcomeReport(AttemptOutcome::Kind::ClientOpenFailed)};
    EXPECT_EQ(expected, Got());
    EXPECT_EQ(LogoutReport(LogoutOutcome::Kind::NothingToLogOut), LogOut()) << "the failed start kept its interface";
}

TEST_F(ConnectTest, AbsentArgumentsStartNothing)
{
    LoadAndList(Scenario(kOpen));
    EXPECT_FALSE(Manager().Connect(nullptr, kAdapter, L"cafe", L"p"));
    EXPECT_FALSE(Manager().Connect(L"a", nullptr, L"cafe", L"p"));
    EXPECT_FALSE(Manager().Connect(L"a", kAdapter, nullptr, L"p"));
    EXPECT_FALSE(Manager().Connect(L"a", kAdapter, L"cafe", nullptr));
    EXPECT_TRUE(Got().empty());
    EXPECT_EQ(LogoutReport(LogoutOutcome::Kind::NothingToLogOut), LogOut())
        << "nothing started, yet an interface is kept";
}

TEST_F(ConnectTest, ASecondConnectEndsTheFirstAttemptWhichThenStaysSilent)
{
    LoadAndList(Scenario(std::string("[network]\nssid = slow\nauth = open\nsecurity = no\n"
                                     "timeline = associating:60000\n") +
                         kOpen));
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"slow", L"p"));
    for (int i = 0; i < 300 && !ConsoleHas(L"检查wifi连接状态..."); ++i) Pump(10);
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(Manager().Connect(L"b", kAdapter, L"cafe", L"q"));
    EXPECT_LT(GetTickCount64() - start, 1500u) << "the first worker was not asked to stop";
    const std::vector<Report> expected = {ConnectedReport()};
    EXPECT_EQ(expected, WaitForReports(1));
    Pump(200);
    Manager().StopConnection();
    EXPECT_EQ(expected, Got());
}

TEST_F(ConnectTest, StopDuringTheWatchEndsTheWorkerPromptlyAndSilently)
{
    LoadAndList(Scenario("[network]\nssid = slow\nauth = open\nsecurity = no\ntimeline = associating:60000\n"));
    Manager().m_timing.pollIntervalMs = 200;
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"slow", L"p"));
    for (int i = 0; i < 300 && !ConsoleHas(L"检查wifi连接状态..."); ++i) Pump(10);
    const ULONGLONG start = GetTickCount64();
    Manager().StopConnection();
    EXPECT_LE(GetTickCount64() - start, 2300u);
    const size_t lines = ConsoleLines().size();
    Pump(300);
    EXPECT_TRUE(Got().empty());
    EXPECT_EQ(lines, ConsoleLines().size()) << "the stopped worker kept logging";
    Manager().StopConnection();  // again: nothing left to close
    EXPECT_EQ(LogoutReport(LogoutOutcome::Kind::NothingToLogOut), LogOut()) << "the stop kept the interface";
    // The fixture checks that no client handle and no list are left.
}

// A report the worker posted just before a stop, or before the listener is
// withdrawn, is dropped when it is handled: it concerns no attempt any more.
TEST_F(ConnectTest, AReportPostedBeforeAStopIsDropped)
{
    for (bool detach : {false, true}) {
        SCOPED_TRACE(detach ? "DetachListener" : "StopConnection");
        LoadAndList(Scenario(kOpen));
        ASSERT_TRUE(WlanSimSetInterfaceState(&kGuid, 0));
        ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"cafe", L"p"));
        // The report follows its log line at once; nothing is handled yet.
        for (int i = 0; i < 300 && !ConsoleHas(L"SSIDConnection 网卡被禁用"); ++i) Sleep(10);
        Sleep(200);
        if (detach) {
            Manager().DetachListener();
            EXPECT_EQ(nullptr, Manager().m_pListener);
        } else {
            Manager().StopConnection();
        }
        Pump(300);
        EXPECT_TRUE(Got().empty());
        NewManager();
        Fresh();
    }
}

// The worker posts and goes on: a report nobody handles yet never holds it up.
TEST_F(ConnectTest, TheWorkerDoesNotWaitForItsReportsToBeHandled)
{
    LoadAndList(Scenario(kOpen));
    ASSERT_TRUE(WlanSimSetInterfaceState(&kGuid, 0));
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"cafe", L"p"));
    for (int i = 0; i < 300 && !ConsoleHas(L"SSIDConnection 网卡被禁用"); ++i) Sleep(10);
    Sleep(200);
    const ULONGLONG start = GetTickCount64();
    Manager().CancelAttempt();
    EXPECT_LT(GetTickCount64() - start, 500u) << "the worker was still running";
    Pump(100);
    EXPECT_TRUE(Got().empty());
}

}  // namespace

namespace {

std::shared_ptr<const EapConfig> InstitutionFor(const std::vector<std::wstring>& ssids)
{
    auto institution = std::make_shared<EapConfig>();
    institution->ssids = ssids;
    institution->serverIds = {L"radius.example.org"};
    institution->rootThumbprints = {L"8E4481521303AF0972819FAF1A7DDE49604B9E8B"};
    institution->outerIdentity = L"anonymous@example.org";
    institution->innerIdentitySuffix = L"example.org";
    institution->innerIdentityHint = true;
    return institution;
}

std::wstring StoredXml(const wchar_t* name)
{
    wchar_t buffer[20480] = {};
    WlanSimGetProfileXml(&kGuid, name, buffer, 20480);
    return buffer;
}

}  // namespace

// For a network of the institution's file its checks and identity privacy
// go into the profile; the administrator's policy wins over the file, the
// user's own registry values do not count there.
TEST_F(ConnectTest, AnInstitutionsNetworkGetsItsChecksUnderThePolicy)
{
    LoadAndList(Scenario(kEnterprise));
    CheckSources sources;
    sources.institution = InstitutionFor({L"eduroam"});
    sources.own.serverNames = L"user.example";
    sources.policy.trustedRootCAs = {L"0123456789ABCDEF0123456789ABCDEF01234567"};
    const NetworkChecks checks = ChecksForLogin(sources, Manager().NetworkRow(L"eduroam"));
    ASSERT_TRUE(Manager().Connect(L"alice@example.org", kAdapter, L"eduroam", L"s3cret!", checks));
    WaitForReports(1);
    Manager().StopConnection();
    const std::wstring xml = StoredXml(L"eduroam");
    EXPECT_NE(std::wstring::npos, xml.find(L"<ServerNames>radius.example.org</ServerNames>"));
    EXPECT_NE(std::wstring::npos, xml.find(L"<TrustedRootCA>0123456789ABCDEF0123456789ABCDEF01234567</TrustedRootCA>"));
    EXPECT_EQ(std::wstring::npos, xml.find(L"8E4481521303AF0972819FAF1A7DDE49604B9E8B"));
    EXPECT_EQ(std::wstring::npos, xml.find(L"user.example"));
    EXPECT_NE(std::wstring::npos,
              xml.find(L"<DisableUserPromptForServerValidation>true</DisableUserPromptForServerValidation>"));
    EXPECT_NE(std::wstring::npos, xml.find(L"<AnonymousUserName>anonymous</AnonymousUserName>"));
}

TEST_F(ConnectTest, OtherNetworksKeepTheUsersOwnSettings)
{
    LoadAndList(Scenario(kEnterprise));
    CheckSources sources;
    sources.institution = InstitutionFor({L"example-secure"});
    sources.own.serverNames = L"user.example";
    const NetworkChecks checks = ChecksForLogin(sources, Manager().NetworkRow(L"eduroam"));
    ASSERT_TRUE(Manager().Connect(L"alice@example.org", kAdapter, L"eduroam", L"s3cret!", checks));
    EXPECT_EQ((std::vector<Report>{ConnectedReport()}), WaitForReports(1));
    Manager().StopConnection();
    const std::wstring xml = StoredXml(L"eduroam");
    EXPECT_NE(std::wstring::npos, xml.find(L"<ServerNames>user.example</ServerNames>"));
    EXPECT_EQ(std::wstring::npos, xml.find(L"IdentityPrivacy"));
}

// Refused before anything is written, by the dialog's check and by the
// attempt itself.
TEST_F(ConnectTest, AnAccountWithoutTheInstitutionsRealmWritesNothing)
{
    LoadAndList(Scenario(kEnterprise));
    CheckSources sources;
    sources.institution = InstitutionFor({L"eduroam"});
    const NetworkEntry* row = Manager().NetworkRow(L"eduroam");
    const NetworkChecks checks = ChecksForLogin(sources, row);
    EXPECT_EQ(LoginRefusal::AccountRealm, CheckLogin(row, L"s3cret!", L"alice", checks));
    EXPECT_EQ(std::nullopt, CheckLogin(row, L"s3cret!", L"alice@example.org", checks));
    ASSERT_TRUE(Manager().Connect(L"alice", kAdapter, L"eduroam", L"s3cret!", checks));
    WaitForReports(1);
    Manager().StopConnection();
    EXPECT_EQ((std::vector<Report>{RefusedReport(LoginRefusal::AccountRealm)}), Got());
    EXPECT_EQ(std::string::npos, Journal().find("WlanSetProfile"));
    EXPECT_EQ(std::string::npos, Journal().find("WlanConnect "));
}

namespace {

// Reads the interface's state through the service, as any client would.
DWORD InterfaceState()
{
    HANDLE h = nullptr;
    DWORD version = 0;
    if (WlanOpenHandle(1, nullptr, &version, &h) != ERROR_SUCCESS) return 0xFFFFFFFF;
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    DWORD state = 0xFFFFFFFF;
    if (WlanEnumInterfaces(h, nullptr, &list) == ERROR_SUCCESS && list->dwNumberOfItems > 0)
        state = list->InterfaceInfo[0].isState;
    if (list) WlanFreeMemory(list);
    WlanCloseHandle(h, nullptr);
    return state;
}

}  // namespace

// Windows connects by itself as soon as the profile is stored: that
// connection, failing before the request (no credentials yet), coming up
// before it, or cancelled by it, decides nothing; the attempt's own does.
TEST_F(ConnectTest, WindowsOwnConnectionDecidesNothing)
{
    struct Case {
        const char* what;
        std::string network;
        const wchar_t* ssid;
        const wchar_t* password;
        Report outcome;
    };
    const std::string fast = "self_connect_timeline = associating:0\n";
    const Case cases[] = {
        {"failed before the request", kEnterprise + fast, L"eduroam", L"s3cret!", ConnectedReport()},
        {"cancelled by the request", kEnterprise, L"eduroam", L"s3cret!", ConnectedReport()},
        {"up before the request", kPersonal + fast, L"home", L"correct horse", ConnectedReport()},
        {"failed before the request, then a wrong password", kEnterprise + fast, L"eduroam", L"wrong",
         AuthFailedReport(FailureKind::CredentialsRefused)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndList(Scenario(c.network));
        ASSERT_TRUE(Manager().Connect(L"alice@example.org", kAdapter, c.ssid, c.password));
        EXPECT_EQ(std::vector<Report>{c.outcome}, WaitForReports(1)) << Journal();
        Manager().StopConnection();
        const std::string journal = Journal();
        EXPECT_NE(std::string::npos, journal.find("\nself_connect {")) << journal;
        EXPECT_NE(std::string::npos, journal.find("\nWlanConnect ")) << journal;
        Fresh();
    }
    // Each is in the log, as Windows' own.
    EXPECT_NE(std::wstring::npos, FinishAndReadLog().find(L"Windows 自行连接(不计入本次登录) connection_complete"));
}

// A credentials step that fails ends the attempt with its own outcome: no
// request follows, and the connection Windows began by itself without the
// credentials connects nothing.
TEST_F(ConnectTest, AFailedCredentialsStepLeavesNothingConnected)
{
    LoadAndList(Scenario(kEnterprise));
    WlanSimSetFault(L"WlanSetProfileEapXmlUserData", 1206, 0);
    ASSERT_TRUE(Manager().Connect(L"alice@example.org", kAdapter, L"eduroam", L"s3cret!"));
    EXPECT_EQ((std::vector<Report>{OutcomeReport(AttemptOutcome::Kind::CredentialsNotSet)}), WaitForReports(1));
    Pump(600);  // past the end of Windows' own attempt
    Manager().StopConnection();
    const std::string journal = Journal();
    EXPECT_NE(std::string::npos, journal.find("\nself_connect {")) << journal;
    EXPECT_EQ(std::string::npos, journal.find("\nWlanConnect ")) << journal;
    EXPECT_EQ(static_cast<DWORD>(wlan_interface_state_disconnected), InterfaceState()) << journal;
    EXPECT_EQ(1u, Got().size());
}
