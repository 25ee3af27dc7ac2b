// No wireless adapter: one box, however often the picker is opened, 登录
// disabled with the reason on the notice line; and an adapter that arrives
// meanwhile (the service's interface_arrival) fills the picker and gives the
// login back, without a restart.

#include "StorySupport.h"

using namespace e2e;

namespace {

// The adapter arrives this long after the tool's first call to the service.
std::string LateAdapter(DWORD afterMs)
{
    return AdapterSection("{3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5A3}") + "state = disconnected\narrive_after = " +
           std::to_string(afterMs) +
           "\n[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
           "accept_user = alice\naccept_password = Pa55-w0rd!\nalive = yes\n"
           "timeline = associating:100, authenticating:100\n";
}

}  // namespace

TEST(Adapter, NoAdapterIsSaidOnceAndAnAdapterThatArrivesIsTakenUp)
{
    const struct {
        const wchar_t* arguments;
        const wchar_t* box;
        const wchar_t* notice;
        const wchar_t* resting;
    } cases[] = {
        {kChineseSwitch, kNoAdapterText, kNoAdapterNotice, kOwnerNotice},
        {L"/lang:en", L"Could not read the wireless adapters.", kNoAdapterNoticeEnglish, kOwnerNoticeEnglish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.arguments));
        Sandbox box(L"lateadapter");
        ASSERT_TRUE(box.Ready());
        ASSERT_TRUE(box.WriteScenario(LateAdapter(7000)));
        App app(box, c.arguments);
        const MessageBoxInfo told = app.WaitForMessageBox(15000);
        ASSERT_NE(told.hwnd, nullptr) << "no adapter, and nothing said";
        EXPECT_EQ(told.text, c.box);
        EXPECT_TRUE(CloseMessageBox(told.hwnd));
        const HWND dialog = app.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ControlText(dialog, IDC_STATIC_NOTICE), c.notice);
        EXPECT_FALSE(IsEnabled(dialog, IDOK)) << "登录 is enabled without an adapter";
        EXPECT_TRUE(IsEnabled(dialog, IDC_COMBO_WIFI));
        EXPECT_TRUE(Idle(dialog));
        // Opening the picker reads the adapters again, and says nothing again.
        for (int open = 0; open < 2; ++open) {
            ShowDropDown(dialog, IDC_COMBO_WIFI, true);
            EXPECT_TRUE(app.NoMessageBoxFor(800)) << "the box came again";
            ShowDropDown(dialog, IDC_COMBO_WIFI, false);
        }
        EXPECT_TRUE(ComboRows(dialog, IDC_COMBO_WIFI).empty());
        EXPECT_EQ(ControlText(dialog, IDC_STATIC_NOTICE), c.notice);

        ASSERT_TRUE(WaitUntil([&] { return ComboRows(dialog, IDC_COMBO_WIFI) == std::vector<std::wstring>{L"eduroam"}; },
                              20000))
            << "the arrived adapter's networks are not in the picker";
        EXPECT_TRUE(WaitUntil([&] { return IsEnabled(dialog, IDOK); }));
        EXPECT_EQ(ControlText(dialog, IDC_STATIC_NOTICE), c.resting);
        EXPECT_TRUE(app.NoMessageBoxFor(300));
        const std::string journal = box.ReadJournal();
        EXPECT_NE(journal.find("acm interface_arrival"), std::string::npos) << journal;

        // The login goes out on the adapter that arrived.
        const Attempt a = Login(app, dialog, {L"eduroam", L"alice", kPassword, false}, 20000);
        ASSERT_NE(a.message.hwnd, nullptr);
        EXPECT_TRUE(a.message.text == kSuccessText || a.message.text == kSuccessTextEnglish) << WideToUtf8(a.message.text);
        EXPECT_TRUE(CloseMessageBox(a.message.hwnd));
        EXPECT_TRUE(JournalHasLine(box.ReadJournal(), "WlanConnect", {"if={3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5A3}", "-> 0"}));
        PressKey(dialog, VK_ESCAPE);
        ExpectCleanEnd(app, box);
    }
}
