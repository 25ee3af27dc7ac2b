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
    EXPECT_EQ(box.text, ExpectedStatusText(ERROR_INVALID_STATE));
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
    EXPECT_EQ(box.text, ExpectedStatusText(kStatusAdapterStopped));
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

TEST(Failures, ALoginWithNoNetworkToPickReportsTheMissingNetworkFirst)
{
    Session s = StartTool(L"nonetwork", L"no-networks.ini");
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_TRUE(ComboRows(s.dialog, IDC_COMBO_WIFI).empty());
    EXPECT_EQ(ControlText(s.dialog, IDC_COMBO_WIFI), L"");
    EXPECT_TRUE(s.app->NoMessageBoxFor(500));
    SetText(AccountField(s.dialog), L"alice");
    SetText(Control(s.dialog, IDC_EDIT_PASSWORD), kPassword);
    ASSERT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_EDIT_PASSWORD) == kPassword; }));

    Click(s.dialog, IDOK);
    const MessageBoxInfo first = s.app->WaitForMessageBox();
    ASSERT_NE(first.hwnd, nullptr);
    EXPECT_EQ(first.text, ExpectedStatusText(kStatusNetworkNotListed));
    EXPECT_EQ(first.owner, s.dialog);
    // The worker does not wait for the user to read it.
    EXPECT_TRUE(CloseMessageBox(first.hwnd));

    // Then the request with an empty profile name, which the service does not
    // know (1168, shown in Windows' words), and the dialog ends idle.
    EXPECT_TRUE(WaitUntil([&] {
        return JournalHasLine(s.box->ReadJournal(), "WlanConnect", {"profile=\"\"", "-> 1168"});
    })) << s.box->ReadJournal();
    const MessageBoxInfo second = s.app->WaitForMessageBox();
    ASSERT_NE(second.hwnd, nullptr) << "the refused request was not shown";
    EXPECT_EQ(second.text, ServiceErrorMessage(1168));
    EXPECT_TRUE(CloseMessageBox(second.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
    EXPECT_TRUE(s.app->NoMessageBoxFor(1200)) << "a third message";
    EXPECT_TRUE(Idle(s.dialog));
    EXPECT_EQ(s.box->ReadJournal().find("WlanSetProfile "), std::string::npos) << "a profile without a network";

    PressKey(s.dialog, VK_ESCAPE);
    ExpectCleanEnd(*s.app, *s.box);
}
