#pragma once

// What the login stories look at besides the dialog itself: the eight input
// controls, the two views, the journal lines of one attempt, and the end of
// the tool (exit code, released service, no process left behind); and what
// they do with it: the scenario's adapter, a story's start, one login and
// the story's end.

#include "TestSupport.h"

#include <tlhelp32.h>

#include <cwchar>

#include <string>
#include <vector>

namespace e2e {

// The password the stories' networks accept from their accounts.
constexpr wchar_t kPassword[] = L"Pa55-w0rd!";

// A scenario's [interface] section for the test adapter; the state it starts
// in is the scenario's next line.
inline std::string AdapterSection(const std::string& guid = "{3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1}")
{
    return "[interface]\nguid = " + guid + "\ndescription = Orvane Test Adapter\n";
}

inline const std::string kAdapter = AdapterSection();

// The test adapter, not connected to anything yet.
inline const std::string kIdleAdapter = kAdapter + "state = disconnected\n";

// The controls a running attempt disables, in the order the dialog lists them.
constexpr int kInputs[] = {IDC_STATIC_ACCOUNT, IDC_STATIC_PASSWORD, IDC_STATIC_WIFI,         IDC_COMBO_WIFI,
                           IDC_COMBO_ACCOUNT,  IDC_EDIT_PASSWORD,   IDC_CHECK_SAVE_PASSWORD, IDOK};

inline bool InputsEnabled(HWND dialog, bool enabled)
{
    for (int id : kInputs) {
        if (IsEnabled(dialog, id) != enabled) {
            return false;
        }
    }
    return true;
}

// The visible push buttons and check boxes of the dialog, as their texts.
inline std::vector<std::wstring> VisibleButtons(HWND dialog)
{
    std::vector<std::wstring> texts;
    for (HWND child : ControlsInOrder(dialog)) {
        if (ClassOf(child) == L"Button" && (StyleOf(child) & WS_VISIBLE) != 0) {
            texts.push_back(TextOf(child));
        }
    }
    return texts;
}

inline bool LoginView(HWND dialog)
{
    for (int id : kInputs) {
        if (!IsVisible(dialog, id)) {
            return false;
        }
    }
    return IsVisible(dialog, IDCANCEL) && !IsVisible(dialog, IDC_BUTTON_LOGOUT);
}

inline bool ConnectedView(HWND dialog)
{
    return VisibleButtons(dialog) == std::vector<std::wstring>{kLogoutButtonText} &&
           !IsVisible(dialog, IDC_COMBO_WIFI) && !IsVisible(dialog, IDC_COMBO_ACCOUNT) &&
           !IsVisible(dialog, IDC_EDIT_PASSWORD) && !IsVisible(dialog, IDC_STATIC_ACCOUNT) &&
           !IsVisible(dialog, IDC_STATIC_PASSWORD) && !IsVisible(dialog, IDC_STATIC_WIFI);
}

// The inputs enabled outside an attempt: all of them, but on a network
// with a key the account's (label, picker, "保存密码") stay disabled, on an
// open one the password's too, and without an adapter "登录", the notice
// line saying why.
inline bool InputsFitTheNetwork(HWND dialog)
{
    const std::wstring notice = ControlText(dialog, IDC_STATIC_NOTICE);
    if (notice == kNoAdapterNotice || notice == kNoAdapterNoticeEnglish) {
        for (int id : kInputs) {
            if (IsEnabled(dialog, id) != (id != IDOK)) {
                return false;
            }
        }
        return true;
    }
    const bool passwordOnly = notice == kPasswordOnlyNotice || notice == kPasswordOnlyNoticeEnglish;
    const bool nothing = notice == kNothingNeededNotice || notice == kNothingNeededNoticeEnglish;
    if (!passwordOnly && !nothing) {
        return InputsEnabled(dialog, true);
    }
    for (int id : {IDC_STATIC_WIFI, IDC_COMBO_WIFI, IDOK}) {
        if (!IsEnabled(dialog, id)) {
            return false;
        }
    }
    for (int id : {IDC_STATIC_ACCOUNT, IDC_COMBO_ACCOUNT, IDC_CHECK_SAVE_PASSWORD}) {
        if (IsEnabled(dialog, id)) {
            return false;
        }
    }
    for (int id : {IDC_STATIC_PASSWORD, IDC_EDIT_PASSWORD}) {
        if (IsEnabled(dialog, id) != passwordOnly) {
            return false;
        }
    }
    return true;
}

// Idle: login view, the inputs the picked network asks for enabled, the way
// out always enabled.
inline bool Idle(HWND dialog)
{
    return LoginView(dialog) && InputsFitTheNetwork(dialog) && IsEnabled(dialog, IDCANCEL);
}

// Connected: connected view, the inputs still disabled from the attempt.
inline bool Connected(HWND dialog)
{
    return ConnectedView(dialog) && InputsEnabled(dialog, false) && IsEnabled(dialog, IDCANCEL);
}

inline HWND AccountField(HWND dialog)
{
    return ::GetWindow(Control(dialog, IDC_COMBO_ACCOUNT), GW_CHILD);
}

inline int RowOf(HWND dialog, const std::wstring& network)
{
    const std::vector<std::wstring> rows = ComboRows(dialog, IDC_COMBO_WIFI);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == network) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Fills the login view as a user would before pressing "登录".
inline bool FillLogin(HWND dialog, const std::wstring& network, const std::wstring& account,
                      const std::wstring& password, bool savePassword)
{
    const int row = RowOf(dialog, network);
    if (row < 0) {
        return false;
    }
    PickComboRow(dialog, IDC_COMBO_WIFI, row);
    SetText(AccountField(dialog), account);
    SetText(Control(dialog, IDC_EDIT_PASSWORD), password);
    ::PostMessageW(Control(dialog, IDC_CHECK_SAVE_PASSWORD), BM_SETCHECK, savePassword ? BST_CHECKED : BST_UNCHECKED,
                   0);
    const int check = savePassword ? BST_CHECKED : BST_UNCHECKED;
    return WaitUntil([&] {
        return ComboSelection(dialog, IDC_COMBO_WIFI) == row && ControlText(dialog, IDC_COMBO_WIFI) == network &&
               ControlText(dialog, IDC_COMBO_ACCOUNT) == account &&
               ControlText(dialog, IDC_EDIT_PASSWORD) == password &&
               CheckState(dialog, IDC_CHECK_SAVE_PASSWORD) == check;
    });
}

// The login view as the user fills it before pressing "登录".
struct LoginForm {
    std::wstring network;
    std::wstring account;
    std::wstring password;
    bool savePassword = false;
};

// What one press of "登录" led to: the first message box (none when it did
// not come within the wait) and how long after the press it came.
struct Attempt {
    bool sent = false;
    MessageBoxInfo message;
    DWORD elapsedMs = 0;
};

// Fills the form and presses "登录"; the message box is left open. A form
// that cannot be filled fails the test and is not sent.
inline Attempt Login(App& app, HWND dialog, const LoginForm& form, DWORD waitMs)
{
    Attempt a;
    if (!FillLogin(dialog, form.network, form.account, form.password, form.savePassword)) {
        ADD_FAILURE() << "cannot fill the login for " << WideToUtf8(form.network);
        return a;
    }
    a.sent = true;
    const DWORD start = ::GetTickCount();
    Click(dialog, IDOK);
    a.message = app.WaitForMessageBox(waitMs);
    a.elapsedMs = ::GetTickCount() - start;
    return a;
}

// Whether config.ini holds the stories' account "alice".
inline bool AccountSaved(const Sandbox& box)
{
    return box.ReadConfig().find(L"alice") != std::wstring::npos;
}

// A file the story puts beside the program before the tool starts.
struct BesideFile {
    std::wstring name;
    std::string bytes;
};

// The sandbox with the scenario and the files beside the program, the tool
// started in it and its dialog. When startMessage is given, the tool is
// expected to say something first: that box is closed, its text returned.
inline Session StartStory(const wchar_t* name, const std::string& scenario, const std::vector<BesideFile>& files = {},
                          std::wstring* startMessage = nullptr)
{
    Session s;
    s.box = std::make_unique<Sandbox>(name);
    EXPECT_TRUE(s.box->Ready());
    EXPECT_TRUE(s.box->WriteScenario(scenario));
    for (const BesideFile& file : files) {
        EXPECT_TRUE(s.box->WriteBytes(file.name, file.bytes));
    }
    s.app = std::make_unique<App>(*s.box);
    if (startMessage) {
        const MessageBoxInfo box = s.app->WaitForMessageBox(20000);
        EXPECT_NE(box.hwnd, nullptr) << "no message at the start";
        if (box.hwnd) {
            *startMessage = box.text;
            EXPECT_TRUE(CloseMessageBox(box.hwnd));
        }
    }
    s.dialog = s.app->WaitForDialog();
    EXPECT_NE(s.dialog, nullptr) << "no login dialog";
    return s;
}

// Logs in without saving the password and returns the text of the message
// the login ends with, closed again ("" when none came). A message whose
// text is passOver is closed on the way and the next one read; passedOver
// tells whether it came.
inline std::wstring LoginMessage(Session& s, const std::wstring& network, const std::wstring& account,
                                 const std::wstring& password, const std::wstring& passOver = L"",
                                 bool* passedOver = nullptr)
{
    if (passedOver) *passedOver = false;
    const Attempt a = Login(*s.app, s.dialog, {network, account, password, false}, 20000);
    if (!a.sent) {
        return L"";
    }
    MessageBoxInfo box = a.message;
    if (box.hwnd != nullptr && !passOver.empty() && box.text == passOver) {
        if (passedOver) *passedOver = true;
        EXPECT_TRUE(CloseMessageBox(box.hwnd));
        EXPECT_TRUE(WaitUntil([&] {
            return s.app->MessageBoxes().empty() || ReadMessageBox(s.app->MessageBoxes().front()).text != passOver;
        }));
        box = s.app->WaitForMessageBox(20000);
    }
    if (box.hwnd == nullptr) {
        ADD_FAILURE() << "no message after the login";
        return L"";
    }
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    return box.text;
}

// The journal from byte offset `from` on (what one step made the service do).
inline std::string JournalSince(const Sandbox& box, size_t from)
{
    const std::string journal = box.ReadJournal();
    return from < journal.size() ? journal.substr(from) : std::string();
}

// The first journal line that starts with `call` and holds every fragment.
inline bool JournalHasLine(const std::string& journal, const std::string& call,
                           const std::vector<std::string>& fragments)
{
    size_t start = 0;
    while (start < journal.size()) {
        size_t end = journal.find('\n', start);
        if (end == std::string::npos) {
            end = journal.size();
        }
        const std::string line = journal.substr(start, end - start);
        if (line.compare(0, call.size() + 1, call + " ") == 0) {
            bool all = true;
            for (const std::string& f : fragments) {
                all = all && line.find(f) != std::string::npos;
            }
            if (all) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

// Windows' own text for an error code, without its line break.
inline std::wstring SystemText(DWORD code)
{
    wchar_t buffer[1024] = {};
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                     buffer, 1024, nullptr);
    std::wstring text(buffer, n);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    return text;
}

// What the dialog shows for an error of the wireless service passed on by
// the manager (never the text of one of the tool's own outcomes).
inline std::wstring ServiceErrorMessage(DWORD code)
{
    switch (code) {
    case 87: return L"参数错误..";
    case 5023: return L"请求错误..";
    case 0x80342002u: return L"无线网卡已关闭，请打开WLAN开关";
    case 1062: return L"WLAN AutoConfig 服务未运行";
    default: break;
    }
    wchar_t number[16] = {};
    if ((code & 0x80000000u) != 0) {
        swprintf(number, 16, L"0x%08lX", static_cast<unsigned long>(code));
    } else {
        swprintf(number, 16, L"%lu", static_cast<unsigned long>(code));
    }
    return std::wstring(L"操作失败（错误码 ") + number + L"）：" + SystemText(code);
}

// The question the dialog asks when the network list is refused for want of
// location consent.
constexpr wchar_t kLocationQuestion[] = L"无法读取附近的无线网络：Windows 未允许本程序使用位置信息。\n"
                                        L"请在“设置 > 隐私和安全性 > 位置”中允许桌面应用访问你的位置。\n\n"
                                        L"现在打开位置设置吗？";

// Number of running processes whose file name is Orvane.exe.
inline int ToolProcesses()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    int count = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        count += _wcsicmp(entry.szExeFile, L"Orvane.exe") == 0 ? 1 : 0;
    }
    ::CloseHandle(snapshot);
    return count;
}

// The tool ended normally, released every handle and list of the service,
// and left no process of its own behind.
inline void ExpectCleanEnd(App& app, const Sandbox& box)
{
    DWORD exitCode = 1;
    EXPECT_TRUE(app.WaitForExit(8000, &exitCode)) << "the tool did not end";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(box.JournalLeakLine(), "leaks handles=0 memory=0");
    std::string journal = box.ReadJournal();
    while (!journal.empty() && (journal.back() == '\n' || journal.back() == '\r')) {
        journal.pop_back();
    }
    const size_t lastLine = journal.find_last_of('\n');
    EXPECT_EQ(journal.substr(lastLine == std::string::npos ? 0 : lastLine + 1), "leaks handles=0 memory=0")
        << "the leak line is not the journal's last";
    EXPECT_TRUE(WaitUntil([] { return ToolProcesses() == 0; }, 3000)) << "a tool process is left";
}

// Closes the dialog with Esc and expects the tool's clean end.
inline void EndStory(Session& s)
{
    PressKey(s.dialog, VK_ESCAPE);
    ExpectCleanEnd(*s.app, *s.box);
}

// A file of tests/fixtures/eap-config, as bytes.
inline std::string Fixture(const std::string& name)
{
    return ReadFileBytes(Utf8ToWide(ORVANE_SOURCE_DIR "/tests/fixtures/eap-config/" + name));
}

// A fixture's one-line text (a thumbprint), without its line end.
inline std::string Thumbprint(const std::string& file)
{
    std::string text = Fixture(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace e2e
