// A credentials step the service refuses ends the attempt with one message
// and gives the inputs back; the login pressed again gets through, and keeps
// its inputs disabled until its own result.

#include "StorySupport.h"

using namespace e2e;

TEST(SecondLogin, RefusedCredentialsEndTheAttemptAndTheNextLoginGetsThrough)
{
    Session s = StartTool(L"again", L"second-login.ini");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_TRUE(FillLogin(s.dialog, L"eduroam", L"alice", L"Pa55-w0rd!", false));

    Click(s.dialog, IDOK);
    MessageBoxInfo box = s.app->WaitForMessageBox(15000);
    ASSERT_NE(box.hwnd, nullptr);
    EXPECT_EQ(box.text, ExpectedText(AttemptOutcome::Kind::CredentialsNotSet));
    EXPECT_EQ(box.owner, s.dialog);
    EXPECT_TRUE(CloseMessageBox(box.hwnd));
    ASSERT_TRUE(WaitUntil([&] { return InputsEnabled(s.dialog, true); }))
        << "the failed credentials step did not give the inputs back";

    // That attempt ends there: no request, no second message.
    EXPECT_TRUE(s.app->NoMessageBoxFor(1500)) << "the failed attempt went on";
    EXPECT_EQ(s.box->ReadJournal().find("WlanConnect "), std::string::npos) << "a request without credentials";
    EXPECT_TRUE(Idle(s.dialog));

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
