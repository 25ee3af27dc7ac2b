// A user's stories from start to end: a login that is remembered (or not) on
// the next start, the three kinds of network, wrong secrets that the service
// refuses, logout, and closing in each view. Nothing secret may show
// up in the log, the console, the debugger output or the service's journal.

#include "StorySupport.h"

using namespace e2e;

namespace {

constexpr char kPasswordUtf8[] = "Pa55-w0rd!";
constexpr char kPasswordBase64[] = "UGE1NS13MHJkIQ==";
constexpr wchar_t kPasswordBase64W[] = L"UGE1NS13MHJkIQ==";

// The value of key in [section] of config.ini text; "<missing>" when absent.
std::wstring ConfigValue(const std::wstring& config, const std::wstring& section, const std::wstring& key)
{
    size_t at = config.find(L"[" + section + L"]");
    if (at == std::wstring::npos) {
        return L"<missing>";
    }
    const size_t next = config.find(L"\n[", at);
    for (;;) {
        at = config.find(L'\n', at);
        if (at == std::wstring::npos || (next != std::wstring::npos && at >= next)) {
            return L"<missing>";
        }
        ++at;
        if (config.compare(at, key.size() + 1, key + L"=") == 0) {
            const size_t end = config.find_first_of(L"\r\n", at);
            return config.substr(at + key.size() + 1,
                                 end == std::wstring::npos ? std::wstring::npos : end - at - key.size() - 1);
        }
    }
}

// Presses "登录" and returns the first message box of the attempt.
MessageBoxInfo LoginAndWaitForMessage(App& app, HWND dialog)
{
    Click(dialog, IDOK);
    return app.WaitForMessageBox(20000);
}

void ExpectNoSecretInLog(const Sandbox& box, const std::vector<std::wstring>& secrets)
{
    const Sandbox::LogFile log = box.ReadLog();
    EXPECT_TRUE(log.exists);
    for (const std::wstring& secret : secrets) {
        EXPECT_EQ(log.text.find(secret), std::wstring::npos) << "log.txt holds " << WideToUtf8(secret);
        EXPECT_EQ(box.ReadJournal().find(WideToUtf8(secret)), std::string::npos)
            << "the journal holds " << WideToUtf8(secret);
    }
}

}  // namespace

TEST(Stories, ATickedPasswordIsOfferedOnTheNextStartAndUntickingForgetsIt)
{
    Sandbox box(L"remember");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.UseScenario(L"stories.ini"));

    {
        SCOPED_TRACE("first start: login with the box ticked");
        App app(box);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ControlText(dialog, IDC_COMBO_WIFI), L"eduroam");
        ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, true));

        const MessageBoxInfo box1 = LoginAndWaitForMessage(app, dialog);
        ASSERT_NE(box1.hwnd, nullptr) << "no outcome of the login";
        EXPECT_EQ(box1.text, kSuccessText);
        EXPECT_EQ(box1.caption, kMessageBoxCaption);
        EXPECT_EQ(box1.owner, dialog);
        EXPECT_TRUE(CloseMessageBox(box1.hwnd));
        EXPECT_TRUE(WaitUntil([&] { return Connected(dialog); })) << "no connected view";
        EXPECT_EQ(VisibleButtons(dialog), std::vector<std::wstring>{kLogoutButtonText});
        EXPECT_TRUE(app.NoMessageBoxFor(500));

        // What the service was given: an enterprise profile for eduroam and
        // the account's credentials, the password only as a mask.
        const std::string journal = box.ReadJournal();
        EXPECT_TRUE(JournalHasLine(
            journal, "WlanSetProfile",
            {"name=\"eduroam\"", "ssid=\"eduroam\"", "type=ESS", "auth=WPA2", "enc=AES", "onex=1", "key=none", "-> 0"}))
            << journal;
        EXPECT_TRUE(
            JournalHasLine(journal, "WlanSetProfileEapXmlUserData",
                           {"profile=\"eduroam\"", "Username=\"alice\"", "Password=********** (matches)", "-> 0"}))
            << journal;
        EXPECT_TRUE(
            JournalHasLine(journal, "WlanConnect", {"mode=0", "profile=\"eduroam\"", "ssid=\"eduroam\"", "-> 0"}))
            << journal;

        // Saved with the password in protected form: neither clear nor a bare
        // encoding of it.
        const std::wstring config = box.ReadConfig();
        EXPECT_EQ(ConfigValue(config, L"usr", L"last"), L"alice") << WideToUtf8(config);
        EXPECT_EQ(ConfigValue(config, L"usr", L"count"), L"1");
        EXPECT_EQ(ConfigValue(config, L"usr", L"name0"), L"alice");
        const std::wstring pwd = ConfigValue(config, L"alice", L"pwd");
        EXPECT_NE(pwd, L"<missing>");
        EXPECT_FALSE(pwd.empty()) << "the ticked password was not saved";
        EXPECT_EQ(pwd.find(kPassword), std::wstring::npos);
        EXPECT_NE(pwd, kPasswordBase64W) << "the password is only Base64-encoded";
        const std::string raw = box.ReadBytes(L"config.ini");
        EXPECT_EQ(raw.find(kPasswordUtf8), std::string::npos);
        EXPECT_EQ(raw.find(kPasswordBase64), std::string::npos);
        EXPECT_EQ(config.find(kPasswordBase64W), std::wstring::npos);

        // Esc leaves the connected view and the tool.
        PressKey(dialog, VK_ESCAPE);
        ExpectCleanEnd(app, box);
        ExpectNoSecretInLog(box, {kPassword});
    }
    {
        SCOPED_TRACE("second start: the saved password is offered; login with the box unticked");
        App app(box);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ComboRows(dialog, IDC_COMBO_ACCOUNT), std::vector<std::wstring>{L"alice"});
        EXPECT_EQ(ControlText(dialog, IDC_COMBO_ACCOUNT), L"alice");
        EXPECT_EQ(ControlText(dialog, IDC_EDIT_PASSWORD), kPassword);
        EXPECT_EQ(CheckState(dialog, IDC_CHECK_SAVE_PASSWORD), BST_CHECKED);
        EXPECT_TRUE(Idle(dialog));

        ASSERT_TRUE(FillLogin(dialog, L"eduroam", L"alice", kPassword, false));
        const MessageBoxInfo box2 = LoginAndWaitForMessage(app, dialog);
        ASSERT_NE(box2.hwnd, nullptr);
        EXPECT_EQ(box2.text, kSuccessText);
        EXPECT_EQ(box2.owner, dialog);
        EXPECT_TRUE(CloseMessageBox(box2.hwnd));
        EXPECT_TRUE(WaitUntil([&] { return Connected(dialog); }));

        const std::wstring config = box.ReadConfig();
        EXPECT_EQ(ConfigValue(config, L"usr", L"last"), L"alice") << WideToUtf8(config);
        EXPECT_EQ(ConfigValue(config, L"usr", L"count"), L"1") << "the same account was added twice";
        EXPECT_EQ(ConfigValue(config, L"alice", L"pwd"), L"") << "the earlier password stayed";

        // The close box leaves the connected view and the tool.
        SysCommand(dialog, SC_CLOSE);
        ExpectCleanEnd(app, box);
        ExpectNoSecretInLog(box, {kPassword});
    }
    {
        SCOPED_TRACE("third start: the account without password");
        App app(box);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ControlText(dialog, IDC_COMBO_ACCOUNT), L"alice");
        EXPECT_EQ(ControlText(dialog, IDC_EDIT_PASSWORD), L"");
        EXPECT_EQ(CheckState(dialog, IDC_CHECK_SAVE_PASSWORD), BST_UNCHECKED);
        EXPECT_TRUE(Idle(dialog));
        SysCommand(dialog, SC_CLOSE);
        ExpectCleanEnd(app, box);
    }
}

// One session with "-d" under a debugger: each kind of network, right and
// wrong secrets, logout, and finally the close box while an attempt runs.
TEST(Stories, NetworkKindsWrongSecretsAndLogoutWithoutSecretsAnywhere)
{
    Sandbox box(L"kinds");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.UseScenario(L"stories.ini"));
    DebuggedStart debugged(box, L"/lang:zh -d");
    ASSERT_NE(debugged.Pid(), 0u) << "the tool could not be started under a debugger";
    App app(box, debugged.Pid());
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return app.HasConsole(); }, 3000)) << "-d did not open the console";

    struct Case {
        const wchar_t* network;
        const wchar_t* password;
        bool connects;
        // Fragments of the journal's WlanSetProfile line and of the line that
        // shows how the secret was taken ("" for none).
        std::vector<std::string> profile;
        const char* secretCall;
        std::vector<std::string> secret;
    };
    const Case cases[] = {
        {L"eduroam",
         L"Wr0ng-pass",
         false,
         {"name=\"eduroam\"", "ssid=\"eduroam\"", "auth=WPA2", "enc=AES", "onex=1", "key=none", "-> 0"},
         "WlanSetProfileEapXmlUserData",
         {"Username=\"alice\"", "Password=********** (does not match)"}},
        {L"Home-PSK",
         L"wrong-phrase-1",
         false,
         {"name=\"Home-PSK\"", "ssid=\"Home-PSK\"", "auth=WPA2PSK", "enc=AES", "onex=0",
          "key=************** (does not match)", "-> 0"},
         "",
         {}},
        {L"Home-PSK",
         L"home-phrase-42",
         true,
         {"name=\"Home-PSK\"", "auth=WPA2PSK", "enc=AES", "onex=0", "key=************** (matches)", "-> 0"},
         "",
         {}},
        {L"Cafe-Open",
         L"anything-at-all",
         true,
         {"name=\"Cafe-Open\"", "ssid=\"Cafe-Open\"", "auth=open", "enc=none", "onex=0", "key=none", "-> 0"},
         "",
         {}},
        {L"eduroam",
         kPassword,
         true,
         {"name=\"eduroam\"", "auth=WPA2", "enc=AES", "onex=1", "-> 0"},
         "WlanSetProfileEapXmlUserData",
         {"Username=\"alice\"", "Password=********** (matches)"}},
    };
    std::vector<std::wstring> secrets;
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.network) + " / " + WideToUtf8(c.password));
        secrets.push_back(c.password);
        ASSERT_TRUE(WaitUntil([&] { return Idle(dialog); }));
        ASSERT_TRUE(FillLogin(dialog, c.network, L"alice", c.password, false));
        const size_t journalAt = box.ReadJournal().size();

        const MessageBoxInfo message = LoginAndWaitForMessage(app, dialog);
        ASSERT_NE(message.hwnd, nullptr) << "no outcome";
        EXPECT_EQ(message.text, c.connects ? kSuccessText : ExpectedText(FailureKind::CredentialsRefused));
        EXPECT_EQ(message.owner, dialog);
        EXPECT_TRUE(CloseMessageBox(message.hwnd));

        const std::string journal = JournalSince(box, journalAt);
        EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", c.profile)) << journal;
        if (*c.secretCall != '\0') {
            EXPECT_TRUE(JournalHasLine(journal, c.secretCall, c.secret)) << journal;
        }
        const std::string network = WideToUtf8(c.network);
        EXPECT_TRUE(JournalHasLine(journal, "WlanConnect",
                                   {"mode=0", "profile=\"" + network + "\"", "ssid=\"" + network + "\"", "-> 0"}))
            << journal;

        if (c.connects) {
            EXPECT_TRUE(WaitUntil([&] { return Connected(dialog); })) << "no connected view";
            EXPECT_TRUE(app.NoMessageBoxFor(500));
            Click(dialog, IDC_BUTTON_LOGOUT);
            EXPECT_TRUE(WaitUntil([&] { return Idle(dialog); })) << "logout did not bring the login view back";
            EXPECT_TRUE(JournalHasLine(JournalSince(box, journalAt), "WlanDisconnect", {"-> 0"}));
        } else {
            // One message, then the login view with the inputs back.
            EXPECT_TRUE(WaitUntil([&] { return Idle(dialog); })) << "the login view did not come back";
        }
        EXPECT_TRUE(app.NoMessageBoxFor(800)) << "a second message";
        EXPECT_TRUE(Idle(dialog));
    }

    // The console of "-d" shows the steps, the password only as asterisks.
    // (An empty console here means the tool's lines never reached it: the
    // read itself sees any text written to that console.)
    const std::vector<std::wstring> console = ReadConsoleOf(app.Pid());
    EXPECT_FALSE(console.empty()) << "nothing in the tool's console";
    std::wstring consoleText;
    for (const std::wstring& row : console) {
        consoleText += row + L"\n";
    }
    EXPECT_NE(consoleText.find(L"**********"), std::wstring::npos) << "no masked password line";
    EXPECT_NE(consoleText.find(L"alice"), std::wstring::npos) << "no account line";
    for (const std::wstring& secret : secrets) {
        EXPECT_EQ(consoleText.find(secret), std::wstring::npos) << "the console shows " << WideToUtf8(secret);
    }

    // The debugger saw the network lines and nothing secret.
    const std::vector<std::wstring> debugStrings = debugged.Strings();
    std::wstring debugText;
    for (const std::wstring& s : debugStrings) {
        debugText += s;
    }
    EXPECT_NE(debugText.find(L"eduroam"), std::wstring::npos) << "no debugger output seen";
    EXPECT_NE(debugText.find(L"Home-PSK"), std::wstring::npos);
    for (const std::wstring& secret : secrets) {
        EXPECT_EQ(debugText.find(secret), std::wstring::npos) << "the debugger sees " << WideToUtf8(secret);
    }

    // The close box during an attempt that would take a minute ends the tool.
    ASSERT_TRUE(FillLogin(dialog, L"Slow-Open", L"alice", kPassword, false));
    Click(dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return InputsEnabled(dialog, false) && LoginView(dialog); }));
    EXPECT_TRUE(IsEnabled(dialog, IDCANCEL));
    ::Sleep(800);  // the worker is in its watch now
    SysCommand(dialog, SC_CLOSE);
    ExpectCleanEnd(app, box);
    ExpectNoSecretInLog(box, secrets);
}
