// Closing the dialog while the manager is still at work: the tool ends at
// once, without a hang, a crash or a stray message box, and releases what it
// holds of the wireless service.

#include "TestSupport.h"

using namespace e2e;

namespace {

// A closing tool must not take long: the manager's own stop waits up to 2 s.
constexpr DWORD kExitMs = 8000;

}  // namespace

TEST(Teardown, ClosingWhileAnAttemptRunsEndsTheToolAndReleasesTheService)
{
    Session s = StartTool(L"closeattempt", L"slow-eduroam.ini", L"accounts-abc.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_EQ(ControlText(s.dialog, IDC_COMBO_WIFI), L"eduroam");
    ASSERT_EQ(ControlText(s.dialog, IDC_COMBO_ACCOUNT), L"b");

    Click(s.dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsEnabled(s.dialog, IDOK); })) << "the attempt did not start";
    EXPECT_TRUE(IsEnabled(s.dialog, IDCANCEL));
    ::Sleep(500);  // the worker is inside its watch now

    PressKey(s.dialog, VK_ESCAPE);
    DWORD exitCode = 1;
    EXPECT_TRUE(s.app->WaitForExit(kExitMs, &exitCode)) << "the tool hung on exit";
    EXPECT_EQ(exitCode, 0u) << "the tool did not end normally";
    EXPECT_EQ(s.box->JournalLeakLine(), "leaks handles=0 memory=0");
}

TEST(Teardown, ClosingWhileAWorkerMessageIsOpenClosesItAndEndsTheTool)
{
    // The nameless row: the manager cannot find the network and its worker
    // ends its attempt with the network not in the list, shown in the dialog's own box.
    Session s = StartTool(L"closebox", L"two-eduroam.ini", L"accounts-abc.ini");
    ASSERT_NE(s.dialog, nullptr);
    PickComboRow(s.dialog, IDC_COMBO_WIFI, 1);
    ASSERT_TRUE(WaitUntil([&] { return ComboSelection(s.dialog, IDC_COMBO_WIFI) == 1; }));
    Click(s.dialog, IDOK);

    const MessageBoxInfo box = s.app->WaitForMessageBox();
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, ExpectedText(AttemptOutcome::Kind::NetworkNotListed));
    EXPECT_EQ(box.caption, kMessageBoxCaption);
    EXPECT_EQ(box.owner, s.dialog);
    EXPECT_EQ(box.threadId, ::GetWindowThreadProcessId(s.dialog, nullptr));

    // Closed from outside while its box is open (the debug console's close
    // does this): the box does not keep the tool alive.
    Click(s.dialog, IDCANCEL);
    DWORD exitCode = 1;
    EXPECT_TRUE(s.app->WaitForExit(kExitMs, &exitCode)) << "the tool waited for the box";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(s.box->JournalLeakLine(), "leaks handles=0 memory=0");
}

TEST(Teardown, ClosingWhileTheSuccessMessageIsOpenStillRemembersTheAccount)
{
    Session s = StartTool(L"closesuccess", L"eduroam-accepts-b.ini");
    ASSERT_NE(s.dialog, nullptr);
    SetText(::GetWindow(Control(s.dialog, IDC_COMBO_ACCOUNT), GW_CHILD), L"b");
    SetText(Control(s.dialog, IDC_EDIT_PASSWORD), L"secret-b");
    Click(s.dialog, IDOK);
    const MessageBoxInfo box = s.app->WaitForMessageBox(20000);
    ASSERT_NE(box.hwnd, nullptr);
    ASSERT_EQ(box.text, kSuccessText);

    Click(s.dialog, IDCANCEL);
    DWORD exitCode = 1;
    EXPECT_TRUE(s.app->WaitForExit(kExitMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    const std::wstring config = s.box->ReadConfig();
    EXPECT_NE(config.find(L"last=b"), std::wstring::npos) << WideToUtf8(config);
    EXPECT_NE(config.find(L"name0=b"), std::wstring::npos);
    EXPECT_EQ(s.box->JournalLeakLine(), "leaks handles=0 memory=0");
}
