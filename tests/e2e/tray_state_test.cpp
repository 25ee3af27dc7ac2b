// The notification-area icon tells the state of the login in its picture
// and tip, in the user's language and under the dialog's own name, and its
// menu (right button) shows or hides the dialog, logs out while connected
// and quits. The tool's Shell_NotifyIconW calls are recorded inside its
// process (App::WatchTrayCalls, App::TrayStates); the open menu is read
// there too (App::OpenMenuRows) and worked with its access keys.

#include "StorySupport.h"

#include <shellapi.h>

using namespace e2e;

namespace {

const std::string kStoryScenario = kIdleAdapter +
                                   "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                                   "accept_user = alice\naccept_password = Pa55-w0rd!\n"
                                   "timeline = associating:300, authenticating:300\n";

struct LanguageTexts {
    const wchar_t* arguments;
    std::string caption;  // UTF-8, as the recorder writes the tip
    std::string notConnected;
    std::string connecting;
    std::string connected;
    std::wstring hide, show, logout, quit;
    wchar_t hideKey, showKey, logoutKey, quitKey;
};

const LanguageTexts kLanguages[] = {
    {L"/lang:zh", "Pemrose无线登录助手", "未连接", "正在连接 eduroam…", "已连接：eduroam", L"隐藏窗口(&H)",
     L"显示窗口(&S)", L"注销(&L)", L"退出(&X)", L'h', L's', L'l', L'x'},
    {L"/lang:en", "Pemrose Wi-Fi Login", "Not connected", "Connecting to eduroam…", "Connected to eduroam",
     L"&Hide window", L"&Show window", L"&Log out", L"&Quit", L'h', L's', L'l', L'q'},
};

std::string State(const char* call, int icon, const std::string& caption, const std::string& line)
{
    return std::string(call) + " icon=" + std::to_string(icon) + " tip=" + caption + "\\n" + line;
}

Session StartWatched(const std::wstring& name, const wchar_t* arguments)
{
    Session s;
    s.box = std::make_unique<Sandbox>(name);
    EXPECT_TRUE(s.box->Ready());
    EXPECT_TRUE(s.box->WriteScenario(kStoryScenario));
    s.app = std::make_unique<App>(*s.box, arguments);
    s.dialog = s.app->WaitForDialog();
    if (s.dialog != nullptr) {
        EXPECT_TRUE(s.app->WatchTrayCalls());
        // Past the modal loop's first idle moment, which shows the dialog.
        ::Sleep(500);
    }
    return s;
}

// The recorded states from index from on, once there are count of them.
std::vector<std::string> StatesFrom(const App& app, size_t from, size_t count)
{
    std::vector<std::string> states;
    WaitUntil([&] {
        states = app.TrayStates();
        return states.size() >= from + count;
    });
    return states.size() > from ? std::vector<std::string>(states.begin() + from, states.end())
                                : std::vector<std::string>{};
}

// The icon as a new Explorer gets it: the state the tool is in now.
std::string StateOnReAdd(const App& app, HWND dialog)
{
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = dialog;
    nid.uID = IDR_MAINFRAME;
    ::Shell_NotifyIconW(NIM_DELETE, &nid);
    const size_t before = app.TrayStates().size();
    ::PostMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    const std::vector<std::string> states = StatesFrom(app, before, 1);
    return states.empty() ? std::string() : states.front();
}

// The connected view in either language: the logout button alone.
bool ConnectedInAnyLanguage(HWND dialog)
{
    return IsVisible(dialog, IDC_BUTTON_LOGOUT) && !IsVisible(dialog, IDOK) && !IsVisible(dialog, IDC_COMBO_WIFI);
}

// Right button on the icon; the menu's rows once it is open. Wine hears of
// the focus change of a window just hidden (the dialog, a message box) from
// X a moment later, which closes a menu opened meanwhile; Windows moves the
// focus at once.
std::vector<App::MenuRow> OpenTrayMenu(const App& app, HWND dialog)
{
    ::Sleep(600);
    TrayNotify(dialog, WM_RBUTTONUP);
    std::vector<App::MenuRow> rows;
    if (!WaitUntil([&] { return app.OpenMenuWindow() != nullptr && !(rows = app.OpenMenuRows()).empty(); })) {
        ADD_FAILURE() << "no menu came";
    }
    return rows;
}

// Picks the open menu's item by its access key; true once the menu is gone.
// Under Wine a key that comes in the menu's first moments is sometimes lost;
// no user types that fast.
bool ChooseByKey(const App& app, wchar_t key)
{
    ::Sleep(400);
    const HWND menu = app.OpenMenuWindow();
    if (menu == nullptr) return false;
    ::PostMessageW(menu, WM_CHAR, key, 0);
    return WaitUntil([&] { return app.OpenMenuWindow() == nullptr; });
}

struct Row {
    UINT id;
    std::wstring text;
    bool enabled;
    bool isDefault;
};

std::vector<Row> Rows(const std::vector<App::MenuRow>& rows)
{
    std::vector<Row> out;
    for (const App::MenuRow& r : rows) out.push_back({r.id, r.text, r.enabled, r.isDefault});
    return out;
}

bool operator==(const Row& a, const Row& b)
{
    return a.id == b.id && a.text == b.text && a.enabled == b.enabled && a.isDefault == b.isDefault;
}

std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << r.id << " " << WideToUtf8(r.text) << (r.enabled ? "" : " grayed") << (r.isDefault ? " default" : "");
}

std::vector<Row> ExpectedMenu(const LanguageTexts& t, bool shown, bool connected)
{
    return {{ID_TRAY_TOGGLE, shown ? t.hide : t.show, true, true},
            {ID_TRAY_LOGOUT, t.logout, connected, false},
            {0, L"", true, false},
            {ID_TRAY_QUIT, t.quit, true, false}};
}

}  // namespace

TEST(TrayState, TheIconAndTipFollowTheLoginUnderTheDialogsNameInItsLanguage)
{
    for (const LanguageTexts& t : kLanguages) {
        SCOPED_TRACE(WideToUtf8(t.arguments));
        Session s = StartWatched(L"traystate", t.arguments);
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_EQ(StateOnReAdd(*s.app, s.dialog), State("ADD", IDI_TRAY_DISCONNECTED, t.caption, t.notConnected));
        size_t seen = s.app->TrayStates().size();

        // A refused login: connecting, then not connected again.
        EXPECT_NE(LoginMessage(s, L"eduroam", L"alice", L"wrong-password"), L"");
        EXPECT_EQ(StatesFrom(*s.app, seen, 2),
                  (std::vector<std::string>{State("MODIFY", IDI_TRAY_CONNECTING, t.caption, t.connecting),
                                            State("MODIFY", IDI_TRAY_DISCONNECTED, t.caption, t.notConnected)}));
        ASSERT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
        seen = s.app->TrayStates().size();

        // A login that goes through: connected to the network.
        EXPECT_NE(LoginMessage(s, L"eduroam", L"alice", kPassword), L"");
        EXPECT_EQ(StatesFrom(*s.app, seen, 2),
                  (std::vector<std::string>{State("MODIFY", IDI_TRAY_CONNECTING, t.caption, t.connecting),
                                            State("MODIFY", IDI_TRAY_CONNECTED, t.caption, t.connected)}));
        ASSERT_TRUE(WaitUntil([&] { return ConnectedInAnyLanguage(s.dialog); }));
        EXPECT_EQ(StateOnReAdd(*s.app, s.dialog), State("ADD", IDI_TRAY_CONNECTED, t.caption, t.connected))
            << "a new Explorer gets the state as it is";
        seen = s.app->TrayStates().size();

        Click(s.dialog, IDC_BUTTON_LOGOUT);
        ASSERT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
        EXPECT_EQ(StatesFrom(*s.app, seen, 1),
                  (std::vector<std::string>{State("MODIFY", IDI_TRAY_DISCONNECTED, t.caption, t.notConnected)}));
        CloseWithEscape(s);
    }
}

TEST(TrayState, TheMenuShowsHidesLogsOutAndQuits)
{
    for (const LanguageTexts& t : kLanguages) {
        SCOPED_TRACE(WideToUtf8(t.arguments));
        Session s = StartWatched(L"traymenu", t.arguments);
        ASSERT_NE(s.dialog, nullptr);

        EXPECT_EQ(Rows(OpenTrayMenu(*s.app, s.dialog)), ExpectedMenu(t, true, false));
        // Esc closes the menu and changes nothing.
        ::Sleep(400);
        ::PostMessageW(s.app->OpenMenuWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(WaitUntil([&] { return s.app->OpenMenuWindow() == nullptr; })) << "the menu stayed";
        EXPECT_TRUE(::IsWindowVisible(s.dialog));

        OpenTrayMenu(*s.app, s.dialog);
        ASSERT_TRUE(ChooseByKey(*s.app, t.hideKey));
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(s.dialog); })) << "not hidden";
        EXPECT_EQ(Rows(OpenTrayMenu(*s.app, s.dialog)), ExpectedMenu(t, false, false));
        ASSERT_TRUE(ChooseByKey(*s.app, t.showKey));
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(s.dialog) != FALSE; })) << "not shown";
        // The double click goes on from the menu's toggle.
        TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(s.dialog); }));
        TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(s.dialog) != FALSE; }));

        // Connected: log out from the menu, as the connected view's button does.
        EXPECT_NE(LoginMessage(s, L"eduroam", L"alice", kPassword), L"");
        ASSERT_TRUE(WaitUntil([&] { return ConnectedInAnyLanguage(s.dialog); }));
        const size_t journalAt = s.box->ReadJournal().size();
        EXPECT_EQ(Rows(OpenTrayMenu(*s.app, s.dialog)), ExpectedMenu(t, true, true));
        ASSERT_TRUE(ChooseByKey(*s.app, t.logoutKey));
        EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); })) << "the login view did not come back";
        EXPECT_TRUE(JournalHasLine(JournalSince(*s.box, journalAt), "WlanDisconnect", {"-> 0"}))
            << JournalSince(*s.box, journalAt);
        EXPECT_EQ(Rows(OpenTrayMenu(*s.app, s.dialog)), ExpectedMenu(t, true, false));

        // Quit ends the tool, its icon with it.
        ASSERT_TRUE(ChooseByKey(*s.app, t.quitKey));
        EXPECT_TRUE(s.app->WaitForExit()) << "quit did not end the tool";
        const std::vector<std::string> calls = s.app->TrayCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().substr(0, 7), "DELETE ");
    }
}

TEST(TrayState, AHiddenDialogQuitsFromTheMenuAndAGrayedLogoutDoesNothing)
{
    Session s = StartWatched(L"trayhidden", L"/lang:zh");
    ASSERT_NE(s.dialog, nullptr);
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(s.dialog); }));
    const size_t journalAt = s.box->ReadJournal().size();
    OpenTrayMenu(*s.app, s.dialog);
    // The grayed item is not chosen: the menu stays until Esc.
    ::Sleep(400);
    ::PostMessageW(s.app->OpenMenuWindow(), WM_CHAR, L'l', 0);
    ::Sleep(300);
    ::PostMessageW(s.app->OpenMenuWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitUntil([&] { return s.app->OpenMenuWindow() == nullptr; }));
    EXPECT_EQ(JournalSince(*s.box, journalAt).find("WlanDisconnect"), std::string::npos);
    EXPECT_FALSE(::IsWindowVisible(s.dialog));
    OpenTrayMenu(*s.app, s.dialog);
    ASSERT_TRUE(ChooseByKey(*s.app, L'x'));
    EXPECT_TRUE(s.app->WaitForExit()) << "quit did not end the hidden tool";
}
