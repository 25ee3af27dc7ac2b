// Many login attempts against the simulated service, ended at random moments
// from the test's thread while the worker reports: logout, stop, a new login,
// the listener going away, and a second login while a failed attempt's worker
// still runs. Reports are posted to the test's thread and handled there, as
// the dialog does; the listener behaves like the dialog: it may hold a report
// for a while in a "message box" (a loop serving the thread's messages, in
// which later reports wait their turn) or send to a window (the dialog's
// controls).
//
// Every worker thread is known before it runs (the manager's thread start is
// replaced), and each report is tagged with the thread that posted it: once
// the call that ended an attempt has returned, no report of that attempt's
// worker may be handled.
//
// The seed is printed; ORVANE_STRESS_SEED=<n> repeats a run.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/wlan/wlan_sim_fixture.h"

using namespace wlantest;

namespace {

const wchar_t kAdapter[] = L"Sim Wireless Adapter";
const wchar_t kAccount[] = L"alice";
const wchar_t kPassword[] = L"s3cret!";
const wchar_t kWrongPassword[] = L"not-it";

// eduroam comes up after ~40 ms with the right account; with a wrong one, or
// without stored credentials, its timeline ends disconnected: the watch then
// sees the drop. "far" never comes up within a round.
const char kScenario[] = "[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
                         "description = Sim Wireless Adapter\nstate = disconnected\n"
                         "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                         "accept_user = alice\naccept_password = s3cret!\n"
                         "timeline = associating:20, authenticating:20\nalive = yes\n"
                         "[network]\nssid = far\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                         "accept_user = alice\naccept_password = s3cret!\n"
                         "timeline = associating:60000\n";

unsigned StressSeed()
{
    const char* fixed = getenv("ORVANE_STRESS_SEED");
    if (fixed != nullptr && *fixed != '\0') return static_cast<unsigned>(strtoul(fixed, nullptr, 10));
    return static_cast<unsigned>(GetTickCount64() & 0x7fffffff);
}

// --- worker threads by id ---------------------------------------------------------

std::mutex g_threadsLock;
std::set<DWORD> g_endedWorkers;  // workers whose attempt has been ended
DWORD g_currentWorker = 0;

HANDLE StartKnownWorker(LPTHREAD_START_ROUTINE proc, void* param)
{
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, proc, param, CREATE_SUSPENDED, &id);
    if (thread == nullptr) return nullptr;
    {
        std::lock_guard<std::mutex> guard(g_threadsLock);
        g_endedWorkers.erase(id);  // an id of a thread that has gone may come again
        g_currentWorker = id;
    }
    ResumeThread(thread);
    return thread;
}

DWORD CurrentWorker()
{
    std::lock_guard<std::mutex> guard(g_threadsLock);
    return g_currentWorker;
}

// --- which worker posted a report ----------------------------------------------------

std::map<unsigned, DWORD> g_postedBy;  // attempt number -> the thread that posted its reports
DWORD g_handling = 0;                 // the poster of the report being handed to the listener

// Notes the posting thread of each report, then posts it on.
class TaggingSink : public CAttemptReportSink {
public:
    explicit TaggingSink(std::shared_ptr<CAttemptReportSink> inner) : m_inner(std::move(inner)) {}
    void Post(const AttemptReport& report) override
    {
        {
            std::lock_guard<std::mutex> guard(g_threadsLock);
            g_postedBy[report.attempt] = GetCurrentThreadId();
        }
        m_inner->Post(report);
    }

private:
    std::shared_ptr<CAttemptReportSink> m_inner;
};

// --- waiting like the dialog's thread ---------------------------------------------------

// Serves this thread's messages (sent and posted) for ms, or until done().
template <class Done>
bool PumpUntil(DWORD ms, const Done& done)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent >= ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms - spent < 5 ? ms - spent : 5), QS_ALLINPUT);
    }
}

// --- a hang is a failure with its round, not a test time-out -------------------------------

class Watchdog {
public:
    explicit Watchdog(DWORD limitMs) : m_limitMs(limitMs)
    {
        Progress("start");
        m_thread = CreateThread(nullptr, 0, &Watchdog::Run, this, 0, nullptr);
    }
    ~Watchdog()
    {
        m_stop = true;
        if (m_thread != nullptr) {
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
        }
    }
    void Progress(const std::string& where)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_where = where;
        m_last = GetTickCount64();
    }

private:
    static DWORD WINAPI Run(void* self)
    {
        auto* dog = static_cast<Watchdog*>(self);
        while (!dog->m_stop) {
            Sleep(100);
            std::lock_guard<std::mutex> guard(dog->m_lock);
            if (GetTickCount64() - dog->m_last > dog->m_limitMs) {
                fprintf(stderr, "HANG: no progress for %lu ms at: %s\n", dog->m_limitMs, dog->m_where.c_str());
                fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
        return 0;
    }

    DWORD m_limitMs;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::string m_where;
    ULONGLONG m_last = 0;
    HANDLE m_thread = nullptr;
};

// --- the listener ----------------------------------------------------------------------

struct Seen {
    DWORD thread;
    wlantest::Report report;
};

std::string Show(const wlantest::Report& report)
{
    std::ostringstream text;
    PrintTo(report, &text);
    return text.str();
}

// Reports of a worker whose attempt was ended count as violations; the
// listener otherwise behaves as the dialog does, at random: returns at once,
// holds the report for a few ms, sends to the test thread's window, or holds
// it in a "message box" until the test closes the boxes.
class StressListener : public CWlanConnectionListener {
public:
    StressListener(unsigned seed, DWORD testThread) : m_random(seed), m_testThread(testThread)
    {
        m_boxesClosed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_sawCredentialsNotSet = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_sawSuccess = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~StressListener()
    {
        CloseHandle(m_boxesClosed);
        CloseHandle(m_sawCredentialsNotSet);
        CloseHandle(m_sawSuccess);
    }

    void OnAttemptPhase(ConnectPhase) override {}
    void OnAttemptOutcome(const AttemptOutcome& outcome) override { Report(wlantest::ReportOf(outcome)); }
    void OnLogoutOutcome(const LogoutOutcome& outcome) override { Report(wlantest::ReportOf(outcome)); }
    void OnNetworkListError(WlanCall call, DWORD error) override { Report(wlantest::ListErrorReport(call, error)); }

    void SetWindow(HWND window) { m_window = window; }
    // The boxes of failed attempts (time-out, refusal, credentials not set)
    // wait until CloseBoxes.
    void HoldTimeoutBoxes(bool hold) { m_holdTimeoutBoxes = hold; }
    // As the closing dialog does: open boxes end, new ones are refused.
    void CloseBoxes() { SetEvent(m_boxesClosed); }
    void AllowBoxes() { ResetEvent(m_boxesClosed); }
    // Runs once, inside the next held box, with the worker whose report it shows.
    void OnNextHeldBox(std::function<void(DWORD worker)> action) { m_inBoxAction = std::move(action); }

    void ClearRound()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_seen.clear();
        ResetEvent(m_sawCredentialsNotSet);
        ResetEvent(m_sawSuccess);
    }
    std::vector<Seen> Round()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen;
    }
    HANDLE SawCredentialsNotSet() const { return m_sawCredentialsNotSet; }
    HANDLE SawSuccess() const { return m_sawSuccess; }
    // Whether a report of this worker has been held in a box.
    bool WasInBox(DWORD thread)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_wasInBox.count(thread) != 0;
    }

    // Called once the call that ended the attempt of `worker` has returned.
    // byNewConnect: the call was the next Connect, whose worker may have been
    // given the old thread's id (the old thread is gone then).
    void AttemptEnded(DWORD worker, const std::string& how, bool byNewConnect = false)
    {
        if (worker == 0) return;
        {
            std::lock_guard<std::mutex> threads(g_threadsLock);
            if (!(byNewConnect && worker == g_currentWorker)) g_endedWorkers.insert(worker);
        }
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_inFlight[worker] != 0) {
            m_violations.push_back("a report of the ended attempt was still running after " + how + " returned");
        }
    }

    std::vector<std::string> Violations()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_violations;
    }
    void AddViolation(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_violations.push_back(text);
    }
    int WindowCalls() const { return m_windowCalls.load(); }
    void CountWindowCall() { ++m_windowCalls; }

private:
    void Report(const wlantest::Report& report)
    {
        // The worker that posted the report; the test's own thread for the
        // reports the manager makes on the caller's thread.
        DWORD self = GetCurrentThreadId();
        {
            std::lock_guard<std::mutex> threads(g_threadsLock);
            if (g_handling != 0) self = g_handling;
            g_handling = 0;
        }
        int behaviour = 0;
        DWORD holdMs = 0;
        {
            std::lock_guard<std::mutex> threads(g_threadsLock);
            if (g_endedWorkers.count(self) != 0) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_violations.push_back("late report " + Show(report) + " from the worker of an ended attempt");
            }
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_seen.push_back(Seen{self, report});
            ++m_inFlight[self];
            behaviour = static_cast<int>(m_random() % 4);
            holdMs = 1 + m_random() % 15;
            if (report.Is(AttemptOutcome::Kind::CredentialsNotSet)) SetEvent(m_sawCredentialsNotSet);
            if (report.Succeeded()) SetEvent(m_sawSuccess);
        }
        if (self != m_testThread) {
            // The box that ends a failed attempt: the time-out, the service's
            // refusal, or credentials it did not take.
            const bool timeoutBox = (report.Is(AttemptOutcome::Kind::TimedOut) ||
                                     report.Is(AttemptOutcome::Kind::AuthenticationFailed) ||
                                     report.Is(AttemptOutcome::Kind::CredentialsNotSet)) &&
                                    m_holdTimeoutBoxes.load();
            if (timeoutBox) {
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_wasInBox.insert(self);
                }
                std::function<void(DWORD)> action;
                action.swap(m_inBoxAction);
                if (action) action(self);
                // Bounded, so a fault shows as a failed check rather than a hang.
                PumpUntil(5000, [this] { return WaitForSingleObject(m_boxesClosed, 0) == WAIT_OBJECT_0; });
            } else if (behaviour == 1) {
                // A box the user closes quickly; a closing dialog ends it at once.
                PumpUntil(holdMs, [this] { return WaitForSingleObject(m_boxesClosed, 0) == WAIT_OBJECT_0; });
            } else if (behaviour >= 2 && m_window != nullptr) {
                // The dialog's control changes: handled on the test's thread.
                DWORD_PTR result = 0;
                if (!SendMessageTimeoutW(m_window, WM_APP, 0, 0, SMTO_NORMAL, 5000, &result)) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_violations.push_back("a report's message to the test's window was not served within 5 s");
                }
            }
        }
        std::lock_guard<std::mutex> guard(m_lock);
        --m_inFlight[self];
    }

    std::mutex m_lock;
    std::mt19937 m_random;
    const DWORD m_testThread;
    HWND m_window = nullptr;
    std::atomic<bool> m_holdTimeoutBoxes{false};
    HANDLE m_boxesClosed;
    HANDLE m_sawCredentialsNotSet;
    HANDLE m_sawSuccess;
    std::atomic<int> m_windowCalls{0};
    std::vector<Seen> m_seen;
    std::map<DWORD, int> m_inFlight;
    std::set<DWORD> m_wasInBox;
    std::function<void(DWORD)> m_inBoxAction;  // this thread only
    std::vector<std::string> m_violations;
};

StressListener* g_windowListener = nullptr;

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        if (g_windowListener != nullptr) g_windowListener->CountWindowCall();
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class StressTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        m_seed = StressSeed();
        printf("stress seed %u (ORVANE_STRESS_SEED=%u repeats it)\n", m_seed, m_seed);
        m_random.seed(m_seed);
        m_stress = std::make_unique<StressListener>(m_seed ^ 0x5a5a5a5au, GetCurrentThreadId());
        g_windowListener = m_stress.get();

        WNDCLASSW wc{};
        wc.lpfnWndProc = &TestWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvaneStressWindow";
        RegisterClassW(&wc);
        m_window = CreateWindowW(L"OrvaneStressWindow", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_stress->SetWindow(m_window);

        Load(kScenario);
        std::vector<NetworkEntry> rows;
        ASSERT_TRUE(Manager().GetSSIDList(kAdapter, rows));
        Manager().m_pListener = m_stress.get();
        Manager().m_startWorker = &StartKnownWorker;
        Manager().SetReportSink(std::make_shared<TaggingSink>(m_pump->Sink()));
        m_pump->m_beforeDelivery = [](const AttemptReport& report) {
            std::lock_guard<std::mutex> guard(g_threadsLock);
            // A phase report never reaches the listener's Report, which is
            // what takes the poster back: it must not be left for the next.
            g_handling = report.outcome ? g_postedBy[report.attempt] : 0;
        };
        // Watch of 60 polls 5 ms apart: a round never waits long for a worker
        // that is left to end by itself.
        Manager().m_timing = FastTiming(5, 60);
    }

    void TearDown() override
    {
        // The manager goes first (it ends any attempt), then the listener.
        m_manager.reset();
        g_windowListener = nullptr;
        for (const std::string& v : m_stress->Violations()) ADD_FAILURE() << v << " (seed " << m_seed << ")";
        if (m_window != nullptr) DestroyWindow(m_window);
        ManagerTest::TearDown();
        std::lock_guard<std::mutex> guard(g_threadsLock);
        g_endedWorkers.clear();
        g_currentWorker = 0;
        g_postedBy.clear();
        g_handling = 0;
    }

    unsigned Next(unsigned bound) { return static_cast<unsigned>(m_random() % bound); }

    // Runs an ending call and checks it comes back in bounded time.
    template <class Call>
    void Timed(const char* what, DWORD limitMs, int round, Call call)
    {
        const ULONGLONG start = GetTickCount64();
        call();
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent > limitMs) {
            m_stress->AddViolation(std::string(what) + " took " + std::to_string(spent) + " ms in round " +
                                   std::to_string(round));
        }
    }

    // No client handle or service list left once the attempt is over (a worker
    // left behind inside a call gets a moment to finish it).
    void ExpectServiceReleased(int round, const char* after)
    {
        const bool released =
            PumpUntil(1000, [] { return WlanSimOpenHandleCount() == 0 && WlanSimOutstandingBlockCount() == 0; });
        if (!released) {
            m_stress->AddViolation(std::string("after ") + after + " in round " + std::to_string(round) + ": " +
                                   std::to_string(WlanSimOpenHandleCount()) + " handles, " +
                                   std::to_string(WlanSimOutstandingBlockCount()) + " lists still held");
        }
    }

    std::unique_ptr<StressListener> m_stress;
    HWND m_window = nullptr;
    unsigned m_seed = 0;
    std::mt19937 m_random;
};

// Connect, then at a random moment (checks, profile step, request, watch,
// inside a report, after the success) one of: logout, stop, a new login, the
// listener withdrawn. Ends of attempts are bounded and final.
TEST_F(StressTest, LoginEndedAtRandomMomentsByLogoutStopNewLoginOrDetach)
{
    Watchdog dog(15000);
    const int kRounds = 250;
    bool attemptRunning = false;
    int counts[4] = {};
    ULONGLONG spentMs[4] = {};
    for (int round = 0; round < kRounds; ++round) {
        dog.Progress("round " + std::to_string(round) + " seed " + std::to_string(m_seed));
        m_stress->ClearRound();
        const wchar_t* network = Next(8) == 0 ? L"far" : L"eduroam";
        const wchar_t* password = Next(4) == 0 ? kWrongPassword : kPassword;
        if (!attemptRunning) {
            ASSERT_TRUE(Manager().Connect(kAccount, kAdapter, network, password));
            attemptRunning = true;
        }
        // Up to ~120 ms covers every step of an attempt at these timings;
        // sometimes the test waits for the success and ends right after it.
        const bool comesUp = network == std::wstring(L"eduroam") && password == kPassword;
        if (comesUp && Next(4) == 0) {
            PumpUntil(1500, [&] { return WaitForSingleObject(m_stress->SawSuccess(), 0) == WAIT_OBJECT_0; });
            Pump(Next(3));
        } else {
            Pump(Next(120));
        }

        const DWORD worker = CurrentWorker();
        const int action = static_cast<int>(Next(4));
        ++counts[action];
        const ULONGLONG actionStart = GetTickCount64();
        switch (action) {
        case 0:
            dog.Progress("DisConnect, round " + std::to_string(round));
            Timed("DisConnect", 2600, round, [&] { Manager().DisConnect(); });
            // Only a DisConnect that reached the service ends the attempt.
            if (Manager().LoginInterface().empty()) m_stress->AttemptEnded(worker, "DisConnect");
            // DisConnect may find the interface already down and keep the
            // attempt; the stop that follows is what a closing dialog adds.
            Timed("StopConnection", 2600, round, [&] { Manager().StopConnection(); });
            m_stress->AttemptEnded(worker, "StopConnection");
            attemptRunning = false;
            ExpectServiceReleased(round, "DisConnect");
            break;
        case 1:
            dog.Progress("StopConnection, round " + std::to_string(round));
            Timed("StopConnection", 2600, round, [&] { Manager().StopConnection(); });
            m_stress->AttemptEnded(worker, "StopConnection");
            attemptRunning = false;
            ExpectServiceReleased(round, "StopConnection");
            break;
        case 2:
            dog.Progress("Connect over a running attempt, round " + std::to_string(round));
            Timed("Connect", 2600, round,
                  [&] { ASSERT_TRUE(Manager().Connect(kAccount, kAdapter, network, password)); });
            m_stress->AttemptEnded(worker, "the next Connect", true);
            attemptRunning = true;
            break;
        case 3:
            dog.Progress("DetachListener, round " + std::to_string(round));
            m_stress->CloseBoxes();
            Timed("DetachListener", 2600, round, [&] { Manager().DetachListener(); });
            m_stress->AttemptEnded(worker, "DetachListener");
            m_stress->AllowBoxes();
            EXPECT_EQ(Manager().m_pListener, nullptr);
            Manager().m_pListener = m_stress.get();
            attemptRunning = false;
            ExpectServiceReleased(round, "DetachListener");
            break;
        }
        spentMs[action] += GetTickCount64() - actionStart;
        if (!m_stress->Violations().empty()) break;
    }
    Manager().StopConnection();
    printf("rounds (ms spent ending): %d logout (%llu), %d stop (%llu), %d new login (%llu), %d detach (%llu); "
           "%d window calls served\n",
           counts[0], spentMs[0], counts[1], spentMs[1], counts[2], spentMs[2], counts[3], spentMs[3],
           m_stress->WindowCalls());
    EXPECT_EQ(0u, WlanSimOpenHandleCount());
    EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
}

// A watch far longer than the 2000 ms a stop waits: the stop has to end the
// worker itself, wherever it is (a pause, a service call, a report sending to
// the test's window), and nothing of it may follow.
TEST_F(StressTest, StopsThatOutwaitTheWorkerEndItWithoutALateReport)
{
    Watchdog dog(15000);
    Manager().m_timing = FastTiming(5, 2000);  // about 10 s of polls
    const int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        dog.Progress("long watch, round " + std::to_string(round) + " seed " + std::to_string(m_seed));
        m_stress->ClearRound();
        ASSERT_TRUE(Manager().Connect(kAccount, kAdapter, L"far", kPassword));
        const DWORD worker = CurrentWorker();
        Pump(50 + Next(200));
        if (round % 2 == 0) {
            Timed("StopConnection", 2600, round, [&] { Manager().StopConnection(); });
            m_stress->AttemptEnded(worker, "StopConnection");
        } else {
            Timed("Connect over a long watch", 2600, round,
                  [&] { ASSERT_TRUE(Manager().Connect(kAccount, kAdapter, L"far", kPassword)); });
            m_stress->AttemptEnded(worker, "the next Connect", true);
            const DWORD next = CurrentWorker();
            Pump(Next(100));
            Timed("StopConnection", 2600, round, [&] { Manager().StopConnection(); });
            m_stress->AttemptEnded(next, "StopConnection");
        }
        ExpectServiceReleased(round, "a stop that outwaited the worker");
        // The worker, ended or not, stays silent from here on.
        Pump(30);
        if (!m_stress->Violations().empty()) break;
    }

    // A report's box stays open longer than a stop waits for a worker (the
    // user closes it later), and the stop or the dialog's teardown comes
    // while it is open: the stop does not wait for the box, and nothing of
    // the attempt follows it.
    Manager().m_timing = FastTiming(5, 60);
    m_stress->HoldTimeoutBoxes(true);
    for (int round = 0; round < 2; ++round) {
        dog.Progress("stop during a long report, round " + std::to_string(round));
        m_stress->ClearRound();
        ASSERT_TRUE(Manager().Connect(kAccount, kAdapter, L"eduroam", kWrongPassword));
        const DWORD worker = CurrentWorker();
        StressListener* listener = m_stress.get();
        std::thread user;
        bool stopped = false;
        m_stress->OnNextHeldBox([&](DWORD boxed) {
            if (boxed != worker) return;
            user = std::thread([listener] {
                Sleep(2500);
                listener->CloseBoxes();
            });
            Timed(round == 0 ? "StopConnection" : "DetachListener", 4000, round, [&] {
                if (round == 0) {
                    Manager().StopConnection();
                } else {
                    Manager().DetachListener();
                    Manager().m_pListener = m_stress.get();
                }
            });
            stopped = true;
        });
        ASSERT_TRUE(PumpUntil(8000, [&] { return stopped; }));
        m_stress->AttemptEnded(worker, round == 0 ? "StopConnection" : "DetachListener");
        user.join();
        m_stress->AllowBoxes();
        ExpectServiceReleased(round, "a stop during a long report");
        Pump(30);
    }
    m_stress->HoldTimeoutBoxes(false);
}

// The credentials step fails (the service refuses them): the attempt ends
// with that outcome, whose box is sometimes held while the user reads it,
// and the worker finishes behind it. A second login then ends the old attempt
// as the dialog does (boxes closed, CancelAttempt, Connect) or through
// Connect alone; the new attempt gets exactly its own success, nothing of the
// old one.
TEST_F(StressTest, SecondLoginWhileTheFailedAttemptsWorkerRuns)
{
    Watchdog dog(15000);
    const int kRounds = 150;
    int heldInBox = 0;
    for (int round = 0; round < kRounds; ++round) {
        dog.Progress("round " + std::to_string(round) + " seed " + std::to_string(m_seed));
        m_stress->ClearRound();
        const bool holdBox = Next(3) == 0;
        m_stress->HoldTimeoutBoxes(holdBox);
        if (holdBox) {
            // The box the user reads for a moment and closes.
            StressListener* listener = m_stress.get();
            const DWORD readMs = Next(30);
            m_stress->OnNextHeldBox([listener, readMs](DWORD) {
                PumpUntil(readMs, [] { return false; });
                listener->CloseBoxes();
            });
        }
        ASSERT_TRUE(WlanSimSetFault(L"WlanSetProfileEapXmlUserData", 1206, 0));
        ASSERT_TRUE(Manager().Connect(kAccount, kAdapter, L"eduroam", kPassword));
        const DWORD oldWorker = CurrentWorker();
        ASSERT_TRUE(PumpUntil(3000, [&] {
            return WaitForSingleObject(m_stress->SawCredentialsNotSet(), 0) == WAIT_OBJECT_0;
        })) << "credentials not refused in round " << round << " (seed " << m_seed << ")";
        WlanSimClearFaults();
        if (holdBox) {
            if (PumpUntil(3000, [&] { return m_stress->WasInBox(oldWorker); })) {
                ++heldInBox;
            } else {
                std::string seen;
                for (const Seen& s : m_stress->Round())
                    seen += (s.thread == oldWorker ? " old:" : " other:") + Show(s.report);
                printf("round %d: no held box; reports%s\n", round, seen.c_str());
            }
        } else {
            Pump(Next(100));
        }

        m_stress->OnNextHeldBox(nullptr);  // a box that did not come does not take a later one
        dog.Progress("second login, round " + std::to_string(round));
        const bool likeTheDialog = Next(2) == 0;
        Timed("second login", 2600, round, [&] {
            if (likeTheDialog) {
                m_stress->CloseBoxes();
                Manager().CancelAttempt();
                m_stress->AllowBoxes();
                m_stress->AttemptEnded(oldWorker, "CancelAttempt");
            } else {
                m_stress->CloseBoxes();  // Connect alone cannot end a box
            }
            ASSERT_TRUE(Manager().Connect(kAccount, kAdapter, L"eduroam", kPassword));
            if (!likeTheDialog) m_stress->AllowBoxes();
        });
        m_stress->AttemptEnded(oldWorker, "the next Connect", true);
        const DWORD newWorker = CurrentWorker();
        ASSERT_TRUE(PumpUntil(3000, [&] { return WaitForSingleObject(m_stress->SawSuccess(), 0) == WAIT_OBJECT_0; }))
            << "the second login did not come up in round " << round << " (seed " << m_seed << ")";
        Pump(Next(20));

        dog.Progress("logout, round " + std::to_string(round));
        Timed("DisConnect", 2600, round, [&] { Manager().DisConnect(); });
        if (Manager().LoginInterface().empty()) m_stress->AttemptEnded(newWorker, "DisConnect");
        Manager().StopConnection();
        m_stress->AttemptEnded(newWorker, "StopConnection");

        std::vector<Seen> ofNew;
        for (const Seen& s : m_stress->Round())
            if (s.thread == newWorker && newWorker != oldWorker) ofNew.push_back(s);
        if (newWorker != oldWorker) {
            EXPECT_EQ(ofNew.size(), 1u) << "round " << round << " (seed " << m_seed << ")";
            if (!ofNew.empty()) {
                EXPECT_TRUE(ofNew[0].report.Succeeded())
                    << "round " << round << ": the new attempt got " << Show(ofNew[0].report);
            }
        }
        ExpectServiceReleased(round, "logout");
        if (!m_stress->Violations().empty() || HasFailure()) break;
    }
    m_stress->HoldTimeoutBoxes(false);
    printf("%d of %d rounds had the old attempt's outcome held in a box\n", heldInBox, kRounds);
    EXPECT_GT(heldInBox, 0) << "no round reached the held box";
}

}  // namespace
