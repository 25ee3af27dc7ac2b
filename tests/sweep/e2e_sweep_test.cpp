// Fault sweep through the real Orvane.exe: for each call and each error
// documented for it (and empty and huge lists for the list calls), at the
// use that matters, the whole story runs: start-up, a login on "eduroam"
// with "保存密码" ticked, the success message, the logout, the exit. Every
// case names the messages the dialog must show and the state it must end
// in; besides, the tool must end with exit code 0 and give back every handle
// and list of the service, and config.ini must stay byte for byte the same
// unless the login came up.
//
// A case costs a tool start and end (a few seconds under Wine), so several
// sandboxes run at once; the table is split over two programs that CTest
// runs side by side (SWEEP_PART 1: start-up and list calls, 2: the login
// and the logout).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/StorySupport.h"
#include "tests/sweep/fault_table.h"

using namespace e2e;

namespace {

const char kScenario[] =
    "[interface]\n"
    "guid = {5EE1D0C7-0000-4000-8000-00000000E2E0}\n"
    "description = Sweep Adapter\n"
    "state = disconnected\n"
    "[network]\n"
    "ssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
    "accept_user = alice\naccept_password = Pa55-w0rd!\n"
    "timeline = associating:100, authenticating:100\n"
    "[network]\n"
    "ssid = Blocked\nauth = open\ncipher = none\nconnectable = no\nnot_connectable_reason = 0x20001\n";

const wchar_t kAccount[] = L"alice";
const wchar_t kPassword[] = L"Pa55-w0rd!";
using Kind = AttemptOutcome::Kind;

// What the dialog shows for an outcome of this kind.
std::wstring M(Kind kind)
{
    const wchar_t* text = ExpectedText(kind);
    return text != nullptr ? text : L"";
}

// What the dialog shows for a failed 802.1X authentication of this kind.
std::wstring A(FailureKind failure)
{
    return ExpectedText(failure);
}

// What the dialog shows for an error of the service passed on unchanged.
std::wstring Raw(DWORD code)
{
    return ServiceErrorMessage(code);
}

using Texts = std::vector<std::wstring>;

// The messages in order, empty ones left out.
Texts Shown(std::initializer_list<std::wstring> texts)
{
    Texts out;
    for (const std::wstring& t : texts) {
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

enum class End {
    Idle,
    Connected
};

struct Case {
    std::string call;
    DWORD error = 0;   // or a list fault:
    std::string list;  // "empty", "huge"
    DWORD at = 1;
    Texts startup;  // messages while the dialog starts
    Texts login;    // messages after "登录"
    End loginEnd = End::Idle;
    Texts logout;  // after "注销退出" (only when connected)
    End logoutEnd = End::Idle;
    int leakedHandles = 0;  // a close the service refused stays open there
    DWORD loginLimitMs = 45000;
};

std::string Describe(const Case& c)
{
    std::string s = c.call + (c.list.empty() ? " error=" + std::to_string(c.error) : " list=" + c.list);
    return s + (c.at == 0 ? std::string(" at=always") : " at=" + std::to_string(c.at));
}

Case Make(const std::string& call, DWORD error, DWORD at, Texts startup, Texts login, End loginEnd)
{
    Case c;
    c.call = call;
    c.error = error;
    c.at = at;
    c.startup = std::move(startup);
    c.login = std::move(login);
    c.loginEnd = loginEnd;
    return c;
}

Case WithList(Case c, const std::string& list)
{
    c.list = list;
    c.error = 0;
    return c;
}

const sweep::CallErrors& ErrorsOf(const std::string& call)
{
    for (const sweep::CallErrors& c : sweep::DocumentedErrors()) {
        if (sweep::Narrow(c.call) == call) return c;
    }
    static const sweep::CallErrors none{L"", {}, false};
    return none;
}

// Uses by the start-up (one interface, two rows, one not connectable):
// WlanOpenHandle/WlanEnumInterfaces/WlanCloseHandle twice (interface list,
// network list), the network and profile lists and one reason text once.
// The first use of a login is therefore the 3rd of those three calls and
// the 1st of the profile, credentials, connect and reachability calls.
std::vector<Case> StartupCases()
{
    std::vector<Case> cases;
    // Interface list at start-up: no adapter, so the login meets no interface.
    for (DWORD e : ErrorsOf("WlanEnumInterfaces").errors) {
        cases.push_back(Make("WlanEnumInterfaces", e, 1, {kNoAdapterText}, Shown({M(Kind::AdapterStateUnknown)}), End::Idle));
    }
    cases.push_back(WithList(
        Make("WlanEnumInterfaces", 0, 1, {kNoAdapterText}, Shown({M(Kind::AdapterStateUnknown)}), End::Idle), "empty"));
    // Made-up adapters: the first one is nowhere to be found later.
    cases.push_back(WithList(Make("WlanEnumInterfaces", 0, 1, {}, Shown({M(Kind::AdapterStateUnknown)}), End::Idle), "huge"));
    // The network list's interface lookup: no networks to pick, and the
    // login meets no chosen network.
    for (DWORD e : ErrorsOf("WlanEnumInterfaces").errors) {
        cases.push_back(Make("WlanEnumInterfaces", e, 2, {}, Shown({M(Kind::NetworkNotListed)}), End::Idle));
    }
    cases.push_back(WithList(Make("WlanEnumInterfaces", 0, 2, {}, Shown({M(Kind::NetworkNotListed)}), End::Idle), "empty"));
    cases.push_back(WithList(Make("WlanEnumInterfaces", 0, 2, {}, Shown({M(Kind::NetworkNotListed)}), End::Idle), "huge"));
    // The login's state check: a failed listing ends the attempt; an empty
    // or made-up list means the interface is gone.
    for (DWORD e : ErrorsOf("WlanEnumInterfaces").errors) {
        cases.push_back(Make("WlanEnumInterfaces", e, 3, {}, Shown({Raw(e)}), End::Idle));
    }
    cases.push_back(
        WithList(Make("WlanEnumInterfaces", 0, 3, {}, Shown({M(Kind::AdapterStateUnknown)}), End::Idle), "empty"));
    cases.push_back(WithList(Make("WlanEnumInterfaces", 0, 3, {}, Shown({M(Kind::AdapterStateUnknown)}), End::Idle), "huge"));
    // Available networks at start-up: reported on the dialog's thread.
    // Refused for want of location consent: the question, and "eduroam"
    // offered all the same, through which the login goes.
    for (DWORD e : ErrorsOf("WlanGetAvailableNetworkList").errors) {
        if (e == ERROR_ACCESS_DENIED) {
            cases.push_back(
                Make("WlanGetAvailableNetworkList", e, 1, {kLocationQuestion}, {kSuccessText}, End::Connected));
            continue;
        }
        cases.push_back(
            Make("WlanGetAvailableNetworkList", e, 1, Shown({Raw(e)}), Shown({M(Kind::NetworkNotListed)}), End::Idle));
    }
    // Read, with nothing in range: the login says to choose a network and
    // asks nothing of the service.
    cases.push_back(
        WithList(Make("WlanGetAvailableNetworkList", 0, 1, {}, {kChooseNetworkText}, End::Idle), "empty"));
    // Thousands of made-up networks, none of them in range: the first row is
    // picked, its open profile is written and the service says the network is
    // not there.
    cases.push_back(
        WithList(Make("WlanGetAvailableNetworkList", 0, 1, {}, {L"连接失败：The network is not available."}, End::Idle),
                 "huge"));
    // Stored profiles at start-up: reported, and the picker stays empty.
    for (DWORD e : ErrorsOf("WlanGetProfileList").errors) {
        cases.push_back(Make("WlanGetProfileList", e, 1, Shown({Raw(e)}), Shown({M(Kind::NetworkNotListed)}), End::Idle));
    }
    cases.push_back(WithList(Make("WlanGetProfileList", 0, 1, {}, {kSuccessText}, End::Connected), "empty"));
    cases.push_back(WithList(Make("WlanGetProfileList", 0, 1, {}, {kSuccessText}, End::Connected), "huge"));
    // The reason text of the row that is not connectable: nothing visible.
    for (DWORD e : ErrorsOf("WlanReasonCodeToString").errors) {
        cases.push_back(Make("WlanReasonCodeToString", e, 1, {}, {kSuccessText}, End::Connected));
    }
    return cases;
}

std::vector<Case> LoginCases()
{
    std::vector<Case> cases;
    // Reachability never answers: the watch runs its 300 polls (no less than
    // 60 s) and gives up. First in the table, so the other cases run beside it.
    {
        Case c = Make("IsNetworkAlive", sweep::kRpcUnavailable, 0, {}, Shown({M(Kind::TimedOut)}), End::Idle);
        c.loginLimitMs = 120000;
        cases.push_back(c);
    }
    // The worker's state check cannot open a client: the attempt ends with
    // the service's error.
    for (DWORD e : ErrorsOf("WlanOpenHandle").errors) {
        cases.push_back(Make("WlanOpenHandle", e, 3, {}, Shown({Raw(e)}), End::Idle));
    }
    for (DWORD e : ErrorsOf("WlanCloseHandle").errors) {
        Case c = Make("WlanCloseHandle", e, 3, {}, {kSuccessText}, End::Connected);
        c.leakedHandles = 1;
        cases.push_back(c);
    }
    // The stored profile cannot be read: taken as none, the login goes on.
    for (DWORD e : ErrorsOf("WlanGetProfile").errors) {
        cases.push_back(Make("WlanGetProfile", e, 1, {}, {kSuccessText}, End::Connected));
    }
    // A refused profile ends the attempt with its own message; access denied
    // to all-user profiles is met with the user's own profile, which works.
    for (DWORD e : ErrorsOf("WlanSetProfile").errors) {
        if (e == ERROR_ACCESS_DENIED) {
            cases.push_back(Make("WlanSetProfile", e, 1, {}, {kSuccessText}, End::Connected));
        } else {
            cases.push_back(Make("WlanSetProfile", e, 1, {}, Shown({M(Kind::ProfileRefused)}), End::Idle));
        }
    }
    // Credentials refused: the attempt ends there, with no request.
    for (DWORD e : ErrorsOf("WlanSetProfileEapXmlUserData").errors) {
        cases.push_back(Make("WlanSetProfileEapXmlUserData", e, 1, {}, Shown({M(Kind::CredentialsNotSet)}), End::Idle));
    }
    // Without notifications the watch polls; a current connection that cannot
    // be read once leaves the next poll to find it.
    for (DWORD e : ErrorsOf("WlanRegisterNotification").errors) {
        cases.push_back(Make("WlanRegisterNotification", e, 1, {}, {kSuccessText}, End::Connected));
    }
    for (DWORD e : ErrorsOf("WlanQueryInterface").errors) {
        cases.push_back(Make("WlanQueryInterface", e, 1, {}, {kSuccessText}, End::Connected));
    }
    for (DWORD e : ErrorsOf("WlanConnect").errors) {
        cases.push_back(Make("WlanConnect", e, 1, {}, Shown({Raw(e)}), End::Idle));
    }
    // One reachability query fails: the next poll finds the network.
    for (DWORD e : ErrorsOf("IsNetworkAlive").errors) {
        cases.push_back(Make("IsNetworkAlive", e, 1, {}, {kSuccessText}, End::Connected));
    }
    // The logout is refused: the connected view stays, with the code's text.
    for (DWORD e : ErrorsOf("WlanDisconnect").errors) {
        Case c = Make("WlanDisconnect", e, 1, {}, {kSuccessText}, End::Connected);
        c.logout = Shown({Raw(e)});
        c.logoutEnd = End::Connected;
        cases.push_back(c);
    }
    return cases;
}

std::string ToUtf8(const Texts& texts)
{
    std::string s = "[";
    for (const std::wstring& t : texts) s += " \"" + WideToUtf8(t) + "\"";
    return s + " ]";
}

// Collects what one case did wrong; the main thread turns it into failures.
struct Outcome {
    std::vector<std::string> problems;
    bool noDialog = false;  // the tool never showed its dialog
    void Expect(bool ok, const std::string& what)
    {
        if (!ok) problems.push_back(what);
    }
};

bool DisconnectFailedView(HWND dialog)
{
    return Connected(dialog);
}

bool InEndState(HWND dialog, End end)
{
    return end == End::Connected ? Connected(dialog) : Idle(dialog);
}

// Closes every message box as it comes and records its text, until the
// dialog rests: in one of its end states, no box open, and the service
// not called for a while (a running worker polls it every 200 ms).
Texts CollectUntilRested(App& app, const Sandbox& box, HWND dialog, DWORD limitMs)
{
    Texts texts;
    size_t journalSize = box.ReadJournal().size();
    ULONGLONG quietSince = GetTickCount64();
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < limitMs) {
        bool sawBox = false;
        for (HWND hwnd : app.MessageBoxes()) {
            const MessageBoxInfo info = ReadMessageBox(hwnd);
            if (info.hwnd == nullptr || info.text.empty()) continue;
            texts.push_back(info.text);
            CloseMessageBox(hwnd);
            sawBox = true;
        }
        const size_t now = box.ReadJournal().size();
        if (sawBox || now != journalSize) {
            journalSize = now;
            quietSince = GetTickCount64();
        }
        if (GetTickCount64() - quietSince > 1500 && (Idle(dialog) || ConnectedView(dialog))) break;
        Sleep(50);
    }
    return texts;
}

Outcome RunCaseOnce(const Case& c, const std::wstring& name)
{
    Outcome out;
    Sandbox box(name);
    out.Expect(box.Ready(), "sandbox not ready");
    std::string scenario = kScenario;
    scenario +=
        "[fault]\ncall = " + c.call + "\nat = " + (c.at == 0 ? std::string("always") : std::to_string(c.at)) + "\n";
    scenario += c.list.empty() ? "error = " + std::to_string(c.error) + "\n"
                               : "list = " + c.list + "\ncount = " + std::to_string(sweep::kHugeCount) + "\n";
    out.Expect(box.WriteScenario(scenario), "scenario not written");
    out.Expect(box.UseConfig(L"accounts-abc.ini"), "config.ini not copied");
    const std::string configBefore = box.ReadBytes(L"config.ini");

    App app(box);
    if (!app.Started()) {
        out.Expect(false, "the tool did not start");
        return out;
    }
    // Start-up messages come while the dialog initialises, before it shows.
    Texts startup;
    HWND dialog = nullptr;
    WaitUntil(
        [&] {
            for (HWND hwnd : app.MessageBoxes()) {
                const MessageBoxInfo info = ReadMessageBox(hwnd);
                if (info.hwnd == nullptr || info.text.empty()) continue;
                startup.push_back(info.text);
                CloseMessageBox(hwnd);
            }
            HWND d = app.FindDialog();
            if (d != nullptr && IsWindowVisible(d)) dialog = d;
            return dialog != nullptr;
        },
        40000);
    if (dialog == nullptr) {
        DWORD exitCode = STILL_ACTIVE;
        const bool ended = !app.IsRunning() && app.WaitForExit(0, &exitCode);
        out.Expect(false, "no dialog; start-up messages " + ToUtf8(startup) +
                              (ended ? ", the tool ended with " + std::to_string(exitCode) : ", the tool still runs"));
        out.noDialog = true;
        return out;
    }
    out.Expect(startup == c.startup, "start-up messages " + ToUtf8(startup) + ", expected " + ToUtf8(c.startup));
    out.Expect(WaitUntil([&] { return Idle(dialog); }), "not idle after start-up");

    // Fill in the login: "eduroam" when the picker has it, else what it shows.
    if (RowOf(dialog, L"eduroam") >= 0) {
        out.Expect(FillLogin(dialog, L"eduroam", kAccount, kPassword, true), "login not filled in");
    } else {
        SetText(AccountField(dialog), kAccount);
        SetText(Control(dialog, IDC_EDIT_PASSWORD), kPassword);
        ::PostMessageW(Control(dialog, IDC_CHECK_SAVE_PASSWORD), BM_SETCHECK, BST_CHECKED, 0);
        out.Expect(WaitUntil([&] {
                       return ControlText(dialog, IDC_EDIT_PASSWORD) == kPassword &&
                              CheckState(dialog, IDC_CHECK_SAVE_PASSWORD) == BST_CHECKED;
                   }),
                   "login not filled in");
    }
    const size_t journalAtLogin = box.ReadJournal().size();
    Click(dialog, IDOK);
    // Bounded by the slowest path here (a link that goes down during the
    // watch) with room for a loaded machine; a 60 s watch would overrun it.
    const ULONGLONG loginAt = GetTickCount64();
    const Texts login = CollectUntilRested(app, box, dialog, c.loginLimitMs);
    if (c.at == 0 && c.call == "IsNetworkAlive") {
        out.Expect(GetTickCount64() - loginAt >= 60000, "the watch gave up before 60 s");
    }
    out.Expect(login == c.login, "login messages " + ToUtf8(login) + ", expected " + ToUtf8(c.login));
    out.Expect(InEndState(dialog, c.loginEnd), std::string("after the login the dialog is not ") +
                                                   (c.loginEnd == End::Connected ? "connected" : "idle") +
                                                   " (login view " + std::to_string(LoginView(dialog)) +
                                                   ", connected view " + std::to_string(ConnectedView(dialog)) +
                                                   ", inputs enabled " + std::to_string(InputsEnabled(dialog, true)) +
                                                   ", disabled " + std::to_string(InputsEnabled(dialog, false)) + ")");
    if (c.loginEnd == End::Connected && ConnectedView(dialog)) {
        // The login controls are hidden in the connected view, whose focus
        // and default are "注销退出": Enter there logs out and must not start
        // another login.
        const size_t beforeEnter = box.ReadJournal().size();
        PressKey(dialog, VK_RETURN);
        const Texts logout = CollectUntilRested(app, box, dialog, 20000);
        out.Expect(JournalSince(box, beforeEnter).find("WlanConnect ") == std::string::npos,
                   "Enter in the connected view started another login");
        out.Expect(logout == c.logout, "logout messages " + ToUtf8(logout) + ", expected " + ToUtf8(c.logout));
        out.Expect(c.logoutEnd == End::Connected ? DisconnectFailedView(dialog) : Idle(dialog),
                   "the dialog is not in the state its logout report names");
    }

    PressKey(dialog, VK_ESCAPE);
    DWORD exitCode = 1;
    // Each case waits for its own process: the other half of the sweep runs
    // tools of its own at the same time, so no count of all of them.
    out.Expect(app.WaitForExit(20000, &exitCode), "the tool did not end");
    out.Expect(exitCode == 0, "exit code " + std::to_string(exitCode));
    std::string all = box.ReadJournal();
    while (!all.empty() && (all.back() == '\n' || all.back() == '\r')) all.pop_back();
    const size_t lastLine = all.find_last_of('\n');
    const std::string leaks = all.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    const std::string wanted = "leaks handles=" + std::to_string(c.leakedHandles) + " memory=0";
    out.Expect(leaks == wanted, "journal ends \"" + leaks + "\", expected \"" + wanted + "\"");
    // The case tests what it says: its fault fired, and a login-time fault
    // only after the login began.
    const std::string fired = "fault " + c.call + " use=" + std::to_string(c.at == 0 ? 1 : c.at) + " ";
    const bool loginUse = c.at == 3 || c.at == 0 || c.call == "WlanGetProfile" || c.call == "WlanSetProfile" ||
                          c.call == "WlanSetProfileEapXmlUserData" || c.call == "WlanConnect" ||
                          c.call == "IsNetworkAlive" || c.call == "WlanDisconnect";
    out.Expect(all.find(fired, loginUse ? journalAtLogin : 0) != std::string::npos,
               loginUse ? "the fault did not fire during the login" : "the fault never fired");
    out.Expect(all.find("error double-free") == std::string::npos &&
                   all.find("error foreign-pointer") == std::string::npos,
               "bad WlanFreeMemory");

    const std::string configAfter = box.ReadBytes(L"config.ini");
    if (c.loginEnd == End::Connected) {
        out.Expect(configAfter != configBefore, "a successful login saved nothing");
    } else {
        out.Expect(configAfter == configBefore, "config.ini changed without a successful login");
    }
    out.Expect(box.ReadLog().text.find(kPassword) == std::wstring::npos, "password in log.txt");
    out.Expect(all.find("Pa55-w0rd!") == std::string::npos, "password in the journal");
    return out;
}

// Under a loaded Wine a start is now and then lost beyond what the driver
// retries; such a case runs once more in a fresh sandbox (a tool that hangs
// at start-up under its fault does so again and fails).
Outcome RunCase(const Case& c, int index)
{
    Outcome out = RunCaseOnce(c, L"sweep" + std::to_wstring(index));
    if (out.noDialog) {
        fprintf(stderr, "%s: %s; running the case again\n", Describe(c).c_str(), out.problems.back().c_str());
        out = RunCaseOnce(c, L"sweep" + std::to_wstring(index) + L"again");
    }
    return out;
}

// Several sandboxes at once: each worker takes the next case.
void RunAll(const std::vector<Case>& cases, int parallel)
{
    std::vector<Outcome> outcomes(cases.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < parallel; ++w) {
        workers.emplace_back([&] {
            for (size_t i = next++; i < cases.size(); i = next++) {
                outcomes[i] = RunCase(cases[i], static_cast<int>(i));
            }
        });
    }
    for (std::thread& t : workers) t.join();
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const std::string& p : outcomes[i].problems) {
            ADD_FAILURE() << Describe(cases[i]) << ": " << p;
        }
    }
}

constexpr int kParallel = 3;

}  // namespace

// Part 1: the start-up and the list calls; part 2: the login and the logout.
TEST(EndToEndSweep, EveryCallFailsAtTheUseThatMatters)
{
    RunAll(SWEEP_PART == 1 ? StartupCases() : LoginCases(), kParallel);
}
