// Logging out: DisConnect in each interface state and failure, and what it
// leaves of the attempt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wlan/wlan_sim_fixture.h"

using namespace wlantest;

namespace {

const GUID kGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const wchar_t kAdapter[] = L"Sim Wireless Adapter";

std::string Scenario(const std::string& state, const std::string& extra = "")
{
    return "[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
           "description = Sim Wireless Adapter\nstate = " +
           state + "\n" + extra + "[network]\nssid = slow\nauth = open\nsecurity = no\ntimeline = associating:60000\n";
}

class DisconnectTest : public ManagerTest {
protected:
    // A login to "slow" on that adapter as Connect leaves it, with a worker
    // that does nothing.
    void PretendAttempt(const wchar_t* adapter = kAdapter)
    {
        Manager().m_startWorker = &IdleWorker;
        ASSERT_TRUE(Manager().Connect(L"a", adapter, L"slow", L"p"));
        Manager().m_startWorker = &StartWorkerThread;
        ASSERT_EQ(adapter, Manager().LoginInterface());
    }
    static HANDLE IdleWorker(LPTHREAD_START_ROUTINE, void* param)
    {
        return CreateThread(nullptr, 0, &IdleThread, param, 0, nullptr);
    }
    static DWORD WINAPI IdleThread(LPVOID param)
    {
        delete static_cast<std::shared_ptr<CConnectAttempt>*>(param);
        return 0;
    }
    std::vector<std::wstring> Tail(size_t n)
    {
        std::vector<std::wstring> lines = ConsoleLines();
        if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<long>(n));
        return lines;
    }
};

TEST_F(DisconnectTest, WithoutAnAttemptThereIsNothingToDisconnect)
{
    Load(Scenario("connected").c_str());
    Manager().DisConnect();
    EXPECT_EQ(std::vector<Report>{LogoutReport(LogoutOutcome::Kind::NothingToLogOut)}, Reports());
    EXPECT_EQ(std::vector<std::wstring>{L"未通过此程序连接上任何网络"}, Tail(1));
    EXPECT_EQ(L"未通过此程序连接上任何网络\n", FinishAndReadLog());
}

TEST_F(DisconnectTest, StatesThatNeedNoDisconnectKeepTheRequest)
{
    struct Case {
        const char* state;
        const wchar_t* adapter;
        const wchar_t* console;
        const wchar_t* file;
    };
    const Case cases[] = {
        {"disconnected", kAdapter, L"该无线网卡没有连接任何网络", L"该无线网卡没有连接任何网络\n"},
        {"connected", L"No Such Adapter", L"断开网络错误，未知错误", L"网络错误，未知错误\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Load(Scenario(c.state).c_str());
        PretendAttempt(c.adapter);
        m_listener.Clear();
        Manager().DisConnect();
        EXPECT_EQ(std::vector<Report>{LogoutReport(LogoutOutcome::Kind::NotConnected)}, Reports());
        EXPECT_EQ(std::vector<std::wstring>{c.console}, Tail(1));
        EXPECT_EQ(c.adapter, Manager().LoginInterface());
    }
}

TEST_F(DisconnectTest, FailuresAreReportedAndOnlyAFailedDisconnectForgetsTheAttempt)
{
    struct Case {
        const char* extra;
        const wchar_t* faultCall;
        DWORD error;
        DWORD nth;
        Report report;
        std::vector<std::wstring> console;
        bool forgotten;
    };
    const Case cases[] = {
        // Open #1 is the state check, #2 DisConnect's own.
        {"", L"WlanOpenHandle", 1062, 2, LogoutFailedReport(WlanCall::OpenHandle, 1062), {L"DisConnect error"}, false},
        // Enumeration #1 is the state check; the adapter is gone for the lookup.
        {"vanish_after_enum = 1\n",
         nullptr,
         0,
         0,
         LogoutReport(LogoutOutcome::Kind::AdapterGone),
         {L"DisConnect get guid from faild"},
         false},
        {"",
         L"WlanDisconnect",
         5023,
         0,
         LogoutFailedReport(WlanCall::Disconnect, 5023),
         {L"断开网络失败", L""},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.faultCall ? "fault" : "vanish") << c.error);
        RecordingListener listener;
        Manager().m_pListener = &listener;
        Load(Scenario("connected", c.extra).c_str());
        if (c.faultCall) WlanSimSetFault(c.faultCall, c.error, c.nth);
        PretendAttempt();
        Manager().DisConnect();
        EXPECT_EQ(std::vector<Report>{c.report}, listener.Reports());
        EXPECT_EQ(c.console, Tail(c.console.size()));
        EXPECT_EQ(c.forgotten, Manager().LoginInterface().empty());
        EXPECT_EQ(0u, WlanSimOpenHandleCount());
        Manager().m_pListener = &m_listener;
        Manager().StopConnection();
    }
    const std::wstring log = FinishAndReadLog();
    EXPECT_NE(std::wstring::npos, log.find(L"打开无线网失败\ndisconnect get guid from faild.\n断开网络失败\n"));
}

TEST_F(DisconnectTest, DisconnectWhileWatchingReportsFirstAndEndsTheAttempt)
{
    Load(Scenario("disconnected").c_str());
    std::vector<NetworkEntry> rows;
    ASSERT_TRUE(Manager().GetSSIDList(kAdapter, rows));
    Manager().m_timing = FastTiming(20, ConnectTiming().polls);
    ASSERT_TRUE(Manager().Connect(L"a", kAdapter, L"slow", L"p"));
    bool watching = false;
    for (int i = 0; i < 300 && !watching; ++i) {
        for (const std::wstring& l : ConsoleLines()) watching = watching || l == L"检查wifi连接状态...";
        Pump(10);
    }
    ASSERT_TRUE(watching);
    const ULONGLONG start = GetTickCount64();
    Manager().DisConnect();
    EXPECT_LT(GetTickCount64() - start, 2500u);
    const std::vector<Report> reports = Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(LogoutReport(LogoutOutcome::Kind::LoggedOut), reports.front());
    // The worker may still see the drop during the wait; nothing after it.
    Pump(300);
    EXPECT_EQ(reports, Reports());
    EXPECT_TRUE(Manager().LoginInterface().empty());
    EXPECT_EQ(LogoutReport(LogoutOutcome::Kind::NothingToLogOut), LogOut());  // back to "no attempt"
}

}  // namespace
