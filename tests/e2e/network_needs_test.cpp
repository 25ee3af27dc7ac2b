// A login asks only for what the network needs: an account and a password
// on an enterprise network, the password on one with a key, nothing on an
// open one; the fields not needed are disabled with the reason on the notice
// line, and only an enterprise login is saved to the account list.

#include "StorySupport.h"

using namespace e2e;

namespace {

bool Enabled(HWND dialog, std::initializer_list<int> ids, bool enabled)
{
    for (int id : ids) {
        if (IsEnabled(dialog, id) != enabled) {
            return false;
        }
    }
    return true;
}

constexpr std::initializer_list<int> kAccountFields = {IDC_STATIC_ACCOUNT, IDC_COMBO_ACCOUNT,
                                                       IDC_CHECK_SAVE_PASSWORD};
constexpr std::initializer_list<int> kPasswordFields = {IDC_STATIC_PASSWORD, IDC_EDIT_PASSWORD};

void Pick(HWND dialog, const std::wstring& network)
{
    const int row = RowOf(dialog, network);
    ASSERT_GE(row, 0) << WideToUtf8(network);
    PickComboRow(dialog, IDC_COMBO_WIFI, row);
    ASSERT_TRUE(WaitUntil([&] { return ControlText(dialog, IDC_COMBO_WIFI) == network; }));
}

}  // namespace

TEST(NetworkNeeds, PersonalAndOpenNetworksLogInWithoutAnAccountAndSaveNone)
{
    Session s = StartTool(L"needs", L"stories.ini", L"accounts-abc.ini");
    ASSERT_NE(s.dialog, nullptr);
    const std::string configBefore = s.box->ReadBytes(L"config.ini");
    const struct {
        const wchar_t* network;
        bool account, password;
        const wchar_t* notice;
        const wchar_t* secret;
    } cases[] = {
        {L"Home-PSK", false, true, kPasswordOnlyNotice, L"home-phrase-42"},
        {L"Cafe-Open", false, false, kNothingNeededNotice, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.network));
        Pick(s.dialog, c.network);
        EXPECT_TRUE(WaitUntil([&] {
            return Enabled(s.dialog, kAccountFields, c.account) && Enabled(s.dialog, kPasswordFields, c.password);
        }));
        EXPECT_TRUE(Enabled(s.dialog, {IDC_STATIC_WIFI, IDC_COMBO_WIFI, IDOK, IDCANCEL}, true));
        EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE), c.notice);

        // The account picker still shows the last account; the login does
        // not use it, and an empty password is asked for only where needed.
        SetText(Control(s.dialog, IDC_EDIT_PASSWORD), L"");
        ASSERT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_EDIT_PASSWORD).empty(); }));
        if (c.password) {
            Click(s.dialog, IDOK);
            const MessageBoxInfo ask = s.app->WaitForMessageBox();
            ASSERT_NE(ask.hwnd, nullptr);
            EXPECT_EQ(ask.text, kAskPasswordText);
            EXPECT_TRUE(CloseMessageBox(ask.hwnd));
            SetText(Control(s.dialog, IDC_EDIT_PASSWORD), c.secret);
            ASSERT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_EDIT_PASSWORD) == c.secret; }));
        }
        const size_t journalAt = s.box->ReadJournal().size();
        Click(s.dialog, IDOK);
        const MessageBoxInfo box = s.app->WaitForMessageBox(20000);
        ASSERT_NE(box.hwnd, nullptr) << "no outcome";
        EXPECT_EQ(box.text, kSuccessText);
        EXPECT_TRUE(CloseMessageBox(box.hwnd));
        const std::string journal = JournalSince(*s.box, journalAt);
        EXPECT_TRUE(JournalHasLine(journal, "WlanConnect", {"profile=\"" + WideToUtf8(c.network) + "\"", "-> 0"}))
            << journal;
        EXPECT_EQ(journal.find("WlanSetProfileEapXmlUserData"), std::string::npos) << "an account was handed over";
        ASSERT_TRUE(WaitUntil([&] { return Connected(s.dialog); })) << "no connected view";
        EXPECT_EQ(s.box->ReadBytes(L"config.ini"), configBefore) << "the account list changed";

        Click(s.dialog, IDC_BUTTON_LOGOUT);
        EXPECT_TRUE(WaitUntil([&] { return LoginView(s.dialog); }));
        // The login view is back with the network's fields, not all of them.
        EXPECT_TRUE(WaitUntil([&] {
            return Enabled(s.dialog, kAccountFields, c.account) && Enabled(s.dialog, kPasswordFields, c.password) &&
                   IsEnabled(s.dialog, IDOK);
        }));
        EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE), c.notice);
    }

    // Back on the enterprise network everything is asked for again.
    Pick(s.dialog, L"eduroam");
    EXPECT_TRUE(WaitUntil([&] { return InputsEnabled(s.dialog, true); }));
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE), kOwnerNotice);
    CloseWithEscape(s);
    EXPECT_EQ(s.box->ReadBytes(L"config.ini"), configBefore);
}

// The English dialog gives the same reasons in English.
TEST(NetworkNeeds, TheReasonsAreInTheDialogsLanguage)
{
    Session s = StartTool(L"needsen", L"stories.ini", L"", L"/lang:en");
    ASSERT_NE(s.dialog, nullptr);
    Pick(s.dialog, L"Home-PSK");
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_STATIC_NOTICE) == kPasswordOnlyNoticeEnglish; }));
    Pick(s.dialog, L"Cafe-Open");
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_STATIC_NOTICE) == kNothingNeededNoticeEnglish; }));
    Pick(s.dialog, L"eduroam");
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_STATIC_NOTICE) == kOwnerNoticeEnglish; }));
    CloseWithEscape(s);
}
