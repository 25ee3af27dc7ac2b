// The real Orvane.exe, started and closed 100 times, four at a time in
// separate sandboxes: each round logs on to an enterprise network and closes
// the dialog at a different point of the attempt (worker in its checks or
// profile step, in the watch, with its success or failure box open, right
// after the success), or logs out right after the success, or logs in a
// second time while a failed attempt's worker still runs. Closing is done by
// Esc, the close box or "退出" (where it is shown).
//
// After every round: exit code 0, no message box once the dialog's window is
// gone, the service's journal ending in "leaks handles=0 memory=0", no tool
// process left, and log.txt / config.ini telling the same story as the boxes
// the round saw. A failure names the round's plan and the seed;
// ORVANE_STRESS_SEED=<n> repeats the plans of a run.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/StorySupport.h"

using namespace e2e;

namespace {

const wchar_t kAccount[] = L"alice";
const wchar_t kPassword[] = L"Pa55-w0rd!";
const wchar_t* const kCredentialsText = ExpectedText(AttemptOutcome::Kind::CredentialsNotSet);
// A wrong password, or none stored: the service refuses the login.
const wchar_t* const kRefusedText = ExpectedText(FailureKind::CredentialsRefused);

const char kAdapter[] = "[interface]\nid = wifi0\nguid = {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F7}\n"
                        "description = Orvane Test Adapter\nstate = disconnected\n";
// Comes up about 0.8 s after the login with the right account.
const char kQuick[] = "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                      "accept_user = alice\naccept_password = Pa55-w0rd!\n"
                      "timeline = associating:100, authenticating:100\nalive = yes\n";
// Stays associating far longer than a round: the worker sits in its watch.
const char kSlow[] = "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                     "accept_user = alice\naccept_password = Pa55-w0rd!\n"
                     "timeline = associating:60000\n";
// The first credentials step fails, which ends that attempt; the next attempt
// gets through.
const char kFirstCredentialsFail[] = "[fault]\ncall = WlanSetProfileEapXmlUserData\nerror = 1206\nat = 1\n";

enum Kind {
    kCloseInChecks,        // close right after "登录": checks, profile step, request
    kCloseInWatch,         // close while the worker polls
    kCloseWithSuccessBox,  // close while the worker's success box is open
    kCloseWithFailureBox,  // close while a failure box of the worker is open
    kCloseAfterSuccess,    // close just after the success box went
    kLogoutAfterSuccess,   // log out just after the success box went, then close
    kSecondLogin,          // log in again after the credentials step failed
    kKinds
};
const char* const kKindNames[] = {
    "close-in-checks",      "close-in-watch", "close-with-success-box", "close-with-failure-box", "close-after-success",
    "logout-after-success", "second-login"};

enum CloseWay {
    kEscape,
    kCloseBox,
    kQuitButton,
    kWays
};
const char* const kWayNames[] = {"Esc", "close box", "退出"};

struct Plan {
    int index = 0;
    int kind = 0;
    int way = 0;
    DWORD delayMs = 0;  // where in its step the round acts
    bool variant = false;
    std::string Describe(unsigned seed) const
    {
        return "round " + std::to_string(index) + " (" + kKindNames[kind] + ", close by " + kWayNames[way] +
               ", delay " + std::to_string(delayMs) + " ms" + (variant ? ", variant" : "") + ", seed " +
               std::to_string(seed) + ")";
    }
};

// A round's plan depends only on the seed and its number.
Plan MakePlan(unsigned seed, int index)
{
    std::mt19937 random(seed * 7919u + static_cast<unsigned>(index));
    Plan plan;
    plan.index = index;
    plan.kind = index % kKinds;  // every kind equally often
    plan.way = static_cast<int>(random() % kWays);
    plan.delayMs = random() % 400;
    plan.variant = random() % 2 == 0;
    return plan;
}

unsigned StressSeed()
{
    const char* fixed = getenv("ORVANE_STRESS_SEED");
    if (fixed != nullptr && *fixed != '\0') return static_cast<unsigned>(strtoul(fixed, nullptr, 10));
    return static_cast<unsigned>(GetTickCount64() & 0x7fffffff);
}

size_t Count(const std::wstring& text, const std::wstring& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class Round {
public:
    Round(const Plan& plan, unsigned seed) : m_plan(plan), m_seed(seed) {}

    // Problems found; empty when the round went as it must.
    std::vector<std::string> Run()
    {
        std::string scenario = kAdapter;
        if (m_plan.kind == kCloseInWatch) {
            scenario += kSlow;
        } else {
            scenario += kQuick;
        }
        const bool failThroughFault =
            m_plan.kind == kSecondLogin || (m_plan.kind == kCloseWithFailureBox && m_plan.variant);
        if (failThroughFault) scenario += kFirstCredentialsFail;
        // A wrong password: the link ends down, the worker reports the drop.
        const bool wrongPassword = m_plan.kind == kCloseWithFailureBox && !m_plan.variant;

        Sandbox box(L"stress");
        if (!box.Ready() || !box.WriteScenario(scenario)) return Fail("sandbox not ready");
        App app(box);
        if (!app.Started()) return Fail("the tool did not start");
        m_app = &app;
        HWND dialog = app.WaitForDialog(20000);
        m_pid = app.Pid();
        if (dialog == nullptr) return Fail("no login dialog");
        m_dialog = dialog;
        if (!FillLogin(dialog, L"eduroam", kAccount, wrongPassword ? L"wrong-one" : kPassword, true))
            return Fail("the login view could not be filled");

        Click(dialog, IDOK);
        switch (m_plan.kind) {
        case kCloseInChecks:
            ::Sleep(m_plan.delayMs / 4);  // 0..100 ms: before the request is answered
            break;
        case kCloseInWatch:
            ::Sleep(600 + m_plan.delayMs * 2);  // past the two pauses, into the polls
            break;
        case kCloseWithSuccessBox:
            if (WaitForBox(kSuccessText).hwnd == nullptr) return m_problems;
            ::Sleep(m_plan.delayMs / 2);
            break;
        case kCloseWithFailureBox:
            if (WaitForBox(failThroughFault ? kCredentialsText : kRefusedText).hwnd == nullptr) return m_problems;
            ::Sleep(m_plan.delayMs / 2);
            break;
        case kCloseAfterSuccess: {
            const MessageBoxInfo info = WaitForBox(kSuccessText);
            if (info.hwnd == nullptr) return m_problems;
            CloseMessageBox(info.hwnd);
            ::Sleep(m_plan.delayMs / 4);
            break;
        }
        case kLogoutAfterSuccess:
            if (!LogoutRightAfterSuccess()) return m_problems;
            break;
        case kSecondLogin:
            if (!SecondLogin()) return m_problems;
            break;
        }

        Close();
        CheckEnd(box);
        m_app = nullptr;
        return m_problems;
    }

private:
    std::vector<std::string> Fail(const std::string& what)
    {
        Problem(what);
        return m_problems;
    }
    void Problem(const std::string& what)
    {
        m_problems.push_back(m_plan.Describe(m_seed) + ", pid " + std::to_string(m_pid) + ": " + what);
    }

    // The first box, which must show `text`; remembered for the end checks.
    MessageBoxInfo WaitForBox(const wchar_t* text)
    {
        MessageBoxInfo info = m_app->WaitForMessageBox(15000);
        if (info.hwnd == nullptr) {
            Problem("no message box \"" + WideToUtf8(text) + "\"");
        } else if (info.text != text) {
            Problem("box \"" + WideToUtf8(info.text) + "\" instead of \"" + WideToUtf8(text) + "\"");
            info.hwnd = nullptr;
        } else if (info.text == kSuccessText) {
            m_sawSuccess = true;
        }
        return info;
    }

    bool LogoutRightAfterSuccess()
    {
        const MessageBoxInfo info = WaitForBox(kSuccessText);
        if (info.hwnd == nullptr) return false;
        CloseMessageBox(info.hwnd);
        // At once, while the worker may still be finishing its report and
        // reading the address.
        if (!WaitUntil([&] { return IsVisible(m_dialog, IDC_BUTTON_LOGOUT); }, 8000)) {
            Problem("no connected view after the success");
            return false;
        }
        Click(m_dialog, IDC_BUTTON_LOGOUT);
        if (!WaitUntil([&] { return Idle(m_dialog); }, 8000)) {
            Problem("the logout did not bring the login view back with the inputs enabled");
            return false;
        }
        if (!m_app->NoMessageBoxFor(m_plan.delayMs + 300)) {
            Problem("a message box after the logout: \"" + WideToUtf8(m_app->WaitForMessageBox(0).text) + "\"");
            return false;
        }
        return true;
    }

    bool SecondLogin()
    {
        MessageBoxInfo info = WaitForBox(kCredentialsText);
        if (info.hwnd == nullptr) return false;
        CloseMessageBox(info.hwnd);
        if (!WaitUntil([&] { return InputsEnabled(m_dialog, true); }, 8000)) {
            Problem("the failed credentials step did not give the inputs back");
            return false;
        }
        // The refused credentials ended that attempt: nothing more comes of it.
        if (m_plan.variant && !m_app->NoMessageBoxFor(300)) {
            Problem("the failed attempt went on: \"" + WideToUtf8(m_app->WaitForMessageBox(0).text) + "\"");
            return false;
        }
        ::Sleep(m_plan.delayMs);
        Click(m_dialog, IDOK);
        info = m_app->WaitForMessageBox(15000);
        if (info.hwnd == nullptr || info.text != kSuccessText) {
            Problem("no success box of the second login" +
                    (info.hwnd == nullptr ? std::string() : ": \"" + WideToUtf8(info.text) + "\""));
            return false;
        }
        m_sawSuccess = true;
        if (!InputsEnabled(m_dialog, false)) Problem("a report of the old attempt enabled the inputs of the new one");
        CloseMessageBox(info.hwnd);
        if (!WaitUntil([&] { return Connected(m_dialog); }, 8000)) {
            Problem("no connected view after the second login");
            return false;
        }
        if (!m_app->NoMessageBoxFor(500)) {
            Problem("the old attempt reported again: \"" + WideToUtf8(m_app->WaitForMessageBox(0).text) + "\"");
            return false;
        }
        return true;
    }

    void Close()
    {
        int way = m_plan.way;
        // "退出" is hidden in the connected view, where a user cannot click it.
        if (way == kQuitButton && !IsVisible(m_dialog, IDCANCEL)) way = m_plan.variant ? kEscape : kCloseBox;
        switch (way) {
        case kEscape:
            // A box of the dialog's own holds the keyboard: Esc closes it
            // first, then the dialog (each box in turn, as the user would).
            for (int i = 0; i < 4 && ::IsWindow(m_dialog); ++i) {
                const std::vector<HWND> boxes = m_app->MessageBoxes();
                PressKey(boxes.empty() ? m_dialog : boxes.front(), VK_ESCAPE);
                WaitUntil([&] { return !::IsWindow(m_dialog) || (!boxes.empty() && !::IsWindow(boxes.front())); },
                          1000);
            }
            break;
        case kCloseBox: SysCommand(m_dialog, SC_CLOSE); break;
        case kQuitButton: Click(m_dialog, IDCANCEL); break;
        }
        // From the moment the window is gone until the process ends, no box.
        const ULONGLONG start = ::GetTickCount64();
        while (::IsWindow(m_dialog) && m_app->IsRunning() && ::GetTickCount64() - start < 15000) ::Sleep(5);
        if (::IsWindow(m_dialog)) {
            Problem("the dialog did not close");
            return;
        }
        while (m_app->IsRunning() && ::GetTickCount64() - start < 20000) {
            for (HWND b : m_app->MessageBoxes()) {
                Problem("message box after the dialog was gone: \"" + WideToUtf8(ReadMessageBox(b).text) + "\"");
                return;
            }
            ::Sleep(5);
        }
    }

    void CheckEnd(const Sandbox& box)
    {
        DWORD exitCode = 1;
        if (!m_app->WaitForExit(15000, &exitCode)) {
            Problem("the tool did not end");
            m_app->Kill();
            return;
        }
        if (exitCode != 0) Problem("exit code " + std::to_string(exitCode));

        std::string journal = box.ReadJournal();
        while (!journal.empty() && (journal.back() == '\n' || journal.back() == '\r')) journal.pop_back();
        const size_t last = journal.find_last_of('\n');
        const std::string lastLine = journal.substr(last == std::string::npos ? 0 : last + 1);
        if (lastLine != "leaks handles=0 memory=0") Problem("journal ends with \"" + lastLine + "\"");

        const Sandbox::LogFile log = box.ReadLog();
        if (!log.exists || !log.hasBom) {
            Problem("log.txt missing or without its byte-order mark");
        } else {
            const size_t successes = Count(log.text, L"wifi已经连接成功");
            const size_t attempts = m_plan.kind == kSecondLogin ? 2 : 1;
            if (successes > attempts) Problem("log.txt: more successes than attempts");
            if (m_sawSuccess && successes == 0) Problem("a success box, but no success in log.txt");
            if (log.text.find(kPassword) != std::wstring::npos) Problem("log.txt holds the password in clear");
        }

        // The account is kept after every success the dialog got, also when
        // it was closing meanwhile; never without a success.
        const bool saved = box.ReadConfig().find(L"[alice]") != std::wstring::npos;
        const bool loggedSuccess = log.text.find(L"wifi已经连接成功") != std::wstring::npos;
        if (m_sawSuccess && !saved) Problem("a success box, but the account was not saved");
        if (saved && !loggedSuccess) Problem("the account was saved without a success");
        if (box.ReadConfig().find(kPassword) != std::wstring::npos) Problem("config.ini holds the password in clear");
    }

    const Plan m_plan;
    const unsigned m_seed;
    App* m_app = nullptr;
    HWND m_dialog = nullptr;
    DWORD m_pid = 0;
    bool m_sawSuccess = false;
    std::vector<std::string> m_problems;
};

// The Orvane.exe processes still running, as "pid (parent pid)".
std::string LeftProcesses()
{
    std::string list;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return list;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"Orvane.exe") == 0) {
            list +=
                std::to_string(entry.th32ProcessID) + " (parent " + std::to_string(entry.th32ParentProcessID) + ") ";
        }
    }
    ::CloseHandle(snapshot);
    return list;
}

TEST(LoginCloseStress, HundredRoundsFourAtATime)
{
    const unsigned seed = StressSeed();
    printf("stress seed %u (ORVANE_STRESS_SEED=%u repeats the plans)\n", seed, seed);
    const int kRounds = 100;
    const int kAtATime = 4;

    std::atomic<int> next{0};
    std::mutex lock;
    std::vector<std::string> problems;
    std::vector<int> failedRounds(kKinds, 0);
    const ULONGLONG start = ::GetTickCount64();
    std::vector<std::thread> runners;
    for (int t = 0; t < kAtATime; ++t) {
        runners.emplace_back([&] {
            for (int index = next++; index < kRounds; index = next++) {
                const Plan plan = MakePlan(seed, index);
                const std::vector<std::string> found = Round(plan, seed).Run();
                std::lock_guard<std::mutex> guard(lock);
                problems.insert(problems.end(), found.begin(), found.end());
                if (!found.empty()) ++failedRounds[plan.kind];
            }
        });
    }
    for (std::thread& runner : runners) runner.join();
    const double seconds = static_cast<double>(::GetTickCount64() - start) / 1000.0;
    printf("%d rounds, %d at a time, in %.1f s\n", kRounds, kAtATime, seconds);

    for (const std::string& p : problems) ADD_FAILURE() << p;
    for (int k = 0; k < kKinds; ++k) {
        if (failedRounds[k] != 0) printf("%s: %d rounds failed\n", kKindNames[k], failedRounds[k]);
    }
    if (!WaitUntil([] { return ToolProcesses() == 0; }, 5000)) {
        ADD_FAILURE() << "tool processes left after all rounds: " << LeftProcesses();
    }
}

}  // namespace
