// The dialog's two views as a user meets them: the icon of the outcome's
// box, the connected view naming the network and the account with the focus
// on the logout, where Enter logs out; the focus after a failure; the notice
// line at rest whenever an attempt has ended; access keys; and where the
// dialog opens.

#include "StorySupport.h"

using namespace e2e;

namespace {

constexpr wchar_t kEnglish[] = L"/lang:en";
const std::string kViewsAdapter = AdapterSection("{3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5A1}") + "state = disconnected\n";

std::string Eduroam(const std::string& extra = "")
{
    return "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
           "accept_user = alice\naccept_password = Pa55-w0rd!\ntimeline = associating:100, authenticating:100\n" +
           extra;
}

const std::string kHome = "[network]\nssid = Home-Net\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
                          "accept_passphrase = home-pass-1\ntimeline = associating:100\n";
const std::string kCafe = "[network]\nssid = Cafe\nauth = open\ncipher = none\ntimeline = associating:100\n";

Session StartWith(const wchar_t* name, const std::string& scenario, const std::wstring& arguments = kChineseSwitch)
{
    Session s;
    s.box = std::make_unique<Sandbox>(name);
    EXPECT_TRUE(s.box->Ready());
    EXPECT_TRUE(s.box->WriteScenario(scenario));
    s.app = std::make_unique<App>(*s.box, arguments);
    s.dialog = s.app->WaitForDialog();
    EXPECT_NE(s.dialog, nullptr) << "no login dialog";
    return s;
}

// The resting text of the notice line for the picked network, in either
// language.
bool NoticeRests(HWND dialog)
{
    const std::wstring notice = ControlText(dialog, IDC_STATIC_NOTICE);
    for (const wchar_t* rest : {kOwnerNotice, kOwnerNoticeEnglish, kPasswordOnlyNotice, kPasswordOnlyNoticeEnglish,
                                kNothingNeededNotice, kNothingNeededNoticeEnglish}) {
        if (notice == rest) return true;
    }
    return false;
}

// The connected view in either language: the logout button without the
// login view's inputs and buttons.
bool InConnectedView(HWND dialog)
{
    return IsVisible(dialog, IDC_BUTTON_LOGOUT) && !IsVisible(dialog, IDOK) && !IsVisible(dialog, IDCANCEL) &&
           !IsVisible(dialog, IDC_COMBO_WIFI) && InputsEnabled(dialog, false);
}

// The control that has the focus is this control, or the field of this
// combo box.
bool FocusIsOn(HWND dialog, int id)
{
    HWND focus = FocusOf(dialog);
    HWND control = Control(dialog, id);
    return focus != nullptr && (focus == control || ::GetParent(focus) == control);
}

}  // namespace

// A success in the information icon, the connected view's line, its focus
// and Enter logging out; each in both languages.
TEST(Views, TheConnectedViewNamesTheNetworkAndAccountAndEnterLogsOut)
{
    const struct {
        const wchar_t* arguments;
        std::string network;  // the scenario's network section
        std::wstring name;
        std::wstring account;  // empty: the network asks for none
        std::wstring password;
        std::wstring line;
    } cases[] = {
        {kChineseSwitch, Eduroam(), L"eduroam", L"alice", kPassword, ConnectedLine(L"eduroam", L"alice")},
        {kEnglish, Eduroam(), L"eduroam", L"alice", kPassword, ConnectedLineEnglish(L"eduroam", L"alice")},
        {kChineseSwitch, kHome, L"Home-Net", L"", L"home-pass-1", ConnectedLine(L"Home-Net")},
        {kEnglish, kCafe, L"Cafe", L"", L"", ConnectedLineEnglish(L"Cafe")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.arguments) + " " + WideToUtf8(c.name));
        Session s = StartWith(L"connectedview", kViewsAdapter + c.network + "alive = yes\n", c.arguments);
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_FALSE(IsVisible(s.dialog, IDC_STATIC_CONNECTED));
        EXPECT_TRUE(IsVisible(s.dialog, IDC_STATIC_TIP));
        const Attempt a = Login(*s.app, s.dialog, {c.name, c.account, c.password, false}, 20000);
        ASSERT_NE(a.message.hwnd, nullptr) << "no outcome";
        EXPECT_EQ(s.app->MessageBoxIcon(), "information") << WideToUtf8(a.message.text);
        EXPECT_TRUE(CloseMessageBox(a.message.hwnd));
        ASSERT_TRUE(WaitUntil([&] { return InConnectedView(s.dialog); })) << "no connected view";

        EXPECT_TRUE(IsVisible(s.dialog, IDC_STATIC_CONNECTED));
        EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_CONNECTED), c.line);
        EXPECT_FALSE(IsVisible(s.dialog, IDC_STATIC_TIP)) << "the login tip stayed";
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(s.dialog) == Control(s.dialog, IDC_BUTTON_LOGOUT); }))
            << "the focus is not on the logout button";

        PressKey(s.dialog, VK_RETURN);
        EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); })) << "Enter did not log out";
        EXPECT_TRUE(JournalHasLine(s.box->ReadJournal(), "WlanDisconnect", {"-> 0"}));
        EXPECT_FALSE(IsVisible(s.dialog, IDC_STATIC_CONNECTED));
        EXPECT_TRUE(IsVisible(s.dialog, IDC_STATIC_TIP));
        HWND focus = FocusOf(s.dialog);
        EXPECT_TRUE(focus != nullptr && ::IsWindowVisible(focus)) << "the focus went with the connected view";
        EndStory(s);
    }
}

// Every way an attempt ends leaves the notice line at rest, while the
// outcome's box is still open and after it; a failure keeps the warning
// icon and puts the focus on the password with its text selected, or on
// the network picker when the network asks for no password.
TEST(Views, EveryEndOfAnAttemptRestsTheNoticeLineAndAFailureFocusesWhatToCorrect)
{
    const struct {
        const char* what;
        std::string scenario;
        LoginForm form;
        int focus;  // 0: the connected view's own
    } cases[] = {
        {"refused request", kViewsAdapter + Eduroam() + "[fault]\ncall = WlanConnect\nerror = 5023\nat = 1\n",
         {L"eduroam", L"alice", kPassword}, IDC_EDIT_PASSWORD},
        {"refused profile", kViewsAdapter + Eduroam() + "[fault]\ncall = WlanSetProfile\nerror = 1206\nat = 1\n",
         {L"eduroam", L"alice", kPassword}, IDC_EDIT_PASSWORD},
        {"credentials not set",
         kViewsAdapter + Eduroam() + "[fault]\ncall = WlanSetProfileEapXmlUserData\nerror = 87\nat = 1\n",
         {L"eduroam", L"alice", kPassword}, IDC_EDIT_PASSWORD},
        {"no client handle", kViewsAdapter + Eduroam() + "[fault]\ncall = WlanOpenHandle\nerror = 8\nat = 3\n",
         {L"eduroam", L"alice", kPassword}, IDC_EDIT_PASSWORD},
        {"refused credentials", kViewsAdapter + Eduroam(), {L"eduroam", L"alice", L"not-the-password"},
         IDC_EDIT_PASSWORD},
        {"wrong pass phrase", kViewsAdapter + kHome, {L"Home-Net", L"", L"wrong-pass-2"}, IDC_EDIT_PASSWORD},
        {"open network out of reach", kViewsAdapter + kCafe + "outcome = disconnected\n", {L"Cafe", L"", L""},
         IDC_COMBO_WIFI},
        {"dropped while waiting for the network", kViewsAdapter + Eduroam("alive = no\ndrop_after = 1500\n"),
         {L"eduroam", L"alice", kPassword}, IDC_EDIT_PASSWORD},
        {"success", kViewsAdapter + Eduroam("alive = yes\n"), {L"eduroam", L"alice", kPassword}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s = StartWith(L"noticerests", c.scenario);
        ASSERT_NE(s.dialog, nullptr);
        const Attempt a = Login(*s.app, s.dialog, c.form, 30000);
        ASSERT_NE(a.message.hwnd, nullptr) << "no outcome";
        EXPECT_TRUE(NoticeRests(s.dialog)) << "with the box open: " << WideToUtf8(ControlText(s.dialog, IDC_STATIC_NOTICE));
        EXPECT_EQ(s.app->MessageBoxIcon(), c.focus == 0 ? "information" : "warning") << WideToUtf8(a.message.text);
        EXPECT_TRUE(CloseMessageBox(a.message.hwnd));
        EXPECT_TRUE(WaitUntil([&] { return c.focus == 0 ? Connected(s.dialog) : Idle(s.dialog); }));
        EXPECT_TRUE(s.app->NoMessageBoxFor(500));
        EXPECT_TRUE(NoticeRests(s.dialog)) << WideToUtf8(ControlText(s.dialog, IDC_STATIC_NOTICE));
        if (c.focus != 0) {
            EXPECT_TRUE(WaitUntil([&] { return FocusIsOn(s.dialog, c.focus); })) << "the focus is elsewhere";
            if (c.focus == IDC_EDIT_PASSWORD) {
                const int length = static_cast<int>(c.form.password.size());
                EXPECT_EQ(SelectionOf(Control(s.dialog, IDC_EDIT_PASSWORD)), std::make_pair(0, length))
                    << "the password is not selected";
            }
        }
        EndStory(s);
    }
}

// Alt and a label's letter puts the focus on its field; a check box's
// letter ticks it, a button's presses it. The same letters in both
// languages.
TEST(Views, AccessKeysReachTheFieldsTheCheckBoxAndTheButtons)
{
    for (const wchar_t* arguments : {kChineseSwitch, kEnglish}) {
        SCOPED_TRACE(WideToUtf8(arguments));
        Session s = StartWith(L"accesskeys", kViewsAdapter + Eduroam(), arguments);
        ASSERT_NE(s.dialog, nullptr);
        ::Sleep(300);  // let the dialog settle its first focus
        for (const auto& key : {std::make_pair(L'p', IDC_EDIT_PASSWORD), std::make_pair(L'a', IDC_COMBO_ACCOUNT),
                                std::make_pair(L'n', IDC_COMBO_WIFI)}) {
            SCOPED_TRACE(testing::Message() << "Alt+" << static_cast<char>(key.first));
            PressAccessKey(s.dialog, key.first);
            EXPECT_TRUE(WaitUntil([&] { return FocusIsOn(s.dialog, key.second); }));
        }
        const int before = CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD);
        PressAccessKey(s.dialog, L's');
        EXPECT_TRUE(WaitUntil([&] { return CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD) != before; }))
            << "Alt+S did not tick the box";
        // Nothing typed yet: 登录 answers with its box.
        PressAccessKey(s.dialog, L'l');
        const MessageBoxInfo box = s.app->WaitForMessageBox();
        ASSERT_NE(box.hwnd, nullptr) << "Alt+L did not press 登录";
        EXPECT_TRUE(box.text == kAskAccountText || box.text == kAskAccountTextEnglish) << WideToUtf8(box.text);
        EXPECT_TRUE(CloseMessageBox(box.hwnd));
        PressAccessKey(s.dialog, L'q');
        ExpectCleanEnd(*s.app, *s.box);
    }
}

TEST(Views, TheDialogOpensCentredOnTheWorkAreaOfTheCursorsMonitor)
{
    ::SetCursorPos(40, 30);
    POINT cursor{};
    ASSERT_TRUE(::GetCursorPos(&cursor));
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info));
    Session s = StartWith(L"centred", kViewsAdapter + Eduroam());
    ASSERT_NE(s.dialog, nullptr);
    RECT frame{};
    ASSERT_TRUE(::GetWindowRect(s.dialog, &frame));
    const RECT& work = info.rcWork;
    EXPECT_NEAR((frame.left + frame.right) / 2.0, (work.left + work.right) / 2.0, 1.0);
    EXPECT_NEAR((frame.top + frame.bottom) / 2.0, (work.top + work.bottom) / 2.0, 1.0);
    EXPECT_GT(frame.left, work.left) << "the dialog is in the corner";
    EndStory(s);
}
