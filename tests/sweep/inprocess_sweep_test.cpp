// Fault sweep of the WLAN manager: every call the tool makes fails, in turn,
// with every error documented for it (and the list calls answer with an
// empty and a huge list), at each of its uses in a login story and at every
// use ("always"). The story is what the dialog does: list the interfaces and
// the networks of the first one, log in to "eduroam", wait for the worker,
// log out after a success, end the manager. Each run must end in time, make
// only reports the dialog can act on, show no failure as a success, and give
// every handle and list back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "log/DiagLog.h"
#include "log/LogPath.h"
#include "simwlan/WlanSimControl.h"
#include "tests/sweep/fault_table.h"
#include "tests/wlan/report_pump.h"
#include "tests/wlan/sim_journal.h"
#include "tests/wlan/wlan_test_support.h"
#include "wlan/WlanManager.h"

using namespace wlantest;
using sweep::Fault;

namespace {

const char kScenario[] =
    "[interface]\n"
    "guid = {5EE1D0C7-0000-4000-8000-00000000A001}\n"
    "description = Sweep Adapter\n"
    "state = disconnected\n"
    "[network]\n"
    "ssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
    "accept_user = alice\naccept_password = Pa55-w0rd!\n"
    "timeline = associating:5\n"
    "[network]\n"
    "ssid = Blocked\nauth = open\ncipher = none\nconnectable = no\nnot_connectable_reason = 0x20001\n";

const wchar_t kAccount[] = L"alice";
const wchar_t kPassword[] = L"Pa55-w0rd!";
// The worker's pauses and polls shortened; the watch alone then gives up
// after 200 polls of 5 ms plus the calls.
constexpr DWORD kPauseMs = 5;
constexpr int kPolls = 200;
constexpr DWORD kAttemptBoundMs = 15000;

struct StoryResult {
    std::vector<Report> startup;
    std::vector<Report> attempt;
    std::vector<Report> logout;  // empty when there was no success to log out of
    bool attemptEnded = false;
    size_t reportsAtStop = 0;  // stopped midway: reports when the stop returned
    size_t reportsLater = 0;   // ... and a while later
    bool aliveAfterLogout = false;
    DWORD openHandles = 0;
    DWORD blocks = 0;
    DWORD freeErrors = 0;
    std::string journal;
    std::wstring log;
    std::wstring console;
};

std::vector<Report> Since(RecordingListener& l, size_t from)
{
    std::vector<Report> all = l.Reports();
    return std::vector<Report>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
}

struct Placed {
    Fault fault;
    DWORD nth;
};

// The worker thread of the last attempt, a handle of the test's own.
HANDLE g_lastWorker = nullptr;

HANDLE StartWatchedWorker(LPTHREAD_START_ROUTINE proc, void* param)
{
    HANDLE thread = StartWorkerThread(proc, param);
    if (thread == nullptr) return nullptr;
    if (g_lastWorker != nullptr) CloseHandle(g_lastWorker);
    g_lastWorker = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &g_lastWorker, SYNCHRONIZE, FALSE, 0);
    return thread;
}

// Handles the posted reports until the last worker has ended (then once
// more, for what it posted last), at most ms. False when it did not end.
bool PumpUntilWorkerEnds(ReportPump& pump, DWORD ms)
{
    if (g_lastWorker == nullptr) return false;
    const ULONGLONG end = GetTickCount64() + ms;
    bool ended = false;
    while (!ended && GetTickCount64() < end) {
        pump.Pump(0);
        ended = MsgWaitForMultipleObjects(1, &g_lastWorker, FALSE, 10, QS_ALLINPUT) == WAIT_OBJECT_0;
    }
    pump.Pump(0);
    return ended;
}

void ForgetWorker()
{
    if (g_lastWorker != nullptr) CloseHandle(g_lastWorker);
    g_lastWorker = nullptr;
}

// One login/logout story with these faults set.
// stopAfterMs >= 0: the login is stopped that long after it began, as the
// dialog's closing does, instead of being waited for.
StoryResult RunStory(const std::vector<Placed>& faults, int stopAfterMs = -1)
{
    StoryResult r;
    WlanSimReset();
    if (!WlanSimLoadScenarioText(kScenario)) {
        ADD_FAILURE() << "scenario rejected";
        return r;
    }
    for (const Placed& p : faults) {
        const BOOL set = p.fault.listMode != 0
                             ? WlanSimSetListFault(p.fault.call, p.fault.listMode, sweep::kHugeCount, p.nth)
                             : WlanSimSetFault(p.fault.call, p.fault.error, p.nth);
        if (!set) {
            ADD_FAILURE() << "the service refused the fault";
            return r;
        }
    }
    TempDir dir;
    ConsoleCapture console;
    RecordingListener listener;
    std::shared_ptr<CDiagLog> log = OpenDiagLog(LogPathForModule(dir.File(L"Orvane.exe")));
    {
        auto manager = std::make_unique<CWlanManager>(log);
        auto pump = std::make_unique<ReportPump>(*manager);
        manager->m_pListener = &listener;
        manager->m_startWorker = &StartWatchedWorker;
        ForgetWorker();
        manager->m_timing.afterRequestMs = kPauseMs;
        manager->m_timing.beforeWatchMs = kPauseMs;
        manager->m_timing.pollIntervalMs = kPauseMs;
        manager->m_timing.polls = kPolls;

        // Start-up as the dialog does it: the networks of the first interface,
        // "eduroam" picked when it is listed, else the first row, else nothing.
        std::vector<std::wstring> interfaces;
        manager->GetInterfaceList(interfaces);
        std::wstring adapter;
        std::vector<NetworkEntry> rows;
        if (!interfaces.empty()) {
            adapter = interfaces.front();
            manager->GetSSIDList(adapter, rows);
        }
        std::wstring network;
        for (const NetworkEntry& row : rows) {
            if (row.ssid == L"eduroam") network = row.ssid;
        }
        if (network.empty() && !rows.empty()) network = rows.front().ssid;
        r.startup = listener.Reports();

        const size_t atLogin = r.startup.size();
        manager->Connect(kAccount, adapter.c_str(), network.c_str(), kPassword);
        if (stopAfterMs >= 0) {
            pump->Pump(static_cast<DWORD>(stopAfterMs));
            const ULONGLONG before = GetTickCount64();
            manager->StopConnection();
            r.attemptEnded = GetTickCount64() - before < 2000 + 1000;
            r.reportsAtStop = listener.Reports().size();
            pump->Pump(50);
            r.reportsLater = listener.Reports().size();
            pump.reset();
            manager.reset();
            log->Close();
            ForgetWorker();
            r.openHandles = WlanSimOpenHandleCount();
            r.blocks = WlanSimOutstandingBlockCount();
            r.freeErrors = WlanSimFreeErrorCount();
            return r;
        }
        r.attemptEnded = PumpUntilWorkerEnds(*pump, kAttemptBoundMs);
        ForgetWorker();
        r.attempt = Since(listener, atLogin);

        if (!r.attempt.empty() && r.attempt.back() == ConnectedReport()) {
            const size_t atLogout = listener.Reports().size();
            manager->DisConnect();
            r.logout = Since(listener, atLogout);
            r.aliveAfterLogout = WlanSimNetworkAlive() != FALSE;
        }
        manager->StopConnection();
        pump.reset();
    }
    log->Close();
    r.openHandles = WlanSimOpenHandleCount();
    r.blocks = WlanSimOutstandingBlockCount();
    r.freeErrors = WlanSimFreeErrorCount();
    r.journal = SimJournalText();
    std::string bytes = ReadBytes(dir.File(L"log.txt"));
    DecodeLogFile(bytes, r.log);
    r.console = FromCodePage(936, console.Bytes());
    return r;
}

std::string Show(const std::vector<Report>& reports)
{
    std::ostringstream s;
    for (const Report& rep : reports) {
        s << " ";
        PrintTo(rep, &s);
    }
    return reports.empty() ? " (none)" : s.str();
}

// Uses of each call in a clean story, from the service's journal (every call
// of a clean story passes the checks that come before the use count).
// IsNetworkAlive leaves no journal line: a clean story asks it once.
std::map<std::wstring, DWORD> CleanUses()
{
    StoryResult clean = RunStory({});
    EXPECT_EQ(std::vector<Report>{ConnectedReport()}, clean.attempt) << Show(clean.attempt);
    std::map<std::wstring, DWORD> uses;
    for (const sweep::CallErrors& c : sweep::DocumentedErrors()) {
        const std::string head = sweep::Narrow(c.call) + " ";
        DWORD n = 0;
        size_t start = 0;
        while (start < clean.journal.size()) {
            size_t end = clean.journal.find('\n', start);
            if (end == std::string::npos) end = clean.journal.size();
            if (clean.journal.compare(start, head.size(), head) == 0) ++n;
            start = end + 1;
        }
        uses[c.call] = n;
    }
    uses[L"IsNetworkAlive"] = 1;
    return uses;
}

const std::map<std::wstring, DWORD>& Uses()
{
    static const std::map<std::wstring, DWORD> uses = CleanUses();
    return uses;
}

bool Is(const Fault& f, const wchar_t* call)
{
    return std::wstring(f.call) == call;
}

// Faults after which the login cannot have come up: the profile, the
// credentials or the request never reached the service, the networks were
// never listed, or reachability never answered.
bool MustFail(const Fault& f, DWORD nth)
{
    const bool everyOrOnly = nth == 0 || nth == 1;  // these calls are used once per story
    // Refused all-user profile: the user's own profile is written instead.
    if (Is(f, L"WlanSetProfile") && f.error == ERROR_ACCESS_DENIED && nth == 1) return false;
    if (Is(f, L"WlanSetProfile") || Is(f, L"WlanSetProfileEapXmlUserData") || Is(f, L"WlanConnect")) return everyOrOnly;
    if (Is(f, L"WlanGetAvailableNetworkList")) return everyOrOnly;
    if (Is(f, L"WlanGetProfileList")) return everyOrOnly && f.listMode == 0;
    if (Is(f, L"IsNetworkAlive") || Is(f, L"WlanOpenHandle")) return nth == 0;
    if (Is(f, L"WlanEnumInterfaces")) return nth == 0 || (nth == 1 && f.listMode != WLANSIM_LIST_HUGE);
    return false;
}

// Faults the story rides over: a failed close or reason text, a failed
// logout, or a use the clean story never reaches.
bool MustSucceed(const Fault& f, DWORD nth)
{
    if (Is(f, L"WlanCloseHandle") || Is(f, L"WlanReasonCodeToString") || Is(f, L"WlanDisconnect")) return true;
    return nth > Uses().at(f.call);
}

void CheckStory(const Fault& f, DWORD nth, const StoryResult& r)
{
    SCOPED_TRACE(sweep::Describe(f, nth) + "\n startup:" + Show(r.startup) + "\n attempt:" + Show(r.attempt) +
                 "\n logout:" + Show(r.logout));

    // Start-up: at most the one report of a failed network or profile list,
    // with the injected error or, after made-up interfaces, the service's
    // 1168 for an interface it does not have.
    ASSERT_LE(r.startup.size(), 1u);
    for (const Report& rep : r.startup) {
        EXPECT_EQ(Report::Channel::NetworkList, rep.channel);
        const bool listCallFailed = f.listMode == 0 && rep.error == f.error &&
                                    (Is(f, L"WlanGetAvailableNetworkList") || Is(f, L"WlanGetProfileList"));
        const bool madeUpInterface =
            Is(f, L"WlanEnumInterfaces") && f.listMode == WLANSIM_LIST_HUGE && rep.error == 1168;
        EXPECT_TRUE(listCallFailed || madeUpInterface) << "start-up report, error " << rep.error;
    }

    // The attempt ends in time, with exactly one outcome, which the dialog acts on.
    EXPECT_TRUE(r.attemptEnded) << "the worker did not end within its time bound";
    ASSERT_EQ(1u, r.attempt.size()) << "an attempt tells one outcome";
    const Report& last = r.attempt.back();
    EXPECT_EQ(Report::Channel::Attempt, last.channel);
    if (last.Is(AttemptOutcome::Kind::ServiceFailed)) {
        // 1168: the service has no profile of that name (it was never
        // stored, or no network was picked).
        EXPECT_TRUE((f.listMode == 0 && last.error == f.error) || last.error == 1168)
            << "unexpected error " << last.error;
    }
    const bool succeeded = last.Succeeded();
    if (MustFail(f, nth)) {
        EXPECT_FALSE(succeeded) << "a failure shown as success";
    }
    if (MustSucceed(f, nth)) {
        EXPECT_TRUE(succeeded) << "a harmless fault stopped the login";
    }

    // Logout after a success: one outcome, and a refused disconnect is never
    // shown as done.
    if (succeeded) {
        ASSERT_EQ(1u, r.logout.size()) << "a logout tells one outcome";
        const Report& out = r.logout[0];
        EXPECT_EQ(Report::Channel::Logout, out.channel);
        if (out.kind == static_cast<int>(LogoutOutcome::Kind::LoggedOut)) {
            EXPECT_FALSE(r.aliveAfterLogout) << "logout reported while the link is still up";
        }
        if (out.kind == static_cast<int>(LogoutOutcome::Kind::ServiceFailed)) {
            EXPECT_TRUE(f.listMode == 0 && out.error == f.error) << out.error;
        }
        if (Is(f, L"WlanDisconnect") && (nth == 0 || nth == 1)) {
            EXPECT_EQ(r.logout, std::vector<Report>{LogoutFailedReport(WlanCall::Disconnect, f.error)});
        }
    }

    // Every handle and list given back; a close that the service refused
    // leaves its handle open there, which the tool cannot help.
    if (!Is(f, L"WlanCloseHandle")) {
        EXPECT_EQ(r.openHandles, 0u) << "client handle leaked";
    } else if (nth != 0) {
        EXPECT_LE(r.openHandles, 1u);
    }
    EXPECT_EQ(r.blocks, 0u) << "service list not released";
    EXPECT_EQ(r.freeErrors, 0u) << "bad WlanFreeMemory";

    EXPECT_EQ(r.log.find(L"Pa55-w0rd!"), std::wstring::npos) << "password in log.txt";
    EXPECT_EQ(r.console.find(L"Pa55-w0rd!"), std::wstring::npos) << "password on the console";
    EXPECT_EQ(r.journal.find("Pa55-w0rd!"), std::string::npos);
}

class InProcessSweep : public ::testing::TestWithParam<sweep::CallErrors> {
protected:
    void TearDown() override { WlanSimReset(); }
};

TEST_P(InProcessSweep, EveryErrorAtEveryUse)
{
    const sweep::CallErrors& c = GetParam();
    const DWORD uses = Uses().at(c.call);
    ASSERT_GT(uses, 0u) << "the clean story never makes this call";
    for (const Fault& f : sweep::FaultsOf(c, WLANSIM_LIST_EMPTY, WLANSIM_LIST_HUGE)) {
        // Each use the clean story reaches, one past it, and every use.
        for (DWORD nth = 0; nth <= uses + 1; ++nth) {
            CheckStory(f, nth, RunStory({Placed{f, nth}}));
        }
    }
}

// The login stopped at some point of its way (each case a little later):
// the stop returns within its wait, nothing is reported after it, and every
// handle and list is given back.
TEST_P(InProcessSweep, StoppedMidwayLeavesNothingBehind)
{
    const sweep::CallErrors& c = GetParam();
    int delay = 0;
    for (const Fault& f : sweep::FaultsOf(c, WLANSIM_LIST_EMPTY, WLANSIM_LIST_HUGE)) {
        for (DWORD nth = 0; nth <= 1; ++nth) {
            delay = (delay + 3) % 40;
            SCOPED_TRACE(sweep::Describe(f, nth) + " stopped after " + std::to_string(delay) + " ms");
            const StoryResult r = RunStory({Placed{f, nth}}, delay);
            EXPECT_TRUE(r.attemptEnded) << "the stop did not return in time";
            EXPECT_EQ(r.reportsAtStop, r.reportsLater) << "a report after the stop";
            if (!Is(f, L"WlanCloseHandle")) {
                EXPECT_EQ(r.openHandles, 0u) << "client handle leaked";
            }
            EXPECT_EQ(r.blocks, 0u) << "service list not released";
            EXPECT_EQ(r.freeErrors, 0u) << "bad WlanFreeMemory";
        }
    }
}

std::string CallName(const ::testing::TestParamInfo<sweep::CallErrors>& info)
{
    return sweep::Narrow(info.param.call);
}

INSTANTIATE_TEST_SUITE_P(Calls, InProcessSweep, ::testing::ValuesIn(sweep::DocumentedErrors()), CallName);

// A refused request whose reason text the service cannot give, and a row
// that is not connectable while the reason texts fail: the lines and the row
// carry a valid (empty) text, not whatever the buffer held before.
TEST(InProcessSweepDetails, FailedReasonTextsLeaveEmptyTexts)
{
    const StoryResult r =
        RunStory({Placed{Fault{L"WlanConnect", 5, 0}, 0}, Placed{Fault{L"WlanReasonCodeToString", 87, 0}, 0}});
    EXPECT_EQ(r.attempt, std::vector<Report>{ServiceFailedReport(WlanCall::Connect, 5)});
    EXPECT_NE(r.console.find(L"SSIDConnection 连接网络失败:\n"), std::wstring::npos) << sweep::Narrow(r.console);
    EXPECT_NE(r.log.find(L"连接网络失败-\r\n"), std::wstring::npos);
    const size_t end = r.log.find(L"连接网络失败-\r\n");
    EXPECT_EQ(r.log.substr(end + wcslen(L"连接网络失败-\r\n")), L"") << "the reason text was not empty";

    WlanSimReset();
    ASSERT_TRUE(WlanSimLoadScenarioText(kScenario));
    ASSERT_TRUE(WlanSimSetFault(L"WlanReasonCodeToString", 87, 0));
    TempDir dir;
    CWlanManager manager(OpenDiagLog(LogPathForModule(dir.File(L"Orvane.exe"))));
    std::vector<NetworkEntry> rows;
    ASSERT_TRUE(manager.GetSSIDList(L"Sweep Adapter", rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].ssid, L"Blocked");
    EXPECT_EQ(rows[1].connectable, 0);
    EXPECT_EQ(rows[1].reasonText, L"");
    WlanSimReset();
}

}  // namespace
