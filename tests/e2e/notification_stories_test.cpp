// Stories where the service's notifications decide: success only for this
// attempt's network (not the one the interface was on, nor the one it falls
// back to), a refusal or another failure shown at once with its reason, the
// phase line while it runs, and the dialog closed right as a notification
// arrives.

#include "StorySupport.h"

using namespace e2e;

namespace {

const std::wstring kRefused = ExpectedText(FailureKind::CredentialsRefused);
const std::wstring kConnecting = PhaseConnecting(L"eduroam");

// eduroam accepting alice, with its own timeline and extra keys.
std::string Eduroam(const std::string& timeline, const std::string& extra = "")
{
    return "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
           "accept_user = alice\naccept_password = Pa55-w0rd!\ntimeline = " +
           timeline + "\n" + extra;
}

// An open network the adapter knows and connects to by itself.
const char kCampusFallback[] =
    "[network]\nssid = Campus-Open\nauth = open\ncipher = none\n"
    "[profile]\nname = Campus-Open\nssid = Campus-Open\nauthentication = open\nencryption = none\n"
    "auto_connect = yes\n";

// alice's login to eduroam, the password saved.
LoginForm AliceOnEduroam(const wchar_t* password)
{
    return {L"eduroam", L"alice", password, true};
}

}  // namespace

// The interface is on the home network when "登录" is pressed and leaves it
// only 1.5 s later: no success before eduroam itself is up.
TEST(NotificationStories, ConnectedElsewhereSucceedsOnlyOnThisNetwork)
{
    Sandbox box(L"elsewhere");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kAdapter + "state = connected\ndisconnect_delay = 1500\n" +
                                  "[network]\nssid = Home-Net\nauth = open\ncipher = none\nconnected = yes\n"
                                  "[profile]\nname = Home-Net\nssid = Home-Net\nauthentication = open\n"
                                  "encryption = none\n" +
                                  Eduroam("associating:200, authenticating:300")));
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    const std::wstring ownerNotice = ControlText(dialog, IDC_STATIC_NOTICE);

    ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, true));
    const DWORD start = ::GetTickCount();
    Click(dialog, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(dialog, IDC_STATIC_NOTICE) == kConnecting; }, 1000))
        << WideToUtf8(ControlText(dialog, IDC_STATIC_NOTICE));
    const MessageBoxInfo message = app.WaitForMessageBox(20000);
    const DWORD elapsed = ::GetTickCount() - start;
    ASSERT_NE(message.hwnd, nullptr);
    EXPECT_EQ(message.text, kSuccessText);
    EXPECT_GE(elapsed, 1500u + 500u) << "success while the interface was still on the home network";
    EXPECT_LT(elapsed, 10000u);
    EXPECT_TRUE(CloseMessageBox(message.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Connected(dialog); }));
    EXPECT_EQ(ControlText(dialog, IDC_STATIC_NOTICE), ownerNotice) << "the owner notice did not come back";
    EXPECT_TRUE(AccountSaved(box));

    const std::string journal = box.ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanQueryInterface", {"profile=\"Home-Net\""})) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "notify", {"connection_complete", "profile=\"eduroam\"", "reason=0"}))
        << journal;
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

// A refused password: Windows falls back to the campus network. The tool says
// so within seconds, saves nothing, and no success follows from the fallback.
TEST(NotificationStories, RefusedPasswordWithAFallbackNetworkSaysSoAtOnce)
{
    Sandbox box(L"refused");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kIdleAdapter +
                                  Eduroam("associating:200, authenticating:800") + kCampusFallback));
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    const std::wstring ownerNotice = ControlText(dialog, IDC_STATIC_NOTICE);

    const Attempt a = Login(app, dialog, AliceOnEduroam(L"Wr0ng-pass"), 70000);
    ASSERT_NE(a.message.hwnd, nullptr);
    EXPECT_EQ(a.message.text, kRefused);
    EXPECT_LT(a.elapsedMs, 4000u) << "the refusal waited for the time-out";
    EXPECT_TRUE(CloseMessageBox(a.message.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Idle(dialog); }));
    EXPECT_EQ(ControlText(dialog, IDC_STATIC_NOTICE), ownerNotice);
    // The fallback comes up meanwhile; it is not this attempt's success.
    EXPECT_TRUE(app.NoMessageBoxFor(2500)) << "a message after the refusal";
    EXPECT_TRUE(Idle(dialog));
    EXPECT_FALSE(AccountSaved(box)) << WideToUtf8(box.ReadConfig());

    const std::string journal = box.ReadJournal();
    EXPECT_NE(journal.find("fallback"), std::string::npos) << journal;
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
    // The log is complete once the tool has ended.
    const std::wstring log = box.ReadLog().text;
    EXPECT_NE(log.find(L"0x50005"), std::wstring::npos) << "no reason code in log.txt";
    EXPECT_EQ(log.find(L"Wr0ng-pass"), std::wstring::npos);
}

// Other reasons show the service's own text after "连接失败：".
TEST(NotificationStories, AReasonThatIsNotAboutCredentialsShowsItsText)
{
    struct Case {
        const char* extra;
        const wchar_t* reason;  // the service's text for its reason code
    };
    const Case cases[] = {
        {"outcome = disconnected\n", L"The association failed."},
        {"outcome = disconnected\nfail_reason = 0x2800B\n", L"The network is not available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        Sandbox box(L"reason");
        ASSERT_TRUE(box.Ready());
        ASSERT_TRUE(box.WriteScenario(kIdleAdapter +
                                      Eduroam("associating:200, authenticating:300", c.extra)));
        App app(box);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        const Attempt a = Login(app, dialog, AliceOnEduroam(kPassword), 70000);
        ASSERT_NE(a.message.hwnd, nullptr);
        EXPECT_EQ(a.message.text, kConnectFailedPrefix + std::wstring(c.reason));
        EXPECT_LT(a.elapsedMs, 4000u);
        EXPECT_TRUE(CloseMessageBox(a.message.hwnd));
        EXPECT_TRUE(WaitUntil([&] { return Idle(dialog); }));
        EXPECT_TRUE(app.NoMessageBoxFor(800));
        EXPECT_FALSE(AccountSaved(box));
        PressKey(dialog, VK_ESCAPE);
        ExpectCleanEnd(app, box);
    }
}

// A long authenticating stretch shows its phase; the radio switched off
// during it ends the attempt with the service's reason.
TEST(NotificationStories, RadioSwitchedOffWhileAuthenticating)
{
    Sandbox box(L"radio");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kIdleAdapter +
                                  Eduroam("associating:100, authenticating:20000", "radio_off_after = 2500\n")));
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    const std::wstring ownerNotice = ControlText(dialog, IDC_STATIC_NOTICE);
    ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, true));
    const DWORD start = ::GetTickCount();
    Click(dialog, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(dialog, IDC_STATIC_NOTICE) == kPhaseAuthenticating; }, 2400))
        << WideToUtf8(ControlText(dialog, IDC_STATIC_NOTICE));
    const MessageBoxInfo message = app.WaitForMessageBox(20000);
    ASSERT_NE(message.hwnd, nullptr);
    EXPECT_EQ(message.text, kConnectFailedPrefix + std::wstring(L"The driver disconnected while connecting."));
    EXPECT_LT(::GetTickCount() - start, 6000u);
    EXPECT_TRUE(CloseMessageBox(message.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Idle(dialog); }));
    EXPECT_EQ(ControlText(dialog, IDC_STATIC_NOTICE), ownerNotice);
    EXPECT_TRUE(app.NoMessageBoxFor(800));
    EXPECT_FALSE(AccountSaved(box));
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

// The dialog closed around the moment the service announces the outcome:
// no crash, no message after the close, every handle released.
TEST(NotificationStories, ClosedWhileANotificationArrives)
{
    struct Case {
        const wchar_t* password;
        DWORD closeAfterMs;
    };
    const Case cases[] = {
        {kPassword, 150},     {kPassword, 250},     {kPassword, 350},
        {L"Wr0ng-pass", 150}, {L"Wr0ng-pass", 250}, {L"Wr0ng-pass", 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.password) + " closed after " + std::to_string(c.closeAfterMs) + " ms");
        Sandbox box(L"closing");
        ASSERT_TRUE(box.Ready());
        ASSERT_TRUE(box.WriteScenario(kIdleAdapter +
                                      Eduroam("associating:100, authenticating:100")));
        App app(box);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", c.password, true));
        Click(dialog, IDOK);
        ::Sleep(c.closeAfterMs);
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        // A message box that opened before the close may hold the worker: it
        // is closed like a user would, then the tool must end cleanly.
        const ULONGLONG until = ::GetTickCount64() + 8000;
        while (app.IsRunning() && ::GetTickCount64() < until) {
            for (HWND open : app.MessageBoxes()) CloseMessageBox(open);
            ::Sleep(50);
        }
        ExpectCleanEnd(app, box);
    }
}
