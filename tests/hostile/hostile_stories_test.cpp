// Hostile network names end to end: the real tool, picked from its network
// list, logging on to networks whose names hold XML special characters,
// control characters or a full 32 bytes of UTF-8, and leaving the service
// clean when it ends.

#include "tests/e2e/StorySupport.h"

using namespace e2e;

namespace {


// "<a&b>"c'd", "ab" + 0x01 + "cd" + 0x1F, and ten CJK characters plus "zz" (32 bytes).
const char kScenario[] =
    "[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
    "description = Sim Wireless Adapter\nstate = disconnected\n"
    "[network]\nssid_hex = 3C6126623E22632764\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
    "accept_user = x<&>\"'y\naccept_password = p<&>\"'word\n"
    "[network]\nssid_hex = 61620163641F\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\naccept_passphrase = p<&>\"'word\n"
    "[network]\nssid_hex = E4B880E4BA8CE4B889E59B9BE4BA94E585ADE4B883E585ABE4B99DE58D817A7A\n"
    "auth = WPA2\ncipher = AES\nsecurity = yes\naccept_user = x<&>\"'y\naccept_password = p<&>\"'word\n";

Session Start(const std::wstring& name)
{
    Session s;
    s.box = std::make_unique<Sandbox>(name);
    EXPECT_TRUE(s.box->Ready());
    EXPECT_TRUE(s.box->WriteScenario(kScenario));
    s.app = std::make_unique<App>(*s.box);
    EXPECT_TRUE(s.app->Started());
    s.dialog = s.app->WaitForDialog();
    return s;
}

}  // namespace

TEST(HostileStories, OddNetworkNamesLogInFromTheDialog)
{
    Session s = Start(L"hostile-names");
    ASSERT_NE(s.dialog, nullptr);
    const std::wstring specials = L"<a&b>\"c'd";
    const std::wstring control = L"ab\x01"
                                 L"cd\x1F";
    const std::wstring cjk = L"一二三四五六七八九十zz";
    const std::vector<std::wstring> rows = ComboRows(s.dialog, IDC_COMBO_WIFI);
    ASSERT_EQ(3u, rows.size());

    struct Case {
        std::wstring shown;
        std::string ssidHex;
    };
    const Case cases[] = {
        {specials, "ssid_hex=3C6126623E22632764 "},
        {control, "ssid_hex=61620163641F "},
        {cjk, "ssid_hex=E4B880E4BA8CE4B889E59B9BE4BA94E585ADE4B883E585ABE4B99DE58D817A7A "},
    };
    EXPECT_EQ(specials, rows[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.shown));
        ASSERT_TRUE(FillLogin(s.dialog, c.shown, L"x<&>\"'y", L"p<&>\"'word", false));
        const size_t journalAt = s.box->ReadJournal().size();
        Click(s.dialog, IDOK);
        const MessageBoxInfo box = s.app->WaitForMessageBox(20000);
        ASSERT_NE(box.hwnd, nullptr) << "no message: the user is left waiting";
        EXPECT_EQ(box.text, kSuccessText);
        EXPECT_TRUE(CloseMessageBox(box.hwnd));
        ASSERT_TRUE(WaitUntil([&] { return Connected(s.dialog); }));
        const std::string journal = JournalSince(*s.box, journalAt);
        EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", {c.ssidHex, "-> 0 "})) << journal;
        EXPECT_TRUE(JournalHasLine(journal, "WlanConnect", {c.ssidHex, "-> 0"})) << journal;
        Click(s.dialog, IDC_BUTTON_LOGOUT);
        ASSERT_TRUE(WaitUntil([&] { return Idle(s.dialog); }, 10000));
    }
    PressKey(s.dialog, VK_ESCAPE);
    ExpectCleanEnd(*s.app, *s.box);
    EXPECT_EQ(std::wstring::npos, s.box->ReadLog().text.find(L"p<&>\"'word")) << "password in clear in the log";
}
