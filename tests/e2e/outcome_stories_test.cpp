// What a login's outcome is told as, down to the 802.1X layer: never a
// success that is not this login's, an access point's refusal that another
// makes good, a refused pass phrase shown within seconds whatever the code
// page, each kind of 802.1X failure with its own text, and Windows waiting
// for the user said at once.

#include <cstdio>

#include "StorySupport.h"

using namespace e2e;

namespace {

const std::string kOutcomeAdapter = AdapterSection("{3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F7}");

// eduroam accepting alice, with extra keys.
std::string Eduroam(const std::string& extra = "")
{
    return "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
           "accept_user = alice\naccept_password = Pa55-w0rd!\ntimeline = associating:100, authenticating:100\n" +
           extra;
}

}  // namespace

// Without location consent the current connection cannot be read, and the
// interface is still on another network whose internet works: a wrong
// password must not pass for a success.
TEST(OutcomeStories, LocationDeniedAndAnotherNetworkUpNeverMakeAWrongPasswordASuccess)
{
    Sandbox box(L"nolocation");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kOutcomeAdapter + "state = connected\ndisconnect_delay = 3000\n" +
                                  "[network]\nssid = Home-Net\nauth = open\ncipher = none\nconnected = yes\n"
                                  "alive = yes\n"
                                  "[profile]\nname = Home-Net\nssid = Home-Net\nauthentication = open\n"
                                  "encryption = none\n" +
                                  Eduroam() + "[location]\naccess = denied\n"));
    App app(box);
    const MessageBoxInfo question = app.WaitForMessageBox(15000);
    ASSERT_NE(question.hwnd, nullptr) << "no question about location";
    EXPECT_TRUE(AnswerMessageBox(question.hwnd, IDNO));
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);

    const Attempt o = Login(app, dialog, {L"eduroam", L"alice", L"not-the-password", true}, 70000);
    ASSERT_NE(o.message.hwnd, nullptr) << "no outcome";
    EXPECT_EQ(o.message.text, ExpectedText(FailureKind::CredentialsRefused));
    EXPECT_TRUE(CloseMessageBox(o.message.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Idle(dialog); }));
    EXPECT_FALSE(AccountSaved(box)) << "the wrong password was saved";
    const std::string journal = box.ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanQueryInterface", {"-> 5 location=denied"})) << journal;
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

// One access point refuses the attempt (connection_attempt_fail), the next
// takes it: the login goes through.
TEST(OutcomeStories, AnAccessPointThatRefusesIsNotTheEndOfTheLogin)
{
    Sandbox box(L"refusingap");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kOutcomeAdapter + "state = disconnected\n" +
                                  Eduroam("bss_count = 3\nrefusing_aps = 2\nalive = yes\n")));
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    const Attempt o = Login(app, dialog, {L"eduroam", L"alice", kPassword, true}, 20000);
    ASSERT_NE(o.message.hwnd, nullptr) << "no outcome";
    EXPECT_EQ(o.message.text, kSuccessText);
    EXPECT_TRUE(CloseMessageBox(o.message.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Connected(dialog); }));
    EXPECT_TRUE(AccountSaved(box));
    const std::string journal = box.ReadJournal();
    EXPECT_NE(journal.find("connection_attempt_fail"), std::string::npos) << journal;
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

// A Chinese WPA2-Personal network: the profile is written and connected
// under its UTF-8 name, and the watch listens under that name, so a wrong
// pass phrase is told within seconds, not after the watch's minute. Run in
// code page 1252 and again in 936.
TEST(OutcomeStories, AChineseNetworksWrongPassPhraseIsToldWithinSeconds)
{
    Sandbox box(L"chinesepsk");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kOutcomeAdapter + "state = disconnected\n" +
                                  "[network]\nssid = \xE6\xA0\xA1\xE5\x9B\xAD\xE7\xBD\x91\nauth = WPA2PSK\n"
                                  "cipher = AES\nsecurity = yes\naccept_passphrase = right-pass-1\n"
                                  "timeline = associating:100, authenticating:100\n"));
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    const Attempt o = Login(app, dialog, {L"校园网", L"alice", L"wrong-pass-2", true}, 70000);
    ASSERT_NE(o.message.hwnd, nullptr) << "no outcome";
    printf("refusal after %lu ms\n", static_cast<unsigned long>(o.elapsedMs));
    EXPECT_EQ(o.message.text, ExpectedText(FailureKind::CredentialsRefused));
    EXPECT_LT(o.elapsedMs, 10000u) << "the refusal waited for the watch's time-out";
    EXPECT_TRUE(CloseMessageBox(o.message.hwnd));
    EXPECT_FALSE(AccountSaved(box));
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

// Each way an 802.1X authentication fails, with its own text.
TEST(OutcomeStories, EachKindOf8021xFailureHasItsText)
{
    struct Case {
        const char* onex;
        const wchar_t* password;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"auto", L"not-the-password", ExpectedText(FailureKind::CredentialsRefused)},
        {"credentials_rejected", kPassword, ExpectedText(FailureKind::CredentialsRefused)},
        {"server_cert_untrusted", kPassword, ExpectedText(FailureKind::ServerNotTrusted)},
        {"server_name_mismatch", kPassword, ExpectedText(FailureKind::ServerNotTrusted)},
        {"server_no_answer", kPassword, ExpectedText(FailureKind::ServerNoAnswer)},
        {"ui_failure", kPassword, ExpectedText(FailureKind::PromptFailed)},
        {"ui_cancelled", kPassword, ExpectedText(FailureKind::PromptCancelled)},
        {"ui_not_permitted", kPassword, ExpectedText(FailureKind::PromptNotPermitted)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onex);
        Sandbox box(L"onexkind");
        ASSERT_TRUE(box.Ready());
        ASSERT_TRUE(box.WriteScenario(kOutcomeAdapter + "state = disconnected\n" +
                                      Eduroam(std::string("onex_result = ") + c.onex + "\n")));
        App app(box);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        const Attempt o = Login(app, dialog, {L"eduroam", L"alice", c.password, true}, 20000);
        ASSERT_NE(o.message.hwnd, nullptr) << "no outcome";
        EXPECT_EQ(o.message.text, c.text);
        EXPECT_TRUE(CloseMessageBox(o.message.hwnd));
        EXPECT_TRUE(WaitUntil([&] { return Idle(dialog); }));
        EXPECT_FALSE(AccountSaved(box));
        // Every 802.1X result of the attempt is in the log, the EAP error with it.
        const std::wstring log = box.ReadLog().text;
        EXPECT_NE(log.find(L"802.1X 结果: status=4"), std::wstring::npos) << WideToUtf8(log);
        PressKey(dialog, VK_ESCAPE);
        ExpectCleanEnd(app, box);
    }
}

// Windows asks the user (a server to trust, credentials it cannot take from
// the profile): the notice line says so at once, and the watch goes on to
// its time-out. Credentials Windows asked for and nobody typed were not the
// ones the tool set: the account is named for Windows' own prompt.
TEST(OutcomeStories, WindowsWaitingForTheUserIsToldAtOnce)
{
    struct Case {
        const char* onex;
        std::wstring end;
    };
    const Case cases[] = {
        {"waiting_for_user_trust", ExpectedText(AttemptOutcome::Kind::TimedOut)},
        {"waiting_for_user_credentials", CredentialsNotUsedText(L"alice")},
    };
    for (const Case& c : cases) {
        const char* onex = c.onex;
        SCOPED_TRACE(onex);
        Sandbox box(L"waitsforuser");
        ASSERT_TRUE(box.Ready());
        ASSERT_TRUE(box.WriteScenario(kOutcomeAdapter + "state = disconnected\n" +
                                      Eduroam(std::string("onex_result = ") + onex + "\n")));
        App app(box);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, true));
        const DWORD start = ::GetTickCount();
        Click(dialog, IDOK);
        EXPECT_TRUE(WaitUntil([&] { return ControlText(dialog, IDC_STATIC_NOTICE) == kPhaseWaitingForUser; }, 5000))
            << WideToUtf8(ControlText(dialog, IDC_STATIC_NOTICE));
        printf("notice after %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
        EXPECT_TRUE(app.NoMessageBoxFor(3000)) << "the wait ended the login";
        const MessageBoxInfo message = app.WaitForMessageBox(70000);
        ASSERT_NE(message.hwnd, nullptr) << "no time-out";
        EXPECT_EQ(message.text, c.end);
        EXPECT_TRUE(CloseMessageBox(message.hwnd));
        EXPECT_FALSE(AccountSaved(box));
        PressKey(dialog, VK_ESCAPE);
        ExpectCleanEnd(app, box);
    }
}

// Windows connects by itself as soon as the profile is stored, before the
// credentials are set: that connection fails ("unable to identify a set of
// credentials") before the tool's request. It is logged as Windows' own and
// decides nothing: the tool's own connection signs the user in.
TEST(OutcomeStories, WindowsOwnConnectionFailingFirstIsNotTheLoginsOutcome)
{
    Sandbox box(L"selfconnect");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kOutcomeAdapter + "state = disconnected\n" +
                                  Eduroam("self_connect_timeline = associating:0\nalive = yes\n")));
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    const Attempt o = Login(app, dialog, {L"eduroam", L"alice", kPassword, true}, 20000);
    ASSERT_NE(o.message.hwnd, nullptr) << "no outcome";
    EXPECT_EQ(o.message.text, kSuccessText);
    EXPECT_TRUE(CloseMessageBox(o.message.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Connected(dialog); }));
    EXPECT_TRUE(AccountSaved(box));
    const std::string journal = box.ReadJournal();
    // Windows' own connection failed by itself: the request had nothing to cancel.
    EXPECT_TRUE(JournalHasLine(journal, "notify", {"acm connection_complete", "reason=327681 mode=auto"})) << journal;
    EXPECT_EQ(journal.find("\ncancelled {"), std::string::npos) << journal;
    const std::wstring log = box.ReadLog().text;
    EXPECT_NE(log.find(L"Windows 自行连接(不计入本次登录) connection_complete 原因码:0x50001"), std::wstring::npos)
        << WideToUtf8(log);
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

// The 802.1X result's EAP error declares less than an ONEX_EAP_ERROR: it
// cannot be read, but the result's status still says the password was
// refused, and the user is told so.
TEST(OutcomeStories, An8021xResultWithAShortEapErrorStillTellsTheRefusal)
{
    Sandbox box(L"shorteap");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kOutcomeAdapter + "state = disconnected\n" +
                                  Eduroam("onex_result = credentials_rejected\nonex_eap_error_size = 40\n")));
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    const Attempt o = Login(app, dialog, {L"eduroam", L"alice", kPassword, true}, 20000);
    ASSERT_NE(o.message.hwnd, nullptr) << "no outcome";
    EXPECT_EQ(o.message.text, ExpectedText(FailureKind::CredentialsRefused));
    EXPECT_TRUE(CloseMessageBox(o.message.hwnd));
    EXPECT_FALSE(AccountSaved(box));
    const std::wstring log = box.ReadLog().text;
    EXPECT_NE(log.find(L"802.1X 结果: status=4 reason=0x50005 error=2151809297 server=1 eap_error=unreadable"),
              std::wstring::npos)
        << WideToUtf8(log);
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}
