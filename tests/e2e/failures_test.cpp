// Logins that the service or the adapter turns down: a refused connect
// request (with the Part's texts or in Windows' words), an adapter that is
// switched off, a login with no network to pick, and a logout that the
// service refuses. The dialog always ends in the state its report names.

#include "StorySupport.h"

using namespace e2e;

TEST(Failures, RefusedConnectRequestsThenSuccessAndARefusedLogout)
{
    Session s = StartTool(L"refused", L"refusals.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_TRUE(FillLogin(s.dialog, L"eduroam", L"alice", kPassword, false));

    struct Case {
        DWORD error;          // what the service's connect request gives
        const wchar_t* text;  // the dialog's message; null for none
    };
    // Every refusal is shown: the Part's texts for 87 and 5023, Windows' own
    // words and the code for the others.
    const std::wstring notFound = ServiceErrorMessage(1168);
    const std::wstring notSupported = ServiceErrorMessage(50);
    const Case cases[] = {
        {87, L"参数错误.."}, {5023, L"请求错误.."}, {1168, notFound.c_str()}, {50, notSupported.c_str()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "error " << c.error);
        const size_t journalAt = s.box->ReadJournal().size();
        Click(s.dialog, IDOK);
        if (c.text != nullptr) {
            const MessageBoxInfo box = s.app->WaitForMessageBox(15000);
            ASSERT_NE(box.hwnd, nullptr) << "no message";
            EXPECT_EQ(box.text, c.text);
            EXPECT_EQ(box.owner, s.dialog);
            EXPECT_TRUE(CloseMessageBox(box.hwnd));
            EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
        } else {
            // Wait for the journal's refusal: the inputs may not even be
            // seen disabled, so the request is the sign the attempt ran.
            EXPECT_TRUE(WaitUntil([&] {
                return JournalHasLine(JournalSince(*s.box, journalAt), "WlanConnect",
                                      {"-> " + std::to_string(c.error)});
            }));
            EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
            EXPECT_TRUE(s.app->NoMessageBoxFor(1200)) << "a code without text showed a message";
        }
        const std::string journal = JournalSince(*s.box, journalAt);
        EXPECT_TRUE(JournalHasLine(journal, "WlanConnect",
                                   {"profile=\"eduroam\"", "ssid=\"eduroam\"", "-> " + std::to_string(c.error)}))
            << journal;
        EXPECT_EQ(journal.find("state "), std::string::npos) << "a refused request was watched";
        EXPECT_TRUE(s.app->NoMessageBoxFor(300));
        EXPECT_TRUE(Idle(s.dialog));
    }
    // The service takes the fifth request: connected.
    Click(s.dialog, IDOK);
    MessageBoxInfo box = s.app->WaitForMessageBox(20000);
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, kSuccessText);
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    ASSERT_TRUE(WaitUntil([&] { return Connected(s.dialog); }));

    // The logout is refused: the connected view stays, with the service's
    // reason shown by the dialog's own thread.
    Click(s.dialog, IDC_BUTTON_LOGOUT);
    box = s.app->WaitForMessageBox();
    ASSERT_NE(box.hwnd, nullptr) << "no message for the refused logout";
    EXPECT_EQ(box.text, ExpectedServiceErrorWords(ERROR_INVALID_STATE));
    EXPECT_EQ(box.owner, s.dialog);
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    EXPECT_TRUE(JournalHasLine(s.box->ReadJournal(), "WlanDisconnect", {"-> 5023"}));
    EXPECT_TRUE(s.app->NoMessageBoxFor(800));
    EXPECT_TRUE(Connected(s.dialog)) << "the refused logout left the connected view";

    PressKey(s.dialog, VK_ESCAPE);
    ExpectCleanEnd(*s.app, *s.box);
    // The log is complete once the tool has ended: one refusal per attempt.
    const std::wstring log = s.box->ReadLog().text;
    int lines = 0;
    for (size_t at = log.find(L"连接网络失败-"); at != std::wstring::npos; at = log.find(L"连接网络失败-", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 4) << WideToUtf8(log);
    EXPECT_EQ(log.find(kPassword), std::wstring::npos);
    EXPECT_EQ(s.box->ReadJournal().find("Pa55-w0rd!"), std::string::npos);
}

TEST(Failures, AnAdapterThatIsNotReadyStopsTheLoginBeforeAnyProfile)
{
    Session s;
    s.box = std::make_unique<Sandbox>(L"notready");
    ASSERT_TRUE(s.box->Ready());
    ASSERT_TRUE(s.box->UseScenario(L"not-ready.ini"));
    s.app = std::make_unique<App>(*s.box);
    // The network list is refused while the radio is off: said at start, by
    // the dialog, in plain words.
    const MessageBoxInfo radio = s.app->WaitForMessageBox(15000);
    ASSERT_NE(radio.hwnd, nullptr) << "no message at start";
    EXPECT_EQ(radio.text, L"无线网卡已关闭，请打开WLAN开关");
    EXPECT_EQ(radio.owner, s.app->FindDialog());
    EXPECT_TRUE(CloseMessageBox(radio.hwnd));
    s.dialog = s.app->WaitForDialog();
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_TRUE(s.app->NoMessageBoxFor(500)) << "a second message at start";
    EXPECT_TRUE(Idle(s.dialog));
    SetText(AccountField(s.dialog), L"alice");
    SetText(Control(s.dialog, IDC_EDIT_PASSWORD), kPassword);
    ASSERT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_EDIT_PASSWORD) == kPassword; }));

    Click(s.dialog, IDOK);
    const MessageBoxInfo box = s.app->WaitForMessageBox();
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, ExpectedText(AttemptOutcome::Kind::AdapterNotReady));
    EXPECT_EQ(box.owner, s.dialog);
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
    EXPECT_TRUE(s.app->NoMessageBoxFor(1000)) << "more than one report";

    const std::string journal = s.box->ReadJournal();
    EXPECT_EQ(journal.find("WlanSetProfile"), std::string::npos) << "a profile was written";
    EXPECT_EQ(journal.find("WlanConnect"), std::string::npos);
    EXPECT_FALSE(s.box->Exists(L"config.ini")) << "a failed login saved the account";

    Click(s.dialog, IDCANCEL);
    ExpectCleanEnd(*s.app, *s.box);
    EXPECT_NE(s.box->ReadLog().text.find(L"网卡被禁用"), std::wstring::npos);
}

// No network in range, or the blank row of a hidden network: one message
// that says to choose a network, nothing asked of the service, nothing saved.
TEST(Failures, ALoginWithNoNetworkChosenSaysSoOnceAndWritesNothing)
{
    const struct {
        const char* what;
        std::string scenario;
        int row;  // the row picked; -1 for none
    } cases[] = {
        {"no network in range",
         "[interface]\nguid = {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F4}\ndescription = Orvane Test Adapter\n"
         "state = disconnected\n",
         -1},
        {"a hidden network's blank row",
         "[interface]\nguid = {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F4}\ndescription = Orvane Test Adapter\n"
         "state = disconnected\n[network]\nssid_hex =\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.box = std::make_unique<Sandbox>(L"nonetwork");
        ASSERT_TRUE(s.box->Ready());
        ASSERT_TRUE(s.box->WriteScenario(c.scenario));
        s.app = std::make_unique<App>(*s.box);
        s.dialog = s.app->WaitForDialog();
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_TRUE(s.app->NoMessageBoxFor(500));
        if (c.row >= 0) {
            ASSERT_EQ(ComboRows(s.dialog, IDC_COMBO_WIFI), std::vector<std::wstring>{L""});
            PickComboRow(s.dialog, IDC_COMBO_WIFI, c.row);
            ASSERT_TRUE(WaitUntil([&] { return ComboSelection(s.dialog, IDC_COMBO_WIFI) == c.row; }));
        } else {
            EXPECT_TRUE(ComboRows(s.dialog, IDC_COMBO_WIFI).empty());
        }
        EXPECT_EQ(ControlText(s.dialog, IDC_COMBO_WIFI), L"");
        SetText(AccountField(s.dialog), L"alice");
        SetText(Control(s.dialog, IDC_EDIT_PASSWORD), kPassword);
        ASSERT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_EDIT_PASSWORD) == kPassword; }));
        const size_t journalAt = s.box->ReadJournal().size();

        Click(s.dialog, IDOK);
        const MessageBoxInfo box = s.app->WaitForMessageBox();
        ASSERT_NE(box.hwnd, nullptr);
        EXPECT_EQ(box.text, L"请选择要连接的无线网络");
        EXPECT_EQ(box.owner, s.dialog);
        EXPECT_TRUE(CloseMessageBox(box.hwnd));
        EXPECT_TRUE(s.app->NoMessageBoxFor(1200)) << "a second message";
        EXPECT_TRUE(Idle(s.dialog));
        EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE), kOwnerNotice);
        const std::string journal = JournalSince(*s.box, journalAt);
        EXPECT_EQ(journal.find("WlanSetProfile"), std::string::npos) << journal;
        EXPECT_EQ(journal.find("WlanConnect"), std::string::npos) << journal;
        EXPECT_FALSE(s.box->Exists(L"config.ini"));

        PressKey(s.dialog, VK_ESCAPE);
        ExpectCleanEnd(*s.app, *s.box);
    }
}

// A request the service refuses ends the attempt: the notice line is back at
// its resting text, not left on the attempt's phase.
TEST(Failures, TheNoticeLineRestsAgainAfterARefusedRequest)
{
    Session s = StartTool(L"refusednotice", L"refusals.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_TRUE(FillLogin(s.dialog, L"eduroam", L"alice", kPassword, false));
    Click(s.dialog, IDOK);
    const MessageBoxInfo box = s.app->WaitForMessageBox(15000);
    ASSERT_NE(box.hwnd, nullptr) << "no message";
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_STATIC_NOTICE) == kOwnerNotice; }))
        << WideToUtf8(ControlText(s.dialog, IDC_STATIC_NOTICE));
    PressKey(s.dialog, VK_ESCAPE);
    ExpectCleanEnd(*s.app, *s.box);
}
