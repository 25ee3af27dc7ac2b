// The tool starts: template, system menu, tray toggle, keys, close paths,
// the "-d" console switch, the log file and the no-adapter message.

#include "TestSupport.h"

#include <commctrl.h>
#include <shellapi.h>

using namespace e2e;

namespace {

struct ExpectedControl {
    int id;
    const wchar_t* className;
    const wchar_t* text;
    DluRect rect;
    bool visible;
    LONG style;  // bits that must be set (besides WS_VISIBLE, checked apart)
};

// The running controls; the exact template (styles the controls rework when
// they are created, such as a combo's scroll bar or an edit's border) is
// checked on the resource itself by the resource tests.

// Template order is tab order.
const ExpectedControl kControls[] = {
    {IDC_COMBO_WIFI, L"ComboBox", nullptr, {94, 19, 149, 0}, true, CBS_DROPDOWNLIST | WS_TABSTOP},
    {IDC_COMBO_ACCOUNT, L"ComboBox", nullptr, {94, 42, 149, 0}, true, CBS_DROPDOWN | WS_TABSTOP},
    {IDC_EDIT_PASSWORD, L"Edit", nullptr, {94, 69, 149, 14}, true, WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL},
    {IDOK, L"Button", kLoginButtonText, {71, 108, 50, 16}, true, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, L"Button", kQuitButtonText, {179, 108, 50, 16}, true, WS_TABSTOP},
    {IDC_STATIC_ACCOUNT, L"Static", kAccountLabelText, {54, 46, 35, 8}, true, WS_GROUP},
    {IDC_STATIC_PASSWORD, L"Static", kPasswordLabelText, {54, 72, 35, 8}, true, WS_GROUP},
    {IDC_STATIC_WIFI, L"Static", kWifiLabelText, {48, 20, 41, 8}, true, WS_GROUP},
    {IDC_CHECK_SAVE_PASSWORD, L"Button", kSavePasswordText, {69, 94, 48, 10}, true, BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDC_CHECK_AUTO_LOGIN, L"Button", kAutoLoginText, {176, 94, 48, 10}, false, BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDC_BUTTON_LOGOUT, L"Button", kLogoutButtonText, {113, 68, 50, 19}, false, WS_TABSTOP},
    {IDC_STATIC_NOTICE, L"Static", kOwnerNotice, {125, 149, 167, 9}, true, WS_GROUP},
    {0xFFFF, L"Static", kHintText, {0, 128, 294, 8}, true, WS_GROUP | SS_CENTER},
};

}  // namespace

TEST(Startup, DialogShowsTheTemplateControlsInOrder)
{
    Session s = StartTool(L"template", L"basic.ini");
    ASSERT_NE(s.dialog, nullptr);

    EXPECT_EQ(TextOf(s.dialog), kLoginCaption);
    const LONG style = StyleOf(s.dialog);
    for (LONG bit : {LONG(WS_POPUP), LONG(WS_VISIBLE), LONG(WS_CAPTION), LONG(WS_SYSMENU), LONG(WS_MINIMIZEBOX),
                     LONG(DS_MODALFRAME)}) {
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    }
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
    EXPECT_NE(ExStyleOf(s.dialog) & WS_EX_APPWINDOW, 0);

    const std::vector<HWND> children = ControlsInOrder(s.dialog);
    ASSERT_EQ(children.size(), std::size(kControls));
    for (size_t i = 0; i < children.size(); ++i) {
        const ExpectedControl& want = kControls[i];
        HWND child = children[i];
        SCOPED_TRACE(testing::Message() << "control " << want.id);
        EXPECT_EQ(static_cast<UINT16>(::GetDlgCtrlID(child)), want.id);
        EXPECT_EQ(ClassOf(child), want.className);
        if (want.text != nullptr) {
            EXPECT_EQ(TextOf(child), want.text);
        }
        const LONG childStyle = StyleOf(child);
        EXPECT_EQ(childStyle & want.style, want.style) << std::hex << childStyle;
        EXPECT_EQ((childStyle & WS_VISIBLE) != 0, want.visible);
        EXPECT_TRUE(::IsWindowEnabled(child));
        const DluRect r = RectInDlu(s.dialog, child, SIZE{296, 163});
        EXPECT_NEAR(r.x, want.rect.x, 1);
        EXPECT_NEAR(r.y, want.rect.y, 1);
        EXPECT_NEAR(r.cx, want.rect.cx, 1);
        if (want.rect.cy != 0) {  // a combo's window is its edit field, not its list
            EXPECT_NEAR(r.cy, want.rect.cy, 1);
        }
    }
    // Neither combo sorts; the account field stops at its width.
    EXPECT_EQ(StyleOf(Control(s.dialog, IDC_COMBO_WIFI)) & CBS_SORT, 0);
    EXPECT_EQ(StyleOf(Control(s.dialog, IDC_COMBO_ACCOUNT)) & (CBS_SORT | CBS_AUTOHSCROLL), 0);
    EXPECT_EQ(StyleOf(Control(s.dialog, IDC_BUTTON_LOGOUT)) & BS_TYPEMASK, BS_PUSHBUTTON);
    // The password edit has a frame (an edit turns WS_BORDER into a client edge).
    HWND edit = Control(s.dialog, IDC_EDIT_PASSWORD);
    EXPECT_TRUE((StyleOf(edit) & WS_BORDER) != 0 || (ExStyleOf(edit) & WS_EX_CLIENTEDGE) != 0);
    EXPECT_NE(::SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0);

    CloseWithEscape(s);
}

TEST(Startup, TabOrderFollowsTheTemplateAndFocusStartsOnTheNetworkPicker)
{
    Session s = StartTool(L"taborder", L"basic.ini");
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(TabOrder(s.dialog), (std::vector<int>{IDC_COMBO_WIFI, IDC_COMBO_ACCOUNT, IDC_EDIT_PASSWORD, IDOK,
                                                    IDCANCEL, IDC_CHECK_SAVE_PASSWORD}));
    EXPECT_EQ(FocusOf(s.dialog), Control(s.dialog, IDC_COMBO_WIFI));
    CloseWithEscape(s);
}

TEST(Startup, AboutItemIsInTheSystemMenuAndDoesNothing)
{
    Session s = StartTool(L"about", L"basic.ini");
    ASSERT_NE(s.dialog, nullptr);
    const auto items = s.app->SystemMenuItems();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[items.size() - 2], (std::pair<UINT, std::wstring>{0, L""}));
    EXPECT_EQ(items.back(), (std::pair<UINT, std::wstring>{IDM_ABOUTBOX, kAboutMenuText}));

    SysCommand(s.dialog, IDM_ABOUTBOX);
    EXPECT_TRUE(s.app->NoMessageBoxFor(800)) << "choosing About opened a window";
    EXPECT_TRUE(s.app->IsRunning());
    EXPECT_TRUE(::IsWindowVisible(s.dialog));
    EXPECT_EQ(TextOf(s.dialog), kLoginCaption);
    CloseWithEscape(s);
}

// (The release of the right button opens the menu: tray_state_test.cpp.)
TEST(Startup, TrayDoubleClickTogglesHideAndShowOtherClicksDoNothing)
{
    Session s = StartTool(L"tray", L"basic.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(s.dialog) != FALSE; }));

    for (LPARAM ignored : {LPARAM(WM_LBUTTONDOWN), LPARAM(WM_LBUTTONUP), LPARAM(WM_RBUTTONDOWN),
                           LPARAM(WM_RBUTTONDBLCLK), LPARAM(WM_MOUSEMOVE)}) {
        TrayNotify(s.dialog, ignored);
    }
    ::Sleep(300);
    EXPECT_TRUE(::IsWindowVisible(s.dialog));

    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(s.dialog); })) << "first double click hides";
    TrayNotify(s.dialog, WM_RBUTTONDBLCLK);
    ::Sleep(300);
    EXPECT_FALSE(::IsWindowVisible(s.dialog));
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(s.dialog) != FALSE; })) << "second one shows";
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(s.dialog); })) << "third one hides again";

    // Hidden, the dialog still ends on IDCANCEL.
    Click(s.dialog, IDCANCEL);
    EXPECT_TRUE(s.app->WaitForExit());
}

TEST(Startup, TrayIconIsThereWhileTheToolRunsAndGoneAfterwards)
{
    Session s = StartTool(L"trayicon", L"basic.ini");
    ASSERT_NE(s.dialog, nullptr);
    // The shell knows an icon by window and id: only an existing one can be
    // modified (a modification without flags changes nothing).
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = s.dialog;
    nid.uID = IDR_MAINFRAME;
    EXPECT_TRUE(::Shell_NotifyIconW(NIM_MODIFY, &nid)) << "no tray icon with id 128";
    nid.uID = IDR_MAINFRAME + 1;
    EXPECT_FALSE(::Shell_NotifyIconW(NIM_MODIFY, &nid));
    CloseWithEscape(s);
    // Wine's tray also drops the icons of destroyed windows by itself, so
    // this last check only bites on Windows, where a forgotten icon stays.
    nid.uID = IDR_MAINFRAME;
    EXPECT_FALSE(::Shell_NotifyIconW(NIM_MODIFY, &nid)) << "the tray icon stayed";
}

TEST(Startup, EnterStartsALoginAndDoesNotClose)
{
    Session s = StartTool(L"enter", L"basic.ini");
    ASSERT_NE(s.dialog, nullptr);
    ::Sleep(300);  // let the dialog settle its focus
    PressKey(s.dialog, VK_RETURN);
    // No account and password yet: the login command answers with its box,
    // owned by the dialog.
    const MessageBoxInfo box = s.app->WaitForMessageBox();
    ASSERT_NE(box.hwnd, nullptr) << "Enter did not reach the login command";
    EXPECT_EQ(box.text, kAskAccountText);
    EXPECT_EQ(box.caption, kMessageBoxCaption);
    EXPECT_EQ(box.owner, s.dialog);
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    EXPECT_TRUE(s.app->IsRunning());
    EXPECT_TRUE(::IsWindow(s.dialog));
    CloseWithEscape(s);
}

TEST(Startup, EscapeTheExitButtonAndTheCloseBoxEndTheTool)
{
    struct Case {
        const char* how;
        std::function<void(HWND)> close;
    };
    const Case cases[] = {
        {"Esc", [](HWND d) { PressKey(d, VK_ESCAPE); }},
        {"exit button", [](HWND d) { Click(d, IDCANCEL); }},
        {"close box", [](HWND d) { SysCommand(d, SC_CLOSE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Session s = StartTool(L"close", L"basic.ini");
        ASSERT_NE(s.dialog, nullptr);
        c.close(s.dialog);
        DWORD exitCode = 1;
        EXPECT_TRUE(s.app->WaitForExit(kWaitMs, &exitCode));
        EXPECT_EQ(exitCode, 0u);
        // Every handle of the service was closed and every list freed.
        EXPECT_EQ(s.box->JournalLeakLine(), "leaks handles=0 memory=0");
    }
}

TEST(Startup, DebugSwitchIsAPlainCaseSensitiveSubstringOfTheArguments)
{
    struct Case {
        const wchar_t* arguments;
        const wchar_t* subfolder;
        bool console;
    };
    const Case cases[] = {
        {L"-d", L"", true},       {L"-debug", L"", true}, {L"", L"x-data", false},  // inside the program's own path only
        {L"-d", L"x-data", true}, {L"/d", L"", false},    {L"-D", L"", false},     {L"", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "args '" << WideToUtf8(c.arguments) << "' folder '"
                                        << WideToUtf8(c.subfolder) << "'");
        const std::wstring arguments = c.arguments;
        if (arguments == L"/d" || arguments == L"-D") {
            // Not the switch, and no other argument the tool knows: refused
            // with a message before anything starts, the console included.
            Sandbox box(L"switch", c.subfolder);
            ASSERT_TRUE(box.Ready());
            ASSERT_TRUE(box.UseScenario(L"basic.ini"));
            App app(box, std::wstring(kChineseSwitch) + L" " + arguments);
            const MessageBoxInfo refusal = app.WaitForMessageBox();
            EXPECT_EQ(refusal.text, UnknownArgumentText(arguments));
            EXPECT_EQ(app.HasConsole(), c.console);
            EXPECT_TRUE(CloseMessageBox(refusal.hwnd));
            DWORD exitCode = 0;
            EXPECT_TRUE(app.WaitForExit(kWaitMs, &exitCode));
            EXPECT_EQ(exitCode, 1u);
            continue;
        }
        Session s = StartTool(L"switch", L"basic.ini", L"", c.arguments, c.subfolder);
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_EQ(s.app->HasConsole(), c.console);
        CloseWithEscape(s);
    }
}

TEST(Startup, LogIsEmptiedAtStartAndWrittenAsUtf16WithBom)
{
    Session s;
    s.box = std::make_unique<Sandbox>(L"log");
    ASSERT_TRUE(s.box->Ready());
    ASSERT_TRUE(s.box->UseScenario(L"basic.ini"));
    ASSERT_TRUE(s.box->WriteBytes(L"log.txt", std::string("\xFF\xFEO\0L\0D\0-\0L\0O\0G\0", 16)));
    s.app = std::make_unique<App>(*s.box);
    s.dialog = s.app->WaitForDialog();
    ASSERT_NE(s.dialog, nullptr);
    CloseWithEscape(s);

    const Sandbox::LogFile log = s.box->ReadLog();
    ASSERT_TRUE(log.exists);
    EXPECT_TRUE(log.hasBom);
    EXPECT_EQ(log.text.find(L"OLD-LOG"), std::wstring::npos) << "the previous run's log was kept";
    EXPECT_EQ(log.text.find(L'\xFEFF'), std::wstring::npos) << "a second byte-order mark";
}

TEST(Startup, NoAdapterShowsOneMessageOwnedByTheDialogAndLeavesThePickerEmpty)
{
    Session s;
    s.box = std::make_unique<Sandbox>(L"noadapter");
    ASSERT_TRUE(s.box->Ready());
    ASSERT_TRUE(s.box->UseScenario(L"no-interface.ini"));
    s.app = std::make_unique<App>(*s.box);
    const MessageBoxInfo box = s.app->WaitForMessageBox();
    ASSERT_NE(box.hwnd, nullptr);
    // The box comes while the dialog initialises, before it is shown.
    s.dialog = s.app->FindDialog();
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(box.text, kNoAdapterText);
    EXPECT_EQ(box.caption, kMessageBoxCaption);
    EXPECT_EQ(box.owner, s.dialog);
    EXPECT_EQ(box.threadId, ::GetWindowThreadProcessId(s.dialog, nullptr));
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    ASSERT_EQ(s.app->WaitForDialog(), s.dialog);

    EXPECT_TRUE(s.app->NoMessageBoxFor(1000)) << "a second message";
    EXPECT_TRUE(ComboRows(s.dialog, IDC_COMBO_WIFI).empty());
    EXPECT_EQ(ComboSelection(s.dialog, IDC_COMBO_WIFI), CB_ERR);
    CloseWithEscape(s);
}
