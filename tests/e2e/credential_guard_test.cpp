// Credential Guard: Windows does not sign in to a PEAP/MS-CHAP v2 network
// with the password the tool stored, and asks the user in its own prompt.
// The tool says so, naming the account, and never as a wrong password; it
// makes one request only, so no retry of its own can lock the account.

#include "StorySupport.h"

using namespace e2e;

namespace {

const std::string kGuardAdapter = AdapterSection("{3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5E1}");

// eduroam accepting alice on a PC with Credential Guard running; the user
// does `answer` with Windows' prompt.
std::string GuardedEduroam(const std::string& answer)
{
    return kGuardAdapter + "state = disconnected\n" +
           "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
           "accept_user = alice\naccept_password = Pa55-w0rd!\ntimeline = associating:100, authenticating:100\n"
           "credential_answer = " +
           answer + "\n[windows]\ncredential_guard = yes\n";
}

size_t Count(const std::string& journal, const std::string& call)
{
    size_t n = 0;
    for (size_t at = journal.find(call + " "); at != std::string::npos; at = journal.find(call + " ", at + 1)) {
        if (at == 0 || journal[at - 1] == '\n') ++n;
    }
    return n;
}

// One set of credentials and one connect request: the tool never tries the
// password again on its own.
void ExpectOneTry(const Sandbox& box)
{
    const std::string journal = box.ReadJournal();
    EXPECT_EQ(1u, Count(journal, "WlanSetProfileEapXmlUserData")) << journal;
    EXPECT_EQ(1u, Count(journal, "WlanConnect")) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "credential_guard", {"saved_credentials=not_used"})) << journal;
}

}  // namespace

// Not known beforehand (no WMI under Wine): Windows' own answer tells. The
// prompt left alone, the login ends with the account to type into it.
TEST(CredentialGuardStories, WindowsAskingForTheCredentialsIsNeverAWrongPassword)
{
    Sandbox box(L"cgwindowsasks");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(GuardedEduroam("none")));
    box.SetEnvironment(L"ORVANE_CREDENTIAL_GUARD", L"off");
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, true));
    Click(dialog, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(dialog, IDC_STATIC_NOTICE) == kPhaseWaitingForUser; }, 5000))
        << WideToUtf8(ControlText(dialog, IDC_STATIC_NOTICE));
    const MessageBoxInfo message = app.WaitForMessageBox(70000);
    ASSERT_NE(message.hwnd, nullptr) << "no end of the login";
    EXPECT_EQ(message.text, CredentialsNotUsedText(L"alice"));
    EXPECT_NE(message.text, ExpectedText(FailureKind::CredentialsRefused));
    EXPECT_TRUE(CloseMessageBox(message.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Idle(dialog); }));
    // Nothing follows on its own.
    EXPECT_TRUE(app.NoMessageBoxFor(1500));
    ExpectOneTry(box);
    EXPECT_FALSE(AccountSaved(box));
    const std::wstring log = box.ReadLog().text;
    EXPECT_NE(log.find(L"Windows 未使用本工具设置的密码"), std::wstring::npos) << WideToUtf8(log);
    EXPECT_NE(log.find(L"alice"), std::wstring::npos) << WideToUtf8(log);
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

// Known beforehand: the notice line sends the user to Windows' prompt for as
// long as the login waits, and the log says so, naming the account.
TEST(CredentialGuardStories, KnownBeforehandTheNoticeLineSendsTheUserToWindowsPrompt)
{
    Sandbox box(L"cgnotice");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(GuardedEduroam("none")));
    box.SetEnvironment(L"ORVANE_CREDENTIAL_GUARD", L"on");
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, true));
    Click(dialog, IDOK);
    const std::wstring notice = kPhaseSignInWithWindows;
    EXPECT_TRUE(WaitUntil([&] { return ControlText(dialog, IDC_STATIC_NOTICE) == notice; }, 5000))
        << WideToUtf8(ControlText(dialog, IDC_STATIC_NOTICE));
    // Windows' prompt comes and the line stays.
    EXPECT_TRUE(app.NoMessageBoxFor(2000)) << "the wait ended the login";
    EXPECT_EQ(ControlText(dialog, IDC_STATIC_NOTICE), notice);
    const std::wstring log = box.ReadLog().text;
    EXPECT_NE(log.find(L"Credential Guard 已启用"), std::wstring::npos) << WideToUtf8(log);
    EXPECT_NE(log.find(L"输入帐号 alice 和密码"), std::wstring::npos) << WideToUtf8(log);
    ExpectOneTry(box);
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}

// The user types the account into Windows' prompt: the login goes through
// on the tool's one request.
TEST(CredentialGuardStories, CredentialsTypedIntoWindowsPromptSignIn)
{
    Sandbox box(L"cgentered");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(GuardedEduroam("enter")));
    box.SetEnvironment(L"ORVANE_CREDENTIAL_GUARD", L"on");
    App app(box);
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    const Attempt o = Login(app, dialog, {L"eduroam", L"alice", kPassword, true}, 20000);
    ASSERT_NE(o.message.hwnd, nullptr) << "no outcome";
    EXPECT_EQ(o.message.text, kSuccessText);
    EXPECT_TRUE(CloseMessageBox(o.message.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Connected(dialog); }));
    ExpectOneTry(box);
    PressKey(dialog, VK_ESCAPE);
    ExpectCleanEnd(app, box);
}
