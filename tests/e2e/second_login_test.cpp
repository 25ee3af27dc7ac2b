// A login pressed again while the earlier attempt's worker still runs and
// waits in a message box of its own (its profile step failed, which gave the
// inputs back): the old box goes, the old worker says nothing more, and the
// new attempt keeps its inputs disabled until its own result.

#include "StorySupport.h"

using namespace e2e;

TEST(SecondLogin, EndsTheEarlierAttemptAndItsMessageFirst)
{
    Session s = StartTool(L"again", L"second-login.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_TRUE(FillLogin(s.dialog, L"eduroam", L"alice", L"Pa55-w0rd!", false));

    Click(s.dialog, IDOK);
    MessageBoxInfo box = s.app->WaitForMessageBox(15000);
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, ExpectedText(AttemptOutcome::Kind::CredentialsNotSet));
    EXPECT_TRUE(CloseMessageBox(box.hwnd));

    // The same worker goes on; with no credentials stored the service
    // refuses the login.
    box = s.app->WaitForMessageBox(15000);
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, ExpectedText(FailureKind::CredentialsRefused));
    EXPECT_EQ(box.owner, s.dialog);
    ASSERT_TRUE(InputsEnabled(s.dialog, true)) << "the failed profile step gave the inputs back";

    // The user closes the old message (the dialog's own, so it has to go
    // first) and logs in again at once.
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    Click(s.dialog, IDOK);

    // The new attempt runs with its inputs disabled up to its own result.
    box = s.app->WaitForMessageBox(20000);
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, kSuccessText);
    EXPECT_TRUE(InputsEnabled(s.dialog, false)) << "an old report enabled the inputs of the running attempt";
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    ASSERT_TRUE(WaitUntil([&] { return Connected(s.dialog); }));
    EXPECT_TRUE(s.app->NoMessageBoxFor(800)) << "the earlier attempt reported again";

    PressKey(s.dialog, VK_ESCAPE);
    ExpectCleanEnd(*s.app, *s.box);
}
