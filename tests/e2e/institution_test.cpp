// An institution's settings file beside Orvane.exe: the enterprise profile of
// its networks checks the server and hides the user's name, the strict
// service meets a server that does not match, an account without the realm
// and a file the tool cannot use.

#include "StorySupport.h"

#include <wincrypt.h>

#include "win/CertHandles.h"

using namespace e2e;

namespace {

std::string Fixture(const std::string& name)
{
    return ReadFileBytes(Utf8ToWide(ORVANE_SOURCE_DIR "/tests/fixtures/eap-config/" + name));
}

std::string Thumbprint(const std::string& file)
{
    std::string text = Fixture(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// eduroam served by a RADIUS server whose chain ends in rootFile's CA.
std::string Eduroam(const std::string& rootFile)
{
    return kIdleAdapter +
           "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
           "accept_user = user@example.edu\naccept_password = Pa55-w0rd!\n"
           "timeline = associating:100, authenticating:100\n"
           "server_root = " +
           Thumbprint(rootFile) + "\nserver_name = radius.example.edu\n";
}

const std::wstring kRootSentence =
    L"为了核对认证服务器确属本单位，需要把本单位的根证书加入您的受信任证书，接下来 Windows 会请您确认。";

// The test root in the user's root store. The prefix is shared by every test
// program and keeps what was added, so a test reads the state it starts in.
bool TestRootTrusted()
{
    const std::string hex = Thumbprint("ca.sha1");
    if (hex.size() != 40) return false;
    BYTE hash[20] = {};
    for (int i = 0; i < 20; ++i) hash[i] = static_cast<BYTE>(std::stoul(hex.substr(i * 2, 2), nullptr, 16));
    CRYPT_HASH_BLOB blob = {20, hash};
    CCertStore store(CertOpenSystemStoreW(0, L"ROOT"));
    if (!store) return false;
    CCertContext found(
        CertFindCertificateInStore(store.Get(), X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob, nullptr));
    return found.IsValid();
}

// The institution's settings file beside the program, as the fixture holds it.
BesideFile SettingsFile(const std::string& fixture)
{
    const std::string bytes = Fixture(fixture);
    EXPECT_FALSE(bytes.empty()) << fixture;
    return {L"example.eap-config", bytes};
}

const std::wstring kHelpdesk = L"如需帮助：helpdesk@example.edu，+86 10 1234 5678，https://help.example.edu/";

}  // namespace

TEST(Institution, AFileBesideTheProgramChecksTheServerAndHidesTheName)
{
    Session s = StartStory(L"inst-good", Eduroam("ca.sha1"), {SettingsFile("good.eap-config")});
    ASSERT_NE(s.dialog, nullptr);
    const std::wstring notice = ControlText(s.dialog, IDC_STATIC_NOTICE);
    EXPECT_TRUE(notice == L"已载入：Example University" || notice == L"已载入：示例大学") << WideToUtf8(notice);
    // A root not trusted yet gets one sentence why, then it is added; a
    // trusted one neither.
    const bool trustedBefore = TestRootTrusted();
    bool rootSentence = false;
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword, kRootSentence, &rootSentence), kSuccessText);
    EXPECT_EQ(rootSentence, !trustedBefore);
    EXPECT_TRUE(TestRootTrusted());
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                               {"name=\"eduroam\"", "onex=1",
                                "servers=\"radius.example.edu;radius2.example.edu\" roots=1 accept_server_name=1 "
                                "no_server_prompt=1",
                                "anonymous=\"anonymous\"", "-> 0 reason=0"}))
        << journal;
    EXPECT_TRUE(JournalHasLine(journal, "server", {"-> trusted credentials=sent"})) << journal;
    EndStory(s);
    const Sandbox::LogFile log = s.box->ReadLog();
    EXPECT_NE(log.text.find(L"<TrustedRootCA>" + Utf8ToWide(Thumbprint("ca.sha1")) + L"</TrustedRootCA>"),
              std::wstring::npos);
    EXPECT_NE(log.text.find(L"<AnonymousUserName>anonymous</AnonymousUserName>"), std::wstring::npos);
    EXPECT_EQ(log.text.find(L"Pa55-w0rd!"), std::wstring::npos);
}

TEST(Institution, AServerThatDoesNotMatchGetsNoCredentials)
{
    Session s = StartStory(L"inst-mismatch", Eduroam("other-ca.sha1"), {SettingsFile("good.eap-config")});
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword, kRootSentence),
              std::wstring(ExpectedText(FailureKind::ServerNotTrusted)) + L"\n" + kHelpdesk);
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "server", {"-> untrusted_root credentials=not_sent"})) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "timeline", {"onex=server_cert_untrusted"})) << journal;
    EndStory(s);
}

TEST(Institution, AnAccountWithoutTheRealmIsRefusedBeforeAnythingIsWritten)
{
    Session s = StartStory(L"inst-realm", Eduroam("ca.sha1"), {SettingsFile("good.eap-config")});
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user", kPassword, kRootSentence), L"帐号应为“用户名@example.edu”的形式");
    EXPECT_TRUE(InputsEnabled(s.dialog, true));
    const std::string journal = s.box->ReadJournal();
    EXPECT_EQ(journal.find("WlanSetProfile"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("WlanConnect "), std::string::npos) << journal;
    EndStory(s);
}

TEST(Institution, AFileWithoutPeapIsRefusedAndChangesNothing)
{
    std::wstring message;
    // Windows 10 with the server's root in the user's store: the default
    // profile (no roots of its own, no way to ask for a root) is trusted
    // there, whichever story added the root before.
    const std::string windows10 = "[windows]\nversion = 10\nuser_roots = " + Thumbprint("ca.sha1") + "\n";
    Session s =
        StartStory(L"inst-ttls", Eduroam("ca.sha1") + windows10, {SettingsFile("ttls-only.eap-config")}, &message);
    bool rootSentence = true;
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(message, L"该配置文件中没有本工具支持的认证方式（PEAP/MS-CHAPv2）");
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE).find(L"已载入"), std::wstring::npos);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword, kRootSentence, &rootSentence), kSuccessText);
    EXPECT_FALSE(rootSentence) << "a refused file adds no root";
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                               {"servers=\"\" roots=0 accept_server_name=0 no_server_prompt=0", "-> 0 reason=0"}))
        << journal;
    EndStory(s);
}

// "Orvane.exe file.eap-config" while a copy runs: the second start hands the
// path over and ends; the running copy imports the file into its data folder
// and uses it from there, also at its next start.
TEST(Institution, ASecondStartHandsAFileToTheRunningCopy)
{
    Session s;
    s.box = std::make_unique<Sandbox>(L"inst-import");
    ASSERT_TRUE(s.box->Ready());
    ASSERT_TRUE(s.box->WriteScenario(Eduroam("ca.sha1")));
    s.app = std::make_unique<App>(*s.box);
    s.dialog = s.app->WaitForDialog();
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE).find(L"已载入"), std::wstring::npos);

    ASSERT_TRUE(s.box->WriteBytes(L"incoming.eap-config", Fixture("good.eap-config")));
    App second(*s.box, L"\"" + s.box->PathOf(L"incoming.eap-config") + L"\"");
    DWORD exitCode = 1;
    EXPECT_TRUE(second.WaitForExit(10000, &exitCode)) << "the second start did not end";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_STATIC_NOTICE).find(L"已载入：") == 0; }))
        << WideToUtf8(ControlText(s.dialog, IDC_STATIC_NOTICE));
    EXPECT_EQ(s.box->ReadBytes(L"imported.eap-config"), Fixture("good.eap-config"));
    // The copy serves from now on, not the file handed over.
    EXPECT_TRUE(::DeleteFileW(s.box->PathOf(L"incoming.eap-config").c_str()));
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword, kRootSentence), kSuccessText);
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                               {"servers=\"radius.example.edu;radius2.example.edu\" roots=1", "-> 0 reason=0"}))
        << journal;

    // The system menu's remove command takes the imported copy away again.
    UINT importId = 0, removeId = 0;
    for (const auto& item : s.app->SystemMenuItems()) {
        if (item.second == L"导入单位配置文件...") importId = item.first;
        if (item.second == L"移除单位配置") removeId = item.first;
    }
    EXPECT_NE(importId, 0u);
    ASSERT_NE(removeId, 0u);
    SysCommand(s.dialog, removeId);
    EXPECT_TRUE(WaitUntil([&] { return !s.box->Exists(L"imported.eap-config"); }));
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_STATIC_NOTICE).find(L"已载入") == std::wstring::npos; }));
    EndStory(s);
}
