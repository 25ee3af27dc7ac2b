// The main road through the dialog: a login that succeeds (its report comes
// from the connect worker), the connected view, the saved account, and the
// logout that brings the login view back.

#include <cstdio>

#include "StorySupport.h"

using namespace e2e;

namespace {

bool LoginViewShown(HWND dialog, bool shown)
{
    for (int id : kInputs) {
        if (IsVisible(dialog, id) != shown) {
            return false;
        }
    }
    return IsVisible(dialog, IDCANCEL) == shown && IsVisible(dialog, IDC_BUTTON_LOGOUT) == !shown;
}

}  // namespace

TEST(Login, SuccessShowsTheConnectedViewSavesTheAccountAndLogoutReturns)
{
    Session s = StartTool(L"login", L"eduroam-accepts-b.ini", L"accounts-abc.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_EQ(ControlText(s.dialog, IDC_COMBO_ACCOUNT), L"b");
    ASSERT_EQ(ControlText(s.dialog, IDC_EDIT_PASSWORD), L"secret-b");
    // Unticked: the account is saved without its password.
    ::PostMessageW(Control(s.dialog, IDC_CHECK_SAVE_PASSWORD), BM_SETCHECK, BST_UNCHECKED, 0);
    ASSERT_TRUE(WaitUntil([&] { return CheckState(s.dialog, IDC_CHECK_SAVE_PASSWORD) == BST_UNCHECKED; }));

    Click(s.dialog, IDOK);
    const MessageBoxInfo box = s.app->WaitForMessageBox(20000);
    ASSERT_NE(box.hwnd, nullptr) << "no outcome of the login";
    EXPECT_EQ(box.text, kSuccessText);
    EXPECT_EQ(box.owner, s.dialog) << "the outcome's box is the dialog's own";
    EXPECT_EQ(box.threadId, ::GetWindowThreadProcessId(s.dialog, nullptr));
    // While the box is open it holds the dialog, which is still in the attempt.
    EXPECT_FALSE(::IsWindowEnabled(s.dialog));
    EXPECT_TRUE(InputsEnabled(s.dialog, false));
    EXPECT_TRUE(CloseMessageBox(box.hwnd));

    EXPECT_TRUE(WaitUntil([&] { return LoginViewShown(s.dialog, false); })) << "no connected view";
    EXPECT_TRUE(InputsEnabled(s.dialog, false)) << "inputs stay disabled while connected";
    EXPECT_TRUE(IsEnabled(s.dialog, IDCANCEL));
    const std::wstring configText = s.box->ReadConfig();
    EXPECT_NE(configText.find(L"last=b"), std::wstring::npos) << WideToUtf8(configText);
    const size_t section = configText.find(L"[b]");
    ASSERT_NE(section, std::wstring::npos);
    EXPECT_EQ(configText.compare(configText.find(L"pwd=", section), 6, L"pwd=\r\n"), 0)
        << "the password was saved although the box was unticked";

    Click(s.dialog, IDC_BUTTON_LOGOUT);
    EXPECT_TRUE(WaitUntil([&] { return LoginViewShown(s.dialog, true) && InputsEnabled(s.dialog, true); }))
        << "logout did not bring the login view back";
    EXPECT_TRUE(s.app->NoMessageBoxFor(800)) << "a successful logout shows nothing";
    CloseWithEscape(s);
    EXPECT_EQ(s.box->JournalLeakLine(), "leaks handles=0 memory=0");
    // The password went through the tool and the service but is written nowhere.
    EXPECT_EQ(s.box->ReadLog().text.find(L"secret-b"), std::wstring::npos);
    EXPECT_EQ(s.box->ReadJournal().find("secret-b"), std::string::npos);
    EXPECT_EQ(s.box->ReadBytes(L"config.ini").find("secret-b"), std::string::npos);
}

// A message box is gone as soon as it is answered. Under Wine with no window
// manager on the display that takes the prefix's X11 setting
// (scripts/wine-env.sh); without it every box, the dialog's end and the tray
// icon's removal wait 2 s for a manager's answer.
TEST(Login, AMessageBoxIsGoneAsSoonAsItIsAnswered)
{
    Session s = StartTool(L"boxgone", L"basic.ini");
    ASSERT_NE(s.dialog, nullptr);
    SetText(AccountField(s.dialog), L"");
    SetText(Control(s.dialog, IDC_EDIT_PASSWORD), L"");
    Click(s.dialog, IDOK);
    const MessageBoxInfo box = s.app->WaitForMessageBox();
    ASSERT_NE(box.hwnd, nullptr);
    ASSERT_EQ(box.text, kAskAccountText);
    const ULONGLONG answered = ::GetTickCount64();
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    const ULONGLONG goneMs = ::GetTickCount64() - answered;
    printf("the box was gone %llu ms after its OK\n", goneMs);
    // Measured at a few ms; the bound leaves room for a loaded machine.
    EXPECT_LT(goneMs, 1000u) << "the box waited for a window manager";
    CloseWithEscape(s);
}

TEST(Login, EmptyAccountOrPasswordAsksForThemAndChangesNothing)
{
    Session s = StartTool(L"empty", L"basic.ini");
    ASSERT_NE(s.dialog, nullptr);
    struct Case {
        const wchar_t* account;
        const wchar_t* password;
        bool passes;
    };
    const Case cases[] = {{L"", L"", false}, {L"a", L"", false}, {L"", L"p", false}, {L" ", L" ", true}};
    HWND accountField = ::GetWindow(Control(s.dialog, IDC_COMBO_ACCOUNT), GW_CHILD);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << WideToUtf8(c.account) << "' '" << WideToUtf8(c.password) << "'");
        SetText(accountField, c.account);
        SetText(Control(s.dialog, IDC_EDIT_PASSWORD), c.password);
        Click(s.dialog, IDOK);
        if (!c.passes) {
            const MessageBoxInfo box = s.app->WaitForMessageBox();
            ASSERT_NE(box.hwnd, nullptr);
            EXPECT_EQ(box.text, kAskAccountText);
            EXPECT_EQ(box.owner, s.dialog);
            EXPECT_TRUE(InputsEnabled(s.dialog, true));
            EXPECT_TRUE(CloseMessageBox(box.hwnd));
        } else {
            // A single space is an account and a password: the attempt starts.
            EXPECT_TRUE(WaitUntil([&] { return InputsEnabled(s.dialog, false); }));
        }
    }
    CloseWithEscape(s);
}

// A refused password: once its box is closed, the login view's inputs are
// back at once, not after the attempt's worker has wound down.
TEST(Login, InputsAreBackAsSoonAsARefusalsBoxIsClosed)
{
    Session s = StartTool(L"refusedback", L"eduroam-accepts-b.ini", L"accounts-abc.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_EQ(ControlText(s.dialog, IDC_COMBO_ACCOUNT), L"b");
    SetText(Control(s.dialog, IDC_EDIT_PASSWORD), L"not-secret-b");
    ASSERT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_EDIT_PASSWORD) == L"not-secret-b"; }));

    Click(s.dialog, IDOK);
    const MessageBoxInfo box = s.app->WaitForMessageBox(20000);
    ASSERT_NE(box.hwnd, nullptr) << "no outcome of the login";
    EXPECT_EQ(box.text, ExpectedText(FailureKind::CredentialsRefused));
    EXPECT_TRUE(InputsEnabled(s.dialog, false)) << "inputs came back before the outcome was read";

    ASSERT_TRUE(CloseMessageBox(box.hwnd));
    const ULONGLONG closed = ::GetTickCount64();
    EXPECT_TRUE(WaitUntil([&] { return LoginViewShown(s.dialog, true) && InputsEnabled(s.dialog, true); }, 3000));
    const ULONGLONG backMs = ::GetTickCount64() - closed;
    printf("inputs back %llu ms after the box closed\n", backMs);
    // Measured at a few ms; the bound leaves room for a loaded machine and
    // still fails the 1.5 s the inputs used to stay greyed out.
    EXPECT_LT(backMs, 1000u) << "the inputs stayed greyed out after the box was closed";
    EXPECT_TRUE(s.app->NoMessageBoxFor(800)) << "a second report of the refused attempt";
    CloseWithEscape(s);
    EXPECT_EQ(s.box->ReadConfig().find(L"not-secret-b"), std::wstring::npos);
}
