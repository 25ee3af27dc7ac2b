// The network and account pickers: rows, preselection, and what picking and
// typing do to the password field and the "保存密码" box.

#include "TestSupport.h"

using namespace e2e;

namespace {

std::wstring Password(HWND dialog)
{
    return ControlText(dialog, IDC_EDIT_PASSWORD);
}

}  // namespace

TEST(NetworkPicker, ListsTheNetworksInOrderAndPreselectsOnlyExactEduroam)
{
    struct Case {
        const wchar_t* scenario;
        std::vector<std::wstring> rows;
        int selected;
    };
    const Case cases[] = {
        {L"basic.ini", {L"Cafe-Open", L"eduroam", L"Lab-Net"}, 1},
        // Names that only look like it: no match, the first row.
        {L"lookalikes.ini", {L"eduroam-test", L"Eduroam", L"eduroam "}, 0},
        // Twice "eduroam" (the later wins) and a network without a name.
        {L"two-eduroam.ini", {L"eduroam", L"", L"eduroam"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.scenario));
        Session s = StartTool(L"networks", c.scenario);
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_TRUE(s.app->NoMessageBoxFor(300));
        EXPECT_EQ(ComboRows(s.dialog, IDC_COMBO_WIFI), c.rows);
        EXPECT_EQ(ComboSelection(s.dialog, IDC_COMBO_WIFI), c.selected);
        EXPECT_EQ(ControlText(s.dialog, IDC_COMBO_WIFI), c.rows[static_cast<size_t>(c.selected)]);
        CloseWithEscape(s);
    }
}

TEST(AccountPicker, FillsRowsSelectionPasswordAndCheckBoxFromTheStore)
{
    struct Case {
        const wchar_t* config;  // fixture, or empty for no config.ini
        std::vector<std::wstring> rows;
        int selected;
        std::wstring password;
        int check;
    };
    const Case cases[] = {
        {L"accounts-abc.ini", {L"a", L"b", L"c"}, 1, L"secret-b", BST_CHECKED},
        {L"accounts-last-c.ini", {L"a", L"b", L"c"}, 2, L"", BST_UNCHECKED},
        // Last account not among the names: row 0, fields from the unknown name.
        {L"accounts-last-unknown.ini", {L"a", L"b"}, 0, L"", BST_UNCHECKED},
        // A name listed twice: two rows, the second of them selected.
        {L"accounts-twice.ini", {L"b", L"a", L"b"}, 2, L"secret-b", BST_CHECKED},
        {L"", {}, CB_ERR, L"", BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.config));
        Session s = StartTool(L"accounts", L"basic.ini", c.config);
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_EQ(ComboRows(s.dialog, IDC_COMBO_ACCOUNT), c.rows);
        EXPECT_EQ(ComboSelection(s.dialog, IDC_COMBO_ACCOUNT), c.selected);
        EXPECT_EQ(Password(s.dialog), c.password);
        EXPECT_EQ(CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD), c.check);
        EXPECT_EQ(CheckState(s.dialog, IDC_CHECK_AUTO_LOGIN), BST_UNCHECKED);
        CloseWithEscape(s);
    }
}

TEST(AccountPicker, PickingARowFillsThePasswordFromThatAccount)
{
    Session s = StartTool(L"pick", L"basic.ini", L"accounts-abc.ini");
    ASSERT_NE(s.dialog, nullptr);

    PickComboRow(s.dialog, IDC_COMBO_ACCOUNT, 0);
    EXPECT_TRUE(WaitUntil([&] { return Password(s.dialog) == L"secret-a"; })) << WideToUtf8(Password(s.dialog));
    EXPECT_EQ(CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD), BST_CHECKED);

    // An account without a stored password empties what the user typed and
    // unticks the box.
    SetText(Control(s.dialog, IDC_EDIT_PASSWORD), L"typed-by-user");
    PickComboRow(s.dialog, IDC_COMBO_ACCOUNT, 2);
    EXPECT_TRUE(WaitUntil([&] { return Password(s.dialog).empty(); })) << WideToUtf8(Password(s.dialog));
    EXPECT_EQ(CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD), BST_UNCHECKED);

    PickComboRow(s.dialog, IDC_COMBO_ACCOUNT, 1);
    EXPECT_TRUE(WaitUntil([&] { return Password(s.dialog) == L"secret-b"; }));
    EXPECT_EQ(CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD), BST_CHECKED);
    CloseWithEscape(s);
}

TEST(AccountPicker, TypingAnAccountNameLeavesThePasswordAlone)
{
    Session s = StartTool(L"typing", L"basic.ini", L"accounts-abc.ini");
    ASSERT_NE(s.dialog, nullptr);
    HWND field = ::GetWindow(Control(s.dialog, IDC_COMBO_ACCOUNT), GW_CHILD);  // the combo's edit field
    ASSERT_NE(field, nullptr);

    SetText(field, L"");
    TypeText(field, L"c");  // the name of an account without a password
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_COMBO_ACCOUNT) == L"c"; }));
    ::Sleep(300);
    EXPECT_EQ(Password(s.dialog), L"secret-b");
    EXPECT_EQ(CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD), BST_CHECKED);
    CloseWithEscape(s);
}
