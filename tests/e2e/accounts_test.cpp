// Saved accounts in the running dialog: one a login saves is in the picker
// at once; one can be removed with its stored password, by the Delete key on
// the picker's open list or by the system menu, each after one question,
// and config.ini keeps its layout without it.

#include "StorySupport.h"

#include <algorithm>

using namespace e2e;

namespace {

const std::string kAccountsScenario = AdapterSection("{3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5A2}") +
                                      "state = disconnected\n"
                                      "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                                      "accept_user = alice\naccept_password = Pa55-w0rd!\nalive = yes\n"
                                      "timeline = associating:100, authenticating:100\n";

Session StartAccounts(const wchar_t* name, const wchar_t* config, const std::wstring& arguments = kChineseSwitch)
{
    Session s;
    s.box = std::make_unique<Sandbox>(name);
    EXPECT_TRUE(s.box->Ready());
    EXPECT_TRUE(s.box->WriteScenario(kAccountsScenario));
    if (config != nullptr) {
        EXPECT_TRUE(s.box->UseConfig(config));
    }
    s.app = std::make_unique<App>(*s.box, arguments);
    s.dialog = s.app->WaitForDialog();
    EXPECT_NE(s.dialog, nullptr) << "no login dialog";
    return s;
}

// config.ini's lines that are not blank, without their line ends.
std::vector<std::wstring> ConfigLines(const Sandbox& box)
{
    std::vector<std::wstring> lines;
    const std::wstring text = box.ReadConfig();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// accounts-abc.ini without account b: its name, its section and its
// password gone, the list without a gap, a the last account.
const std::vector<std::wstring> kWithoutB = {L"[usr]",  L"last=a", L"count=2",           L"name0=a",
                                             L"name1=c", L"[a]",   L"pwd=c2VjcmV0LWE=", L"auto=0",
                                             L"[c]",     L"pwd=",  L"auto=0"};

// Opens the account picker's list with row picked and presses Delete.
void DeleteRowOnTheOpenList(Session& s, int row)
{
    PressAccessKey(s.dialog, L'a');  // the focus into the account field
    ASSERT_TRUE(WaitUntil([&] { return ::GetParent(FocusOf(s.dialog)) == Control(s.dialog, IDC_COMBO_ACCOUNT); }));
    ShowDropDown(s.dialog, IDC_COMBO_ACCOUNT, true);
    ASSERT_TRUE(WaitUntil([&] {
        return ::SendMessageW(Control(s.dialog, IDC_COMBO_ACCOUNT), CB_GETDROPPEDSTATE, 0, 0) != FALSE;
    })) << "the list did not open";
    ::SendMessageW(Control(s.dialog, IDC_COMBO_ACCOUNT), CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    PressKey(s.dialog, VK_DELETE);
}

}  // namespace

TEST(Accounts, AnAccountALoginSavesIsInThePickerAtOnce)
{
    Session s = StartAccounts(L"savedatonce", L"accounts-abc.ini");
    ASSERT_NE(s.dialog, nullptr);
    const Attempt a = Login(*s.app, s.dialog, {L"eduroam", L"alice", kPassword, true}, 20000);
    ASSERT_NE(a.message.hwnd, nullptr);
    EXPECT_EQ(a.message.text, kSuccessText);
    EXPECT_TRUE(CloseMessageBox(a.message.hwnd));
    ASSERT_TRUE(WaitUntil([&] { return Connected(s.dialog); }));
    EXPECT_EQ(ComboRows(s.dialog, IDC_COMBO_ACCOUNT), (std::vector<std::wstring>{L"a", L"b", L"c", L"alice"}));

    // Back in the login view, picking it fills its saved password.
    Click(s.dialog, IDC_BUTTON_LOGOUT);
    ASSERT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
    PickComboRow(s.dialog, IDC_COMBO_ACCOUNT, 0);
    ASSERT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_EDIT_PASSWORD) == L"secret-a"; }));
    PickComboRow(s.dialog, IDC_COMBO_ACCOUNT, 3);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_EDIT_PASSWORD) == kPassword; }));
    EXPECT_EQ(CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD), BST_CHECKED);
    EndStory(s);
}

TEST(Accounts, DeleteOnTheOpenListAsksOnceAndRemovesTheAccountAndItsPassword)
{
    Session s = StartAccounts(L"deleterow", L"accounts-abc.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_EQ(ControlText(s.dialog, IDC_COMBO_ACCOUNT), L"b");
    const std::string before = s.box->ReadBytes(L"config.ini");

    // "No" changes nothing.
    DeleteRowOnTheOpenList(s, 1);
    MessageBoxInfo question = s.app->WaitForMessageBox();
    ASSERT_NE(question.hwnd, nullptr) << "no question";
    EXPECT_EQ(question.text, RemoveAccountQuestion(L"b"));
    EXPECT_EQ(question.owner, s.dialog);
    EXPECT_TRUE(AnswerMessageBox(question.hwnd, IDNO));
    EXPECT_TRUE(s.app->NoMessageBoxFor(500));
    EXPECT_EQ(s.box->ReadBytes(L"config.ini"), before);
    EXPECT_EQ(ComboRows(s.dialog, IDC_COMBO_ACCOUNT), (std::vector<std::wstring>{L"a", L"b", L"c"}));

    DeleteRowOnTheOpenList(s, 1);
    question = s.app->WaitForMessageBox();
    ASSERT_NE(question.hwnd, nullptr) << "no question the second time";
    EXPECT_EQ(question.text, RemoveAccountQuestion(L"b"));
    EXPECT_TRUE(AnswerMessageBox(question.hwnd, IDYES));
    EXPECT_TRUE(s.app->NoMessageBoxFor(500)) << "a second box";
    EXPECT_EQ(ComboRows(s.dialog, IDC_COMBO_ACCOUNT), (std::vector<std::wstring>{L"a", L"c"}));
    // b was shown: its name and password leave the fields too.
    EXPECT_EQ(ControlText(s.dialog, IDC_COMBO_ACCOUNT), L"");
    EXPECT_EQ(ControlText(s.dialog, IDC_EDIT_PASSWORD), L"");
    EXPECT_EQ(CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD), BST_UNCHECKED);
    EXPECT_EQ(ConfigLines(*s.box), kWithoutB);
    EndStory(s);
}

// The system menu's command, in English: it removes the account the picker
// shows; a name that is not saved gets a word instead of a question.
TEST(Accounts, TheSystemMenuRemovesTheShownAccountAndTheNextStartHasItNoMore)
{
    Session s = StartAccounts(L"menuremove", L"accounts-abc.ini", L"/lang:en");
    ASSERT_NE(s.dialog, nullptr);
    const auto menu = s.app->SystemMenuItems();
    EXPECT_NE(std::find(menu.begin(), menu.end(),
                        std::pair<UINT, std::wstring>{IDM_REMOVE_ACCOUNT, kRemoveAccountMenuTextEnglish}),
              menu.end());

    SetText(AccountField(s.dialog), L"zed");
    ASSERT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_COMBO_ACCOUNT) == L"zed"; }));
    SysCommand(s.dialog, IDM_REMOVE_ACCOUNT);
    MessageBoxInfo box = s.app->WaitForMessageBox();
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, L"First choose a saved account in the account list.");
    EXPECT_TRUE(CloseMessageBox(box.hwnd));

    PickComboRow(s.dialog, IDC_COMBO_ACCOUNT, 1);
    ASSERT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_COMBO_ACCOUNT) == L"b"; }));
    SysCommand(s.dialog, IDM_REMOVE_ACCOUNT);
    box = s.app->WaitForMessageBox();
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, L"Remove the account \"b\" and its saved password?");
    EXPECT_TRUE(AnswerMessageBox(box.hwnd, IDYES));
    EXPECT_TRUE(WaitUntil([&] { return ComboRows(s.dialog, IDC_COMBO_ACCOUNT).size() == 2; }));
    EXPECT_EQ(ConfigLines(*s.box), kWithoutB);
    PressKey(s.dialog, VK_ESCAPE);
    ExpectCleanEnd(*s.app, *s.box);

    App next(*s.box);
    const HWND dialog = next.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ComboRows(dialog, IDC_COMBO_ACCOUNT), (std::vector<std::wstring>{L"a", L"c"}));
    EXPECT_EQ(ControlText(dialog, IDC_COMBO_ACCOUNT), L"a");
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_PASSWORD), L"secret-a");
    PressKey(dialog, VK_ESCAPE);
    EXPECT_TRUE(next.WaitForExit());
}
