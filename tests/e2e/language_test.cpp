// The tool in English: the main stories with no Chinese character in any
// control or box of the tool's, the choice in the system menu remembered
// across a restart, the "/lang:" switches winning over it, a bad switch.
// And names as their users know them: a network named in GBK.

#include "StorySupport.h"

using namespace e2e;

namespace {

constexpr wchar_t kEnglish[] = L"/lang:en";
const std::string kLanguageAdapter = AdapterSection("{3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F7}") + "state = disconnected\n";

std::string Eduroam(const std::string& extra = "")
{
    return "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
           "accept_user = alice\naccept_password = Pa55-w0rd!\ntimeline = associating:100, authenticating:100\n" +
           extra;
}

bool HasHan(const std::wstring& text)
{
    for (wchar_t c : text) {
        if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// The first Chinese text among the dialog's caption and controls; empty
// when there is none.
std::wstring ChineseInDialog(HWND dialog)
{
    if (HasHan(TextOf(dialog))) {
        return TextOf(dialog);
    }
    for (HWND child : ControlsInOrder(dialog)) {
        if (HasHan(TextOf(child))) {
            return TextOf(child);
        }
    }
    return L"";
}

// The box that ends a login, closed; its text.
std::wstring LoginOutcome(Session& s, const std::wstring& account, const std::wstring& password)
{
    EXPECT_TRUE(FillLogin(s.dialog, L"eduroam", account, password, true));
    Click(s.dialog, IDOK);
    const MessageBoxInfo box = s.app->WaitForMessageBox(20000);
    if (box.hwnd == nullptr) {
        ADD_FAILURE() << "no outcome of the login";
        return L"";
    }
    EXPECT_EQ(box.caption, kMessageBoxCaption);
    EXPECT_EQ(ChineseInDialog(box.hwnd), L"") << "Chinese in the box";
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    return box.text;
}

Session StartWith(const std::wstring& name, const std::string& scenario, const std::wstring& arguments)
{
    Session s;
    s.box = std::make_unique<Sandbox>(name);
    EXPECT_TRUE(s.box->Ready());
    EXPECT_TRUE(s.box->WriteScenario(scenario));
    s.app = std::make_unique<App>(*s.box, arguments);
    s.dialog = s.app->WaitForDialog();
    return s;
}

}  // namespace

TEST(Language, InEnglishALoginTheConnectedViewAndTheLogoutShowNoChinese)
{
    Session s = StartWith(L"english", std::string(kLanguageAdapter) + Eduroam(), kEnglish);
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(TextOf(s.dialog), kLoginCaptionEnglish);
    EXPECT_EQ(ControlText(s.dialog, IDOK), kLoginButtonTextEnglish);
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_WIFI), kWifiLabelTextEnglish);
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE), kOwnerNoticeEnglish);
    EXPECT_EQ(ChineseInDialog(s.dialog), L"");
    const auto menu = s.app->SystemMenuItems();
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.back(), (std::pair<UINT, std::wstring>{IDM_ABOUTBOX, kAboutMenuTextEnglish}));
    for (const auto& item : menu) {
        // The Chinese item names its language in that language.
        if (item.first != IDM_LANGUAGE_CHINESE) {
            EXPECT_FALSE(HasHan(item.second)) << WideToUtf8(item.second);
        }
    }

    EXPECT_EQ(LoginOutcome(s, L"", L""), kAskAccountTextEnglish);
    EXPECT_EQ(LoginOutcome(s, L"alice", L"wrong-password"), kCredentialsRefusedTextEnglish);
    ASSERT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE), kOwnerNoticeEnglish);

    EXPECT_EQ(LoginOutcome(s, L"alice", kPassword), kSuccessTextEnglish);
    ASSERT_TRUE(WaitUntil([&] { return IsVisible(s.dialog, IDC_BUTTON_LOGOUT); })) << "no connected view";
    EXPECT_EQ(VisibleButtons(s.dialog), std::vector<std::wstring>{kLogoutButtonTextEnglish});
    EXPECT_EQ(ChineseInDialog(s.dialog), L"");

    Click(s.dialog, IDC_BUTTON_LOGOUT);
    EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); })) << "logout did not bring the login view back";
    EXPECT_EQ(ChineseInDialog(s.dialog), L"");
    CloseWithEscape(s);
}

// The 802.1X failures in English: each says what happened and what to do.
TEST(Language, EachKindOfFailureHasItsEnglishText)
{
    const struct {
        const char* onex;
        const wchar_t* text;
    } cases[] = {
        {"credentials_rejected", kCredentialsRefusedTextEnglish},
        {"server_cert_untrusted", kServerNotTrustedTextEnglish},
        {"server_no_answer", L"The sign-in server did not answer. Try again later."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onex);
        Session s =
            StartWith(L"englishfail", std::string(kLanguageAdapter) + Eduroam(std::string("onex_result = ") + c.onex + "\n"),
                      kEnglish);
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_EQ(LoginOutcome(s, L"alice", kPassword), c.text);
        EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
        EXPECT_EQ(ChineseInDialog(s.dialog), L"");
        CloseWithEscape(s);
    }
}

// Without a switch or a choice, the display language decides: Chinese in
// Wine's Chinese locale, English in any other.
TEST(Language, TheDisplayLanguageChoosesWithoutASwitchOrAChoice)
{
    const bool chinese = ::GetUserDefaultUILanguage() == MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    const char* expected = getenv("ORVANE_EXPECT_ACP");
    if (expected != nullptr && strcmp(expected, "936") == 0) {
        EXPECT_TRUE(chinese) << "not the Chinese locale";
    }
    Session s = StartWith(L"display", std::string(kLanguageAdapter) + Eduroam(), L"");
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(TextOf(s.dialog), chinese ? kLoginCaption : kLoginCaptionEnglish);
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE), chinese ? kOwnerNotice : kOwnerNoticeEnglish);
    CloseWithEscape(s);
    EXPECT_FALSE(s.box->Exists(L"language.txt"));
}

// Wine's display language is English unless the locale is Chinese.
TEST(Language, TheMenusChoiceIsRememberedAndTheSwitchesWinOverIt)
{
    Sandbox box(L"choice");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(std::string(kLanguageAdapter) + Eduroam()));
    {
        App app(box, L"");
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(TextOf(dialog), kLoginCaptionEnglish) << "not the display language";
        EXPECT_FALSE(box.Exists(L"language.txt"));
        std::vector<UINT> checked;
        app.SystemMenuItems(&checked);
        EXPECT_EQ(checked, std::vector<UINT>{IDM_LANGUAGE_ENGLISH}) << "the running language is not checked";
        SysCommand(dialog, IDM_LANGUAGE_CHINESE);
        EXPECT_TRUE(WaitUntil([&] { return box.ReadBytes(L"language.txt") == "zh\r\n"; }));
        // The running dialog changes at once.
        EXPECT_TRUE(WaitUntil([&] { return ControlText(dialog, IDC_STATIC_NOTICE) == kOwnerNotice; }))
            << WideToUtf8(ControlText(dialog, IDC_STATIC_NOTICE));
        EXPECT_EQ(TextOf(dialog), kLoginCaption);
        app.SystemMenuItems(&checked);
        EXPECT_EQ(checked, std::vector<UINT>{IDM_LANGUAGE_CHINESE}) << "the choice is not checked";
        PressKey(dialog, VK_ESCAPE);
        EXPECT_TRUE(app.WaitForExit());
    }
    const struct {
        const wchar_t* arguments;
        const wchar_t* caption;
        const wchar_t* notice;
    } starts[] = {
        {L"", kLoginCaption, kOwnerNotice},
        {L"/lang:en", kLoginCaptionEnglish, kOwnerNoticeEnglish},
        {L"/LANG:ZH", kLoginCaption, kOwnerNotice},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(WideToUtf8(start.arguments));
        App app(box, start.arguments);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(TextOf(dialog), start.caption);
        EXPECT_EQ(ControlText(dialog, IDC_STATIC_NOTICE), start.notice);
        std::vector<UINT> checked;
        app.SystemMenuItems(&checked);
        EXPECT_EQ(checked, std::vector<UINT>{IDM_LANGUAGE_CHINESE}) << "not the remembered choice";
        PressKey(dialog, VK_ESCAPE);
        EXPECT_TRUE(app.WaitForExit());
        EXPECT_EQ(box.ReadBytes(L"language.txt"), "zh\r\n") << "a switch changed the remembered choice";
    }
    // A switch's language, then the other one again: each applies at once
    // and is remembered.
    App app(box, L"/lang:zh");
    const HWND dialog = app.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    SysCommand(dialog, IDM_LANGUAGE_ENGLISH);
    EXPECT_TRUE(WaitUntil([&] { return box.ReadBytes(L"language.txt") == "en\r\n"; }));
    EXPECT_TRUE(WaitUntil([&] { return ControlText(dialog, IDC_STATIC_NOTICE) == kOwnerNoticeEnglish; }))
        << WideToUtf8(ControlText(dialog, IDC_STATIC_NOTICE));
    EXPECT_EQ(TextOf(dialog), kLoginCaptionEnglish);
    SysCommand(dialog, IDM_LANGUAGE_CHINESE);
    EXPECT_TRUE(WaitUntil([&] { return box.ReadBytes(L"language.txt") == "zh\r\n"; }));
    EXPECT_TRUE(WaitUntil([&] { return ControlText(dialog, IDC_STATIC_NOTICE) == kOwnerNotice; }));
    PressKey(dialog, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
}

namespace {

// Each control's rectangle in the dialog's client area, in template order,
// and the client area's size last.
std::vector<RECT> Layout(HWND dialog)
{
    std::vector<RECT> rects;
    for (HWND child : ControlsInOrder(dialog)) {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        rects.push_back(r);
    }
    RECT client{};
    ::GetClientRect(dialog, &client);
    rects.push_back(client);
    return rects;
}

bool TrayStateIs(const App& app, const std::string& state)
{
    const std::vector<std::string> states = app.TrayStates();
    return !states.empty() && states.back() == state;
}

std::string Describe(const std::vector<RECT>& rects)
{
    std::string out;
    for (const RECT& r : rects)
        out += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + " ";
    return out;
}

}  // namespace

// The menu's choice changes the running dialog as a start in that language
// would lay it out, keeps what the user picked and typed and the connected
// view, and puts the tool's own texts (notice line, system menu, tray tip)
// in that language.
TEST(Language, TheMenusChoiceChangesTheRunningDialogAndKeepsWhatTheUserDid)
{
    Sandbox box(L"switch");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(std::string(kLanguageAdapter) + Eduroam()));
    std::vector<RECT> english;
    std::vector<RECT> chinese;
    for (const wchar_t* arguments : {kEnglish, kChineseSwitch}) {
        App app(box, arguments);
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        (arguments == kEnglish ? english : chinese) = Layout(dialog);
        PressKey(dialog, VK_ESCAPE);
        ASSERT_TRUE(app.WaitForExit());
    }
    ASSERT_NE(Describe(english), Describe(chinese)) << "the two templates lay out alike";

    Session s;
    s.box = std::make_unique<Sandbox>(L"switching");
    ASSERT_TRUE(s.box->WriteScenario(std::string(kLanguageAdapter) + Eduroam()));
    s.app = std::make_unique<App>(*s.box, kChineseSwitch);
    s.dialog = s.app->WaitForDialog();
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_TRUE(s.app->WatchTrayCalls());
    ASSERT_TRUE(FillLogin(s.dialog, L"eduroam", L"alice", kPassword, true));

    SysCommand(s.dialog, IDM_LANGUAGE_ENGLISH);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(s.dialog) == kLoginCaptionEnglish; })) << "the caption stayed";
    EXPECT_EQ(ChineseInDialog(s.dialog), L"");
    EXPECT_EQ(ControlText(s.dialog, IDOK), kLoginButtonTextEnglish);
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE), kOwnerNoticeEnglish);
    EXPECT_EQ(Describe(Layout(s.dialog)), Describe(english)) << "not laid out as an English start";
    EXPECT_EQ(ControlText(s.dialog, IDC_COMBO_WIFI), L"eduroam");
    EXPECT_EQ(ControlText(s.dialog, IDC_COMBO_ACCOUNT), L"alice");
    EXPECT_EQ(ControlText(s.dialog, IDC_EDIT_PASSWORD), kPassword);
    EXPECT_EQ(CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD), BST_CHECKED);
    const auto menu = s.app->SystemMenuItems();
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.back(), (std::pair<UINT, std::wstring>{IDM_ABOUTBOX, kAboutMenuTextEnglish}));
    // Every item of the tool's own is renamed, not only the first ones.
    for (const wchar_t* item : {kReportMenuTextEnglish, kCleanupMenuTextEnglish}) {
        bool found = false;
        for (const auto& entry : menu) found = found || entry.second == item;
        EXPECT_TRUE(found) << WideToUtf8(item);
    }
    EXPECT_TRUE(WaitUntil([&] { return TrayStateIs(*s.app, "MODIFY icon=140 tip=Pemrose Wi-Fi Login\\nNot connected"); }))
        << "the tray tip stayed";

    // The login goes on in English; back to Chinese in the connected view.
    Click(s.dialog, IDOK);
    const MessageBoxInfo outcome = s.app->WaitForMessageBox(20000);
    ASSERT_NE(outcome.hwnd, nullptr);
    EXPECT_EQ(outcome.text, kSuccessTextEnglish);
    EXPECT_TRUE(CloseMessageBox(outcome.hwnd));
    ASSERT_TRUE(WaitUntil([&] { return IsVisible(s.dialog, IDC_BUTTON_LOGOUT); }));
    SysCommand(s.dialog, IDM_LANGUAGE_CHINESE);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(s.dialog) == kLoginCaption; })) << "the caption stayed";
    EXPECT_TRUE(ConnectedView(s.dialog)) << "the connected view went";
    EXPECT_EQ(Describe(Layout(s.dialog)), Describe(chinese)) << "not laid out as a Chinese start";
    EXPECT_TRUE(WaitUntil([&] { return TrayStateIs(*s.app, "MODIFY icon=142 tip=Pemrose无线登录助手\\n已连接：eduroam"); }))
        << "the tray tip stayed";
    CloseWithEscape(s);
}

TEST(Language, ABadSwitchIsSaidOnceAndTheToolEndsHavingChangedNothing)
{
    for (const wchar_t* arguments : {L"/lang:fr", L"/lang:"}) {
        SCOPED_TRACE(WideToUtf8(arguments));
        Sandbox box(L"badlang");
        ASSERT_TRUE(box.Ready());
        ASSERT_TRUE(box.WriteScenario(std::string(kLanguageAdapter) + Eduroam()));
        ASSERT_TRUE(box.WriteBytes(L"language.txt", "en\r\n"));
        App app(box, arguments);
        const MessageBoxInfo message = app.WaitForMessageBox();
        ASSERT_NE(message.hwnd, nullptr) << "nothing said";
        EXPECT_EQ(message.text, L"Unknown language switch \"" + std::wstring(arguments) +
                                    L"\": use /lang:en or /lang:zh");
        EXPECT_EQ(message.caption, kMessageBoxCaption);
        EXPECT_EQ(app.FindDialog(), nullptr) << "the dialog came";
        EXPECT_TRUE(CloseMessageBox(message.hwnd));
        DWORD exitCode = 1;
        EXPECT_TRUE(app.WaitForExit(kWaitMs, &exitCode));
        EXPECT_EQ(app.FindDialog(), nullptr);
        EXPECT_EQ(box.ReadBytes(L"language.txt"), "en\r\n");
        EXPECT_FALSE(box.Exists(L"config.ini"));
        EXPECT_EQ(box.ReadJournal().find("WlanOpenHandle"), std::string::npos) << "the service was used";
    }
}

// An older router's name in GBK bytes (not UTF-8) reads as the ANSI code
// page does: "中文" on a Chinese PC (code page 936), in the picker and on
// the notice line; the login reaches the network by its own bytes.
TEST(Names, AGbkNamedNetworkIsShownInTheAnsiReading)
{
    const std::wstring shown = ::GetACP() == 936 ? L"中文" : L"\u00D6\u00D0\u00CE\u00C4";
    Session s = StartWith(L"gbkname",
                          std::string(kLanguageAdapter) +
                              "[network]\nssid_hex = d6d0cec4\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
                              "accept_passphrase = home-phrase-42\n"
                              "timeline = associating:1500, authenticating:100\n",
                          kChineseSwitch);
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_EQ(ComboRows(s.dialog, IDC_COMBO_WIFI), std::vector<std::wstring>{shown});
    ASSERT_TRUE(FillLogin(s.dialog, shown, L"guest", L"home-phrase-42", false));
    Click(s.dialog, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_STATIC_NOTICE) == L"正在连接 " + shown + L"…"; }))
        << WideToUtf8(ControlText(s.dialog, IDC_STATIC_NOTICE));
    const MessageBoxInfo box = s.app->WaitForMessageBox(20000);
    ASSERT_NE(box.hwnd, nullptr) << "no outcome";
    EXPECT_EQ(box.text, kSuccessText);
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    EXPECT_TRUE(JournalHasLine(s.box->ReadJournal(), "WlanConnect", {"-> 0"})) << s.box->ReadJournal();
    CloseWithEscape(s);
}
