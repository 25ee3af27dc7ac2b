// The tool on Windows as it ships today: a network list refused for want of
// location consent, errors of the wireless service in plain words, a data
// folder beside an executable that cannot be written, a second start of the
// tool, and the "-d" switch only in the arguments.

#include "StorySupport.h"

#include <functional>

using namespace e2e;

namespace {

constexpr wchar_t kSuccess[] = L"认证已通过，请继续访问网络";

// One adapter with an open network and "eduroam", which takes alice.
constexpr char kScenario[] = "[interface]\n"
                             "id = wifi0\n"
                             "guid = {5A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}\n"
                             "description = Orvane Test Adapter\n"
                             "state = disconnected\n"
                             "[network]\n"
                             "ssid = Cafe-Open\n"
                             "auth = open\n"
                             "cipher = none\n"
                             "[network]\n"
                             "ssid = eduroam\n"
                             "auth = WPA2\n"
                             "cipher = AES\n"
                             "security = yes\n"
                             "accept_user = alice\n"
                             "accept_password = Pa55-w0rd!\n";

std::string ToUtf8(const std::wstring& w)
{
    return WideToUtf8(w);
}

// A file written as UTF-16LE with a byte-order mark, as text (empty when
// missing); hasBom says whether the mark was there.
std::wstring Utf16File(const std::wstring& path, bool* hasBom = nullptr)
{
    const std::string bytes = ReadFileBytes(path);
    const bool bom = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                     static_cast<unsigned char>(bytes[1]) == 0xFE;
    if (hasBom != nullptr) *hasBom = bom;
    std::wstring text;
    for (size_t i = bom ? 2 : 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
}

// Presses "登录" and answers every message box of the attempt with OK until
// the dialog reaches the wanted state; the texts in order.
std::vector<std::wstring> LoginMessages(App& app, HWND dialog, const std::function<bool()>& done)
{
    std::vector<std::wstring> texts;
    Click(dialog, IDOK);
    const ULONGLONG start = ::GetTickCount64();
    while (::GetTickCount64() - start < 30000) {
        const MessageBoxInfo box = app.WaitForMessageBox(300);
        if (box.hwnd != nullptr) {
            texts.push_back(box.text);
            CloseMessageBox(box.hwnd);
            continue;
        }
        if (!texts.empty() && done() && app.NoMessageBoxFor(800)) break;
    }
    return texts;
}

// A folder that not even root can write: the ext4 immutable attribute, set
// with chattr through Wine (which runs a Unix program given by its Z: path,
// without waiting for it: a write tells when it took effect). Undone when the
// object goes, so that the sandbox can be removed.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const std::wstring& folder) : m_folder(folder)
    {
        typedef char*(CDECL * UnixName)(const wchar_t*);
        const auto toUnix = reinterpret_cast<UnixName>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (toUnix == nullptr) return;
        char* unix = toUnix(folder.c_str());
        if (unix == nullptr) return;
        m_unixPath = unix;
        ::HeapFree(::GetProcessHeap(), 0, unix);
        m_set = Chattr("+i") && WaitUntil([&] { return !Writable(); }, 5000);
    }
    ~UnwritableFolder()
    {
        if (!m_unixPath.empty() && Chattr("-i")) WaitUntil([&] { return Writable(); }, 5000);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool Set() const { return m_set; }

private:
    bool Writable() const
    {
        const std::wstring probe = m_folder + L"\\probe.tmp";
        HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        ::CloseHandle(file);
        ::DeleteFileW(probe.c_str());
        return true;
    }

    bool Chattr(const char* flag) const
    {
        std::wstring command = L"/usr/bin/chattr " + Utf8ToWide(flag) + L" \"" + Utf8ToWide(m_unixPath) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!::CreateProcessW(L"Z:\\usr\\bin\\chattr", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                              &pi)) {
            return false;
        }
        ::WaitForSingleObject(pi.hProcess, 10000);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        return true;
    }

    std::wstring m_folder;
    std::string m_unixPath;
    bool m_set = false;
};

const wchar_t kCarolConfig[] = L"[usr]\r\nlast=carol\r\ncount=1\r\nname0=carol\r\n[carol]\r\npwd=\r\nauto=0\r\n";

// Writes a UTF-16LE file with a byte-order mark.
bool WriteUtf16(const std::wstring& path, const std::wstring& text)
{
    std::string bytes("\xFF\xFE", 2);
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return WriteFileBytes(path, bytes);
}

}  // namespace

TEST(Platform, RefusedNetworkListAsksForLocationAndStillLogsOnToEduroam)
{
    Sandbox box(L"location");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(std::string(kScenario) + "[location]\naccess = denied\n"));
    DebuggedStart debugged(box);
    ASSERT_NE(debugged.Pid(), 0u);
    {
        App app(box, debugged.Pid());
        // The question comes while the dialog starts, owned by it.
        const MessageBoxInfo question = app.WaitForMessageBox(15000);
        ASSERT_NE(question.hwnd, nullptr) << "no question about location";
        EXPECT_EQ(question.text, kLocationQuestion) << ToUtf8(question.text);
        EXPECT_EQ(question.caption, kMessageBoxCaption);
        EXPECT_NE(question.owner, nullptr);
        EXPECT_EQ(question.owner, app.FindDialog());
        EXPECT_TRUE(AnswerMessageBox(question.hwnd, IDYES));

        // Opening the settings fails harmlessly under Wine; the tool goes on.
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(app.NoMessageBoxFor(800));
        EXPECT_TRUE(WaitUntil([&] {
            for (const std::wstring& s : debugged.Strings()) {
                if (s.find(L"ShellExecuteExW ms-settings:privacy-location -> ") == 0) return true;
            }
            return false;
        })) << "the location settings were not asked for";

        // "eduroam" is offered and taken as an enterprise network.
        EXPECT_EQ(ComboRows(dialog, IDC_COMBO_WIFI), std::vector<std::wstring>{L"eduroam"});
        EXPECT_EQ(ComboSelection(dialog, IDC_COMBO_WIFI), 0);
        EXPECT_TRUE(Idle(dialog));
        ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, false));
        const std::vector<std::wstring> texts = LoginMessages(app, dialog, [&] { return Connected(dialog); });
        EXPECT_EQ(texts, std::vector<std::wstring>{kSuccess});
        EXPECT_TRUE(Connected(dialog));

        const std::string journal = box.ReadJournal();
        EXPECT_TRUE(JournalHasLine(journal, "WlanGetAvailableNetworkList", {"-> 5 location=denied"})) << journal;
        EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                                   {"name=\"eduroam\"", "ssid=\"eduroam\"", "auth=WPA2", "enc=AES", "onex=1", "-> 0"}))
            << journal;
        EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfileEapXmlUserData",
                                   {"profile=\"eduroam\"", "Username=\"alice\"", "(matches)", "-> 0"}))
            << journal;
        EXPECT_TRUE(JournalHasLine(journal, "WlanConnect", {"profile=\"eduroam\"", "-> 0"})) << journal;
        PressKey(dialog, VK_ESCAPE);
        ExpectCleanEnd(app, box);
    }
}

TEST(Platform, OpeningThePickerReadsARefusedListAgainUntilLocationIsAllowed)
{
    Sandbox box(L"allowlater");
    ASSERT_TRUE(box.Ready());
    const std::wstring switchFile = box.PathOf(L"location.txt");
    ASSERT_TRUE(box.WriteScenario(std::string(kScenario) +
                                  "[location]\naccess = denied\naccess_file = " + ToUtf8(switchFile) + "\n"));
    App app(box);
    MessageBoxInfo question = app.WaitForMessageBox(15000);
    ASSERT_NE(question.hwnd, nullptr);
    EXPECT_EQ(question.text, kLocationQuestion);
    EXPECT_TRUE(AnswerMessageBox(question.hwnd, IDNO));
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ComboRows(dialog, IDC_COMBO_WIFI), std::vector<std::wstring>{L"eduroam"});

    // Still refused: the picker asks again, and keeps its one row.
    SendCommand(dialog, IDC_COMBO_WIFI, CBN_DROPDOWN);
    question = app.WaitForMessageBox();
    ASSERT_NE(question.hwnd, nullptr) << "the list was not read again";
    EXPECT_EQ(question.text, kLocationQuestion);
    EXPECT_EQ(question.owner, dialog);
    EXPECT_TRUE(AnswerMessageBox(question.hwnd, IDNO));
    EXPECT_TRUE(WaitUntil([&] { return ComboRows(dialog, IDC_COMBO_WIFI) == std::vector<std::wstring>{L"eduroam"}; }));

    // The user allows location in Settings; the next opening of the picker
    // shows the networks in range, "eduroam" preselected, without a word.
    ASSERT_TRUE(WriteFileBytes(switchFile, "allowed\n"));
    SendCommand(dialog, IDC_COMBO_WIFI, CBN_DROPDOWN);
    EXPECT_TRUE(WaitUntil([&] {
        return ComboRows(dialog, IDC_COMBO_WIFI) == std::vector<std::wstring>{L"Cafe-Open", L"eduroam"};
    }));
    EXPECT_EQ(ComboSelection(dialog, IDC_COMBO_WIFI), 1);
    EXPECT_TRUE(app.NoMessageBoxFor(500));

    // Read: the list is not read again on every opening.
    const size_t journalAt = box.ReadJournal().size();
    SendCommand(dialog, IDC_COMBO_WIFI, CBN_DROPDOWN);
    EXPECT_TRUE(app.NoMessageBoxFor(500));
    EXPECT_EQ(JournalSince(box, journalAt).find("WlanGetAvailableNetworkList"), std::string::npos);

    ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, false));
    EXPECT_EQ(LoginMessages(app, dialog, [&] { return Connected(dialog); }), std::vector<std::wstring>{kSuccess});
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

TEST(Platform, ErrorsOfTheServiceAreShownInPlainWords)
{
    {
        SCOPED_TRACE("radio off: the list is refused with 0x80342002 at start");
        Sandbox box(L"radiooff");
        ASSERT_TRUE(box.Ready());
        std::string scenario = kScenario;
        scenario.replace(scenario.find("state = disconnected"), 20, "state = not_ready");
        ASSERT_TRUE(box.WriteScenario(scenario));
        App app(box);
        const MessageBoxInfo message = app.WaitForMessageBox(15000);
        ASSERT_NE(message.hwnd, nullptr);
        EXPECT_EQ(message.text, L"无线网卡已关闭，请打开WLAN开关");
        EXPECT_EQ(message.owner, app.FindDialog());
        EXPECT_TRUE(CloseMessageBox(message.hwnd));
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(ComboRows(dialog, IDC_COMBO_WIFI).empty());
        PressKey(dialog, VK_ESCAPE);
        ExpectCleanEnd(app, box);
    }
    // The login's requests: the service stopped (1062) at the state check,
    // then connect requests refused with a raw 5 (not the manager's 5,
    // "无线网卡在断开中...") and with an error the tool has no words of its
    // own for; the fourth login goes through.
    Sandbox box(L"plainwords");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(std::string(kScenario) + "[fault]\ncall = WlanOpenHandle\nerror = 1062\nat = 3\n"
                                                           "[fault]\ncall = WlanConnect\nerror = 5\nat = 1\n"
                                                           "[fault]\ncall = WlanConnect\nerror = 1722\nat = 2\n"));
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, false));

    std::vector<std::wstring> texts = LoginMessages(app, dialog, [&] { return Idle(dialog); });
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), L"WLAN AutoConfig 服务未运行");
    EXPECT_TRUE(Idle(dialog));

    for (DWORD code : {5u, 1722u}) {
        SCOPED_TRACE(code);
        texts = LoginMessages(app, dialog, [&] { return Idle(dialog); });
        EXPECT_EQ(texts,
                  std::vector<std::wstring>{L"操作失败（错误码 " + std::to_wstring(code) + L"）：" + SystemText(code)})
            << (texts.empty() ? std::string("no message") : ToUtf8(texts.front()));
        EXPECT_TRUE(Idle(dialog));
    }
    EXPECT_EQ(LoginMessages(app, dialog, [&] { return Connected(dialog); }), std::vector<std::wstring>{kSuccess});
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

TEST(Platform, AnUnwritableProgramFolderKeepsTheFilesInLocalAppData)
{
    Sandbox box(L"readonly", L"app");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kScenario));
    ASSERT_TRUE(box.WriteBytes(L"journal.txt", ""));  // the service appends to it
    ASSERT_TRUE(WriteUtf16(box.PathOf(L"config.ini"), kCarolConfig));
    const std::string oldConfig = box.ReadBytes(L"config.ini");
    const std::wstring root = box.Dir().substr(0, box.Dir().rfind(L'\\'));
    const std::wstring fallback = root + L"\\local\\Orvane";
    box.SetEnvironment(L"LOCALAPPDATA", root + L"\\local");

    UnwritableFolder guard(box.Dir());
    if (!guard.Set()) GTEST_SKIP() << "cannot make a folder unwritable here (needs Wine on ext4 and chattr)";
    {
        SCOPED_TRACE("first start: the accounts beside the program, saved to the new place");
        App app(box);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ComboRows(dialog, IDC_COMBO_ACCOUNT), std::vector<std::wstring>{L"carol"});
        EXPECT_EQ(ControlText(dialog, IDC_COMBO_ACCOUNT), L"carol");
        ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, true));
        EXPECT_EQ(LoginMessages(app, dialog, [&] { return Connected(dialog); }), std::vector<std::wstring>{kSuccess});
        PressKey(dialog, VK_ESCAPE);
        ExpectCleanEnd(app, box);

        const std::wstring config = Utf16File(fallback + L"\\config.ini");
        EXPECT_NE(config.find(L"last=alice"), std::wstring::npos) << ToUtf8(config);
        EXPECT_NE(config.find(L"name0=carol"), std::wstring::npos) << ToUtf8(config);
        EXPECT_NE(config.find(L"name1=alice"), std::wstring::npos) << ToUtf8(config);
        bool bom = false;
        const std::wstring log = Utf16File(fallback + L"\\log.txt", &bom);
        EXPECT_TRUE(bom);
        EXPECT_NE(log.find(L"wifi已经连接成功"), std::wstring::npos) << ToUtf8(log);
        EXPECT_FALSE(box.Exists(L"log.txt"));
        EXPECT_EQ(box.ReadBytes(L"config.ini"), oldConfig);
    }
    {
        SCOPED_TRACE("second start: read from the new place");
        App app(box);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ComboRows(dialog, IDC_COMBO_ACCOUNT), (std::vector<std::wstring>{L"carol", L"alice"}));
        EXPECT_EQ(ControlText(dialog, IDC_COMBO_ACCOUNT), L"alice");
        EXPECT_EQ(ControlText(dialog, IDC_EDIT_PASSWORD), kPassword);
        PressKey(dialog, VK_ESCAPE);
        ExpectCleanEnd(app, box);
    }
}

TEST(Platform, ASaveThatFailsSaysWhereAndTheLoginStands)
{
    Sandbox box(L"nosave", L"app");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kScenario));
    ASSERT_TRUE(box.WriteBytes(L"journal.txt", ""));
    const std::wstring root = box.Dir().substr(0, box.Dir().rfind(L'\\'));
    // The fallback cannot be made either: a file stands where its folder goes.
    ::CreateDirectoryW((root + L"\\blocked").c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(root + L"\\blocked\\Orvane", "not a folder"));
    box.SetEnvironment(L"LOCALAPPDATA", root + L"\\blocked");

    UnwritableFolder guard(box.Dir());
    if (!guard.Set()) GTEST_SKIP() << "cannot make a folder unwritable here (needs Wine on ext4 and chattr)";
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, true));
    EXPECT_EQ(LoginMessages(app, dialog, [&] { return Connected(dialog); }),
              (std::vector<std::wstring>{kSuccess, L"帐号保存失败：" + root + L"\\blocked\\Orvane\\config.ini"}));
    EXPECT_TRUE(Connected(dialog));
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

TEST(Platform, ASecondStartBringsTheFirstBackAndLeavesItsLogAlone)
{
    Session s = StartTool(L"second", L"basic.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_TRUE(FillLogin(s.dialog, L"eduroam", L"alice", kPassword, false));
    EXPECT_EQ(LoginMessages(*s.app, s.dialog, [&] { return Connected(s.dialog); }),
              std::vector<std::wstring>{kSuccess});
    const std::string log = s.box->ReadBytes(L"log.txt");
    ASSERT_NE(Utf16File(s.box->PathOf(L"log.txt")).find(L"wifi已经连接成功"), std::wstring::npos);

    // Hidden in the notification area.
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(s.dialog); }));

    App second(*s.box);
    ASSERT_TRUE(second.Started());
    DWORD exitCode = 1;
    EXPECT_TRUE(second.WaitForExit(15000, &exitCode)) << "the second copy keeps running";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(s.dialog) != FALSE; })) << "the first dialog stayed hidden";
    EXPECT_EQ(s.box->ReadBytes(L"log.txt"), log) << "the second copy touched the log";
    EXPECT_TRUE(Connected(s.dialog));

    // The tray toggle knows the dialog is shown: the next double click hides it.
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(s.dialog); }));
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(s.dialog) != FALSE; }));

    // A copy with a data folder of its own runs beside it.
    Session other = StartTool(L"secondother", L"basic.ini");
    EXPECT_NE(other.dialog, nullptr);
    CloseWithEscape(other);
    CloseWithEscape(s);
}

namespace {

BOOL WINAPI IgnoreConsoleEvent(DWORD)
{
    return TRUE;  // the test itself stays when it shares the tool's console
}

// The input mode of the console of process pid; false when it cannot be read.
bool ConsoleInputModeOf(DWORD pid, DWORD& mode)
{
    ::FreeConsole();
    if (!::AttachConsole(pid)) return false;
    HANDLE in = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    const bool read = in != INVALID_HANDLE_VALUE && ::GetConsoleMode(in, &mode);
    if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
    return read;
}

}  // namespace

TEST(Platform, TheDebugConsoleNeverHoldsTheToolAndEndsItLikeClosingTheDialog)
{
    Session s = StartTool(L"console", L"slow-eduroam.ini", L"", L"/lang:zh -d");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return s.app->HasConsole(); }));

    DWORD mode = 0;
    ASSERT_TRUE(ConsoleInputModeOf(s.app->Pid(), mode)) << "cannot attach to the tool's console";
    EXPECT_EQ(mode & ENABLE_QUICK_EDIT_MODE, 0u) << "QuickEdit is on";
    EXPECT_NE(mode & ENABLE_EXTENDED_FLAGS, 0u);

    // An attempt that runs (the network takes a minute to associate) when
    // Ctrl+C reaches the console: the tool ends as if its dialog closed,
    // the attempt stopped and every handle given back.
    ASSERT_TRUE(FillLogin(s.dialog, L"eduroam", L"b", L"secret-b", false));
    Click(s.dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return s.box->ReadJournal().find("WlanConnect ") != std::string::npos; }, 15000));
    ::SetConsoleCtrlHandler(&IgnoreConsoleEvent, TRUE);
    // Ctrl+C: the one console event a program can send under Wine; closing
    // the window, Ctrl+Break, logoff and shutdown take the same way.
    const BOOL sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ::FreeConsole();
    ::SetConsoleCtrlHandler(&IgnoreConsoleEvent, FALSE);
    if (!sent) {
        CloseWithEscape(s);
        GTEST_SKIP() << "this console cannot send Ctrl+C";
    }
    ExpectCleanEnd(*s.app, *s.box);
    const Sandbox::LogFile log = s.box->ReadLog();
    EXPECT_TRUE(log.hasBom);
    EXPECT_NE(log.text.find(L"<name>eduroam</name>"), std::wstring::npos) << "the log lost the attempt";
    // The console's host outlives the tool a moment (and keeps the sandbox
    // busy until it goes).
    EXPECT_TRUE(WaitUntil([&] { return !s.app->HasConsole(); }, 5000));
}
