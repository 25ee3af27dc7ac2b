// What one whole login attempt writes to the two sides of the log, line by
// line, for a personal network that comes up and for a refused request.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wlan/wlan_sim_fixture.h"

using namespace wlantest;

namespace {

const wchar_t kAdapter[] = L"Sim Wireless Adapter";
const GUID kGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const char kScenario[] = "[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
                         "description = Sim Wireless Adapter\nstate = disconnected\n"
                         "[network]\nssid = home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
                         "accept_passphrase = correct horse\ntimeline = associating:40, authenticating:40\n"
                         // The lines of a connection Windows begins by itself come
                         // when its notifications do, in no fixed place.
                         "[windows]\nself_connect = no\n";

class TranscriptTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        Manager().m_timing = FastTiming(10, 300);
    }

    void ConnectAndWait(size_t reports)
    {
        Load(kScenario);
        std::vector<NetworkEntry> rows;
        ASSERT_TRUE(Manager().GetSSIDList(kAdapter, rows));
        ASSERT_TRUE(Manager().Connect(L"anyone", kAdapter, L"home", L"correct horse"));
        for (int i = 0; i < 500 && m_listener.Reports().size() < reports; ++i) Pump(10);
        Manager().StopConnection();
    }
};

TEST_F(TranscriptTest, PersonalNetworkThatComesUp)
{
    ConnectAndWait(1);
    EXPECT_EQ(std::vector<Report>{ConnectedReport()}, Reports());

    const std::vector<std::wstring> console = ConsoleLines();
    // The address line depends on the host's adapters; everything before it is fixed.
    const std::vector<std::wstring> expected = {
        L"连接的wifi:home",
        L"帐号：anyone",
        L"密码：*************",
        L"无线网卡：Sim Wireless Adapter",
        L"GUID:{11111111-2222-3333-4444-555555555555}",
        L"准备连接wifi:home",
        L"ssid类型:1",
        L"WlanConnect...",
        L"检查wifi连接状态...",
        L"wifi已经连接成功",
    };
    ASSERT_GE(console.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::wstring>(console.begin(), console.begin() + expected.size()));

    const std::wstring log = FinishAndReadLog();
    // The profile comes first, whole and without a line break, the pass
    // phrase as asterisks; then the success line.
    const std::wstring head =
        L"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">";
    EXPECT_EQ(0u, log.find(head)) << ToCodePage(CP_UTF8, log);
    EXPECT_NE(std::wstring::npos, log.find(L"<keyMaterial>*************</keyMaterial>"));
    EXPECT_EQ(std::wstring::npos, log.find(L"correct horse"));
    const std::wstring tail = L"</WLANProfile>wifi已经连接成功\n";
    const size_t at = log.find(tail);
    ASSERT_NE(std::wstring::npos, at) << ToCodePage(CP_UTF8, log);
    EXPECT_EQ(at + tail.size() - 1, log.find(L'\n')) << "a line break inside the profile";
}

TEST_F(TranscriptTest, RefusedRequest)
{
    Load(kScenario);
    WlanSimSetFault(L"WlanConnect", 5023, 0);
    std::vector<NetworkEntry> rows;
    ASSERT_TRUE(Manager().GetSSIDList(kAdapter, rows));
    ASSERT_TRUE(Manager().Connect(L"anyone", kAdapter, L"home", L"correct horse"));
    for (int i = 0; i < 500 && m_listener.Reports().empty(); ++i) Pump(10);
    Pump(50);
    Manager().StopConnection();
    EXPECT_EQ(std::vector<Report>{ServiceFailedReport(WlanCall::Connect, 5023)}, Reports());

    const std::vector<std::wstring> console = ConsoleLines();
    ASSERT_GE(console.size(), 3u);
    // The request's last lines: reason text, code; no watch follows.
    const size_t n = console.size();
    EXPECT_EQ(L"WlanConnect...", console[n - 3]);
    EXPECT_EQ(0u, console[n - 2].find(L"SSIDConnection 连接网络失败:"));
    EXPECT_EQ(L"SSIDConnection 连接网络失败码:5023", console[n - 1]);

    const std::wstring log = FinishAndReadLog();
    const size_t at = log.find(L"</WLANProfile>连接网络失败-\n");
    ASSERT_NE(std::wstring::npos, at) << ToCodePage(CP_UTF8, log);
    // Then the reason text, exactly as the service gave it, and nothing after.
    const std::wstring reason = console[n - 2].substr(std::wstring(L"SSIDConnection 连接网络失败:").size());
    EXPECT_EQ(log.substr(at + std::wstring(L"</WLANProfile>连接网络失败-\n").size()), reason);
}

// The profile step's failures: each is logged and ends the attempt with its
// own outcome, with no connect request.
TEST_F(TranscriptTest, ProfileStepFailuresEndTheAttempt)
{
    struct Case {
        const char* name;
        const wchar_t* password;
        DWORD openHandleFault;              // k-th WlanOpenHandle fails with 5, 0 for none
        DWORD setProfileFault;              // every WlanSetProfile fails with it, 0 for none
        std::vector<Report> reports;        // in order
        std::vector<std::wstring> console;  // lines that must be there
        std::wstring file;                  // text the file side must hold
    };
    const Case cases[] = {
        // A pass phrase no profile can carry: nothing is written or requested.
        {"pass phrase too short",
         L"short",
         0,
         0,
         {RefusedReport(LoginRefusal::BadPassPhrase)},
         {L"ConnectionFromTemp 无线网络密码格式不正确"},
         L"无线网络密码格式不正确"},
        // A profile the service refuses: its reason is logged, no request.
        {"profile refused",
         L"correct horse",
         0,
         ERROR_BAD_PROFILE,
         {OutcomeReport(AttemptOutcome::Kind::ProfileRefused)},
         {L"WlanSetProfile 失败码:1206,reason=65537", L"WlanSetProfile 失败:The reason is unknown."},
         L"创建连接失败The reason is unknown."},
        // The profile step's own client handle (the 5th opened: the list, the
        // state check, the worker's handle, the watch's, then this one).
        {"no client handle for the profile",
         L"correct horse",
         5,
         0,
         {OutcomeReport(AttemptOutcome::Kind::ClientOpenFailed)},
         {L"打开wifi失败:5"},
         L"打开wifi失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_listener.Clear();
        Load(kScenario);
        if (c.openHandleFault != 0) WlanSimSetFault(L"WlanOpenHandle", ERROR_ACCESS_DENIED, c.openHandleFault);
        if (c.setProfileFault != 0) WlanSimSetFault(L"WlanSetProfile", c.setProfileFault, 0);
        std::vector<NetworkEntry> rows;
        ASSERT_TRUE(Manager().GetSSIDList(kAdapter, rows));
        ASSERT_TRUE(Manager().Connect(L"anyone", kAdapter, L"home", c.password));
        for (int i = 0; i < 500 && m_listener.Reports().size() < c.reports.size(); ++i) Pump(10);
        Pump(50);
        Manager().StopConnection();
        EXPECT_EQ(c.reports, Reports());
        const std::vector<std::wstring> console = ConsoleLines();
        for (const std::wstring& expected : c.console) {
            bool found = false;
            for (const std::wstring& line : console) found = found || line.find(expected) == 0;
            EXPECT_TRUE(found) << ToCodePage(CP_UTF8, expected);
        }
        WlanSimProfileInfo info = {};
        EXPECT_FALSE(WlanSimGetProfileInfo(&kGuid, L"home", &info)) << "a profile was stored";
        EXPECT_EQ(0u, WlanSimOpenHandleCount());
        EXPECT_EQ(std::string::npos, Journal().find("WlanConnect ")) << "a failed step went on to connect";
    }
    const std::wstring log = FinishAndReadLog();
    for (const Case& c : cases) EXPECT_NE(std::wstring::npos, log.find(c.file)) << c.name;
}

// Reports of an attempt run here, on the test's thread, straight to a listener.
class DirectSink : public CAttemptReportSink {
public:
    explicit DirectSink(CWlanConnectionListener& listener) : m_listener(listener) {}
    void Post(const AttemptReport& report) override { DeliverReport(report, m_listener); }

private:
    CWlanConnectionListener& m_listener;
};

// The chosen network must be one of the list: with a picker text the list does
// not hold, or a listed row without a name (a hidden network), the profile
// step stores nothing and ends the attempt.
TEST_F(TranscriptTest, ProfileStepWithoutAListedNetworkEndsTheAttempt)
{
    Load(kScenario);
    std::vector<NetworkEntry> rows;
    ASSERT_TRUE(Manager().GetSSIDList(kAdapter, rows));
    auto sink = std::make_shared<DirectSink>(m_listener);

    AttemptRequest notListed;
    notListed.interfaceName = kAdapter;
    CConnectAttempt first(std::move(notListed), sink, m_log);
    const CConnectAttempt::StepEnd firstEnd = first.WriteProfile(kGuid);
    AttemptRequest hidden;
    hidden.interfaceName = kAdapter;
    hidden.networkListed = true;
    CConnectAttempt second(std::move(hidden), sink, m_log);
    const CConnectAttempt::StepEnd secondEnd = second.WriteProfile(kGuid);
    for (const CConnectAttempt::StepEnd& end : {firstEnd, secondEnd}) {
        ASSERT_EQ(CConnectAttempt::StepEnd::Way::Outcome, end.way);
        EXPECT_EQ(OutcomeReport(AttemptOutcome::Kind::NetworkNotListed), ReportOf(end.outcome));
    }
    EXPECT_TRUE(Reports().empty()) << "a step does not report; the end of the attempt does";

    const std::vector<std::wstring> console = ConsoleLines();
    EXPECT_EQ((std::vector<std::wstring>{L"ConnectionFromTemp 找不到所选的ssid ", L"ConnectionFromTemp 找不到所选的ssid "}),
              console);
    EXPECT_EQ(L"找不到所选的ssid找不到所选的ssid", FinishAndReadLog());
    EXPECT_EQ(std::string::npos, Journal().find("WlanSetProfile")) << "a profile was written";
}

}  // namespace
