// The RADIUS server's trust through Orvane.exe against a service that decides
// it as Windows 10 and Windows 11 do: Windows asks about a campus server
// whose root is not on the PC, keeps the server the user trusted across the
// tool's next profile, reads the institution's wildcard and spaced server
// names, and lets a visitor's own server answer.

#include "StorySupport.h"

using namespace e2e;

namespace {

// A campus CA on no store of the PC, and the RADIUS server it signed.
const char kPrivateRoot[] = "5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A";
const char kServerCert[] = "C0FFEE00C0FFEE00C0FFEE00C0FFEE00C0FFEE00";

std::string FixtureLine(const std::string& name)
{
    std::string text = Fixture(name);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

struct Server {
    const char* version;
    std::string root;
    std::string name;
    const char* answer;
    const char* account = "user@example.edu";
};

// eduroam on the given Windows, its server's chain and what the user answers
// when Windows asks.
std::string Scenario(const Server& server)
{
    return kIdleAdapter + "[windows]\nversion = " + server.version +
           "\n[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
           "accept_user = " +
           server.account +
           "\naccept_password = Pa55-w0rd!\n"
           "timeline = associating:100, authenticating:100\n"
           "server_root = " +
           server.root + "\nserver_name = " + server.name + "\nserver_cert = " + kServerCert +
           "\ntrust_answer = " + server.answer + "\n";
}

// The administrator's server names (HKLM policy) while the story runs; the
// tool reads them at its start. The e2e programs run one at a time.
class PolicyServerNames {
public:
    explicit PolicyServerNames(const std::wstring& names)
    {
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Policies\\Orvane", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        m_set = ::RegSetValueExW(m_key, L"ServerNames", 0, REG_SZ, reinterpret_cast<const BYTE*>(names.c_str()),
                                 static_cast<DWORD>((names.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~PolicyServerNames()
    {
        if (!m_key) return;
        ::RegDeleteValueW(m_key, L"ServerNames");
        ::RegCloseKey(m_key);
    }
    PolicyServerNames(const PolicyServerNames&) = delete;
    PolicyServerNames& operator=(const PolicyServerNames&) = delete;
    bool Set() const { return m_set; }

private:
    HKEY m_key = nullptr;
    bool m_set = false;
};

// Logs out of a connected session and waits for the login view.
void LogOut(Session& s)
{
    ASSERT_TRUE(WaitUntil([&] { return Connected(s.dialog); })) << "no connected view";
    Click(s.dialog, IDC_BUTTON_LOGOUT);
    ASSERT_TRUE(WaitUntil([&] { return Idle(s.dialog); })) << "logout did not bring the login view back";
}

// The institution's file with its server names replaced by `ids`.
BesideFile FileWithServerIds(const std::string& ids)
{
    std::string text = Fixture("good.eap-config");
    const std::string own = "<ServerID>radius.example.edu</ServerID><ServerID>radius2.example.edu</ServerID>";
    const size_t at = text.find(own);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, own.size(), ids);
    return {L"example.eap-config", text};
}

const std::wstring kRootSentence =
    L"为了核对认证服务器确属本单位，需要把本单位的根证书加入您的受信任证书，接下来 Windows 会请您确认。";

}  // namespace

// Without any settings Windows 10 is told to ask also about a root that is
// not on the PC; the user's answer decides.
TEST(Trust, Windows10AsksAboutACampusRootThatIsNotOnThePc)
{
    {
        Session s = StartStory(L"trust-w10-accept", Scenario({"10", kPrivateRoot, "radius.example.edu", "accept"}));
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccessText);
        const std::string journal = s.box->ReadJournal();
        EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                                   {"servers=\"\" roots=0 accept_server_name=0 no_server_prompt=0 prompt_ca_not_found=1",
                                    "-> 0 reason=0"}))
            << journal;
        EXPECT_TRUE(JournalHasLine(journal, "server", {"version=10", "-> accepted credentials=sent"})) << journal;
        EXPECT_EQ(journal.find("learned "), std::string::npos) << "Windows 10 keeps nothing";
        EndStory(s);
    }
    {
        Session s = StartStory(L"trust-w10-no", Scenario({"10", kPrivateRoot, "radius.example.edu", "decline"}));
        ASSERT_NE(s.dialog, nullptr);
        const std::wstring message = LoginMessage(s, L"eduroam", L"user@example.edu", kPassword);
        EXPECT_FALSE(message.empty());
        EXPECT_NE(message, kSuccessText);
        EXPECT_EQ(message.find(ExpectedText(FailureKind::CredentialsRefused)), std::wstring::npos)
            << "declining Windows' question is no wrong password: " << WideToUtf8(message);
        // Windows ends the exchange as a cancelled prompt: the user is told so.
        EXPECT_EQ(message.rfind(ExpectedText(FailureKind::PromptCancelled), 0), 0u) << WideToUtf8(message);
        const std::string journal = s.box->ReadJournal();
        EXPECT_TRUE(JournalHasLine(journal, "server", {"version=10", "-> declined credentials=not_sent"})) << journal;
        EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
        EndStory(s);
    }
}

// Windows 11 adds the server the user trusted to the stored profile; the
// tool's next profile keeps it, so Windows does not ask at the next login.
TEST(Trust, Windows11DoesNotAskAgainAfterTheUserTrustedTheServer)
{
    Session s = StartStory(L"trust-w11-again", Scenario({"11", kPrivateRoot, "radius.example.edu", "accept"}));
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccessText);
    std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "server", {"version=11", "-> accepted credentials=sent"})) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "learned", {std::string("server_cert=") + kServerCert})) << journal;
    LogOut(s);

    const size_t second = s.box->ReadJournal().size();
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccessText);
    journal = JournalSince(*s.box, second);
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", {"roots=1", "no_server_prompt=0", "-> 0 reason=0"}))
        << journal;
    EXPECT_TRUE(JournalHasLine(journal, "server", {"-> trusted (learned) credentials=sent"})) << journal;
    EXPECT_FALSE(JournalHasLine(journal, "server", {"-> accepted"})) << "Windows asked again";
    EndStory(s);
}

// The administrator names the servers but no roots: Windows 11 asks once, and
// the tool's next profile, the administrator's names in it, keeps what
// Windows learned.
TEST(Trust, AdministratorsNamesWithoutRootsDoNotMakeWindows11AskAtEveryLogin)
{
    const PolicyServerNames policy(L"radius.example.edu");
    ASSERT_TRUE(policy.Set());
    Session s = StartStory(L"trust-w11-policy", Scenario({"11", kPrivateRoot, "radius.example.edu", "accept"}));
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccessText);
    std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                               {"servers=\"radius.example.edu\" roots=0 accept_server_name=1 no_server_prompt=0 "
                                "prompt_ca_not_found=1"}))
        << journal;
    EXPECT_TRUE(JournalHasLine(journal, "server", {"-> accepted credentials=sent"})) << journal;
    LogOut(s);

    const size_t second = s.box->ReadJournal().size();
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccessText);
    journal = JournalSince(*s.box, second);
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                               {"servers=\"radius.example.edu\" roots=1 accept_server_name=1", "-> 0 reason=0"}))
        << journal;
    EXPECT_TRUE(JournalHasLine(journal, "server", {"-> trusted (learned) credentials=sent"})) << journal;
    EXPECT_FALSE(JournalHasLine(journal, "server", {"-> accepted"})) << "Windows asked again";
    EndStory(s);
}

// The institution's server names as a certificate writes them: a wildcard
// Windows must get as its expression, a subject name with spaces kept.
TEST(Trust, TheFilesWildcardAndSpacedServerNamesLetItsServerIn)
{
    const struct {
        const wchar_t* sandbox;
        const char* ids;
        const char* server;
        const char* profileNames;
    } cases[] = {
        {L"trust-wildcard", "<ServerID>*.example.edu</ServerID>", "radius.example.edu",
         "servers=\".*\\.example\\.edu\""},
        {L"trust-spaces", "<ServerID>Example RADIUS Server</ServerID>", "Example RADIUS Server",
         "servers=\"Example RADIUS Server\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        Session s = StartStory(c.sandbox, Scenario({"11", FixtureLine("ca.sha1"), c.server, "none"}),
                               {FileWithServerIds(c.ids)});
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE).find(L"已载入："), 0u) << "the file was not loaded";
        EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword, kRootSentence), kSuccessText);
        const std::string journal = s.box->ReadJournal();
        EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                                   {c.profileNames, "roots=1 accept_server_name=1 no_server_prompt=1", "-> 0 reason=0"}))
            << journal;
        EXPECT_TRUE(JournalHasLine(journal, "server", {"-> trusted credentials=sent"})) << journal;
        EndStory(s);
    }
}

// With the institution's file loaded, an account of another realm is a
// visitor's: the notice line says so before the login, the profile is the
// one without settings (Windows asks about the home server), and a failure
// shows nothing of the institution's helpdesk.
TEST(Trust, AVisitorsOwnServerAnswersWithTheFileLoaded)
{
    Server home{"11", kPrivateRoot, "radius.visitor.example.org", "accept", "bob@visitor.example.org"};
    Session s = StartStory(L"trust-visitor", Scenario(home), {{L"example.eap-config", Fixture("good.eap-config")}});
    ASSERT_NE(s.dialog, nullptr);
    // A member's account is no visitor's; the account typed in place of it is.
    ASSERT_TRUE(FillLogin(s.dialog, L"eduroam", L"user@example.edu", kPassword, false));
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_STATIC_NOTICE).find(L"已载入：") == 0; }))
        << WideToUtf8(ControlText(s.dialog, IDC_STATIC_NOTICE));
    SetText(AccountField(s.dialog), L"");
    TypeText(AccountField(s.dialog), L"bob@visitor.example.org");
    // Every typed character is in before the login fills the field: the
    // notice turns as soon as the realm differs, ahead of the last ones.
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_COMBO_ACCOUNT) == L"bob@visitor.example.org"; }));
    EXPECT_TRUE(WaitUntil([&] { return ControlText(s.dialog, IDC_STATIC_NOTICE) == kVisitorNotice; }))
        << WideToUtf8(ControlText(s.dialog, IDC_STATIC_NOTICE));

    bool rootSentence = true;
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"bob@visitor.example.org", kPassword, kRootSentence, &rootSentence),
              kSuccessText);
    EXPECT_FALSE(rootSentence) << "a visitor's profile carries none of the file's roots";
    std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                               {"servers=\"\" roots=0 accept_server_name=0 no_server_prompt=0 prompt_ca_not_found=1",
                                "-> 0 reason=0"}))
        << journal;
    EXPECT_FALSE(JournalHasLine(journal, "WlanSetProfile", {"anonymous="})) << "the file's identity privacy";
    EXPECT_TRUE(JournalHasLine(journal, "server", {"-> accepted credentials=sent"})) << journal;
    LogOut(s);
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE), kVisitorNotice);

    EXPECT_EQ(LoginMessage(s, L"eduroam", L"bob@visitor.example.org", L"wrong-password"),
              std::wstring(ExpectedText(FailureKind::CredentialsRefused)));
    EndStory(s);
}
