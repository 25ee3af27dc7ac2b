// Taking the tool's settings back: a login adds a profile and a root, and
// "/cleanup" or the system menu removes exactly those (a profile and a root
// that were there before stay) with the tool's files; a second run finds
// nothing. The command line's "/?" and the arguments it refuses.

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

// The base64 body of a PEM fixture, on one line.
std::string PemBody(const std::string& file)
{
    std::string body;
    const std::string pem = Fixture(file);
    size_t start = 0;
    while (start < pem.size()) {
        size_t end = pem.find('\n', start);
        if (end == std::string::npos) end = pem.size();
        std::string line = pem.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 5, "-----") != 0) body += line;
        start = end + 1;
    }
    return body;
}

CCertStore UserRoot()
{
    return CCertStore(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT"));
}

CCertContext FindRoot(HCERTSTORE store, const std::string& thumbprint)
{
    BYTE hash[20] = {};
    for (int i = 0; i < 20; ++i) hash[i] = static_cast<BYTE>(std::stoul(thumbprint.substr(i * 2, 2), nullptr, 16));
    CRYPT_HASH_BLOB blob = {20, hash};
    return CCertContext(
        CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob, nullptr));
}

bool InUserRoot(const std::string& thumbprint)
{
    CCertStore store = UserRoot();
    return store && FindRoot(store.Get(), thumbprint).IsValid();
}

// The prefix is shared by the test programs, which run one at a time, and
// keeps its store: each story sets the state it starts from.
void PutInUserRoot(const std::string& pemFile)
{
    CCertStore store = UserRoot();
    ASSERT_TRUE(store);
    const std::string body = PemBody(pemFile);
    DWORD size = 0;
    ASSERT_TRUE(CryptStringToBinaryA(body.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr));
    std::vector<BYTE> der(size);
    ASSERT_TRUE(CryptStringToBinaryA(body.c_str(), 0, CRYPT_STRING_BASE64, der.data(), &size, nullptr, nullptr));
    ASSERT_TRUE(CertAddEncodedCertificateToStore(store.Get(), X509_ASN_ENCODING, der.data(), size,
                                                 CERT_STORE_ADD_USE_EXISTING, nullptr));
}

void TakeOutOfUserRoot(const std::string& thumbprint)
{
    CCertStore store(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT"));
    ASSERT_TRUE(store);
    CCertContext found = FindRoot(store.Get(), thumbprint);
    if (found) CertDeleteCertificateFromStore(found.Release());
    store.Reset();
    ASSERT_FALSE(InUserRoot(thumbprint));
}

// The institution's file with a second root: the test root (already
// trusted when the story starts) and the other one, which the login adds.
std::string TwoRootSettings()
{
    std::string file = Fixture("good.eap-config");
    const size_t end = file.find("</CA>");
    EXPECT_NE(end, std::string::npos);
    file.insert(end + 5, "<CA format=\"X.509\" encoding=\"base64\">" + PemBody("other-ca.pem") + "</CA>");
    return file;
}

const std::string kEduroam = "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                             "accept_user = user@example.edu\naccept_password = Pa55-w0rd!\n"
                             "timeline = associating:100, authenticating:100\n"
                             "server_name = radius.example.edu\nserver_root = ";

const std::string kCampusOld = "[network]\nssid = Campus-Old\nauth = open\ncipher = none\n"
                               "[profile]\nname = Campus-Old\nssid = Campus-Old\nauthentication = open\n"
                               "encryption = none\n";

std::string Scenario()
{
    return kIdleAdapter + kEduroam + Thumbprint("ca.sha1") + "\n" + kCampusOld;
}

const std::wstring kRootSentence =
    L"为了核对认证服务器确属本单位，需要把本单位的根证书加入您的受信任证书，接下来 Windows 会请您确认。";

std::vector<std::string> Lines(const std::string& text, const std::string& start)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, start.size(), start) == 0) lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// Runs the tool with these arguments, reads and closes each box it shows
// (their texts returned), and gives its exit code.
DWORD RunToEnd(const Sandbox& box, const std::wstring& arguments, std::vector<std::wstring>& texts)
{
    App app(box, arguments);
    EXPECT_TRUE(app.Started());
    for (;;) {
        const MessageBoxInfo message = app.WaitForMessageBox(app.IsRunning() ? 8000 : 0);
        if (message.hwnd == nullptr) break;
        texts.push_back(message.text);
        EXPECT_EQ(message.caption, kMessageBoxCaption);
        EXPECT_TRUE(CloseMessageBox(message.hwnd));
        EXPECT_TRUE(WaitUntil([&] {
            for (HWND open : app.MessageBoxes())
                if (open == message.hwnd) return false;
            return true;
        }));
    }
    DWORD exitCode = 0xFFFF;
    EXPECT_TRUE(app.WaitForExit(kWaitMs, &exitCode)) << "the tool did not end";
    EXPECT_EQ(app.FindDialog(), nullptr) << "the dialog came";
    return exitCode;
}

// The system menu's item, by its text.
UINT CleanupItem(const App& app)
{
    for (const auto& entry : app.SystemMenuItems()) {
        if (entry.second == kCleanupMenuText) return entry.first;
    }
    return 0;
}

// The box that follows the one with this text, once that one is gone.
MessageBoxInfo BoxAfter(const App& app, const std::wstring& previous)
{
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<HWND> boxes = app.MessageBoxes();
        return !boxes.empty() && ReadMessageBox(boxes.front()).text != previous;
    }));
    return app.WaitForMessageBox();
}

}  // namespace

TEST(Cleanup, TheCommandRemovesExactlyWhatTheToolAddedThenFindsNothing)
{
    const std::string ourRoot = Thumbprint("other-ca.sha1");
    const std::string theirRoot = Thumbprint("ca.sha1");
    PutInUserRoot("ca.pem");
    TakeOutOfUserRoot(ourRoot);

    Session s = StartStory(L"clean-cmd", Scenario(), {{L"example.eap-config", TwoRootSettings()}});
    ASSERT_NE(s.dialog, nullptr);
    bool rootSentence = false;
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword, kRootSentence, &rootSentence),
              kSuccessText);
    EXPECT_TRUE(rootSentence);
    EXPECT_TRUE(InUserRoot(ourRoot));
    EndStory(s);

    // Written as the changes were made: the new profile and the root the
    // tool added, nothing of what was there before.
    const std::string record = s.box->ReadBytes(L"changes.txt");
    EXPECT_EQ(Lines(record, "profile "),
              std::vector<std::string>{"profile {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1} all-user eduroam"})
        << record;
    EXPECT_EQ(Lines(record, "root "), std::vector<std::string>{"root " + ourRoot}) << record;

    // The PC as the login left it: the tool's eduroam profile beside the one
    // that was there before, and one of a group policy of the same kind.
    ASSERT_TRUE(s.box->WriteScenario(Scenario() +
                                     "[profile]\nname = eduroam\nssid = eduroam\nauthentication = WPA2\n"
                                     "encryption = AES\nonex = yes\neap_user = user@example.edu\neap_password = Pa55-w0rd!\n"
                                     "[profile]\nname = Lab-Policy\nssid = Lab\nauthentication = WPA2\n"
                                     "encryption = AES\nonex = yes\nscope = group_policy\n"));
    ASSERT_TRUE(s.box->Exists(L"config.ini"));
    const size_t journalBefore = s.box->ReadJournal().size();
    std::vector<std::wstring> texts;
    EXPECT_EQ(RunToEnd(*s.box, L"/lang:zh /cleanup", texts), 0u);
    EXPECT_EQ(texts, (std::vector<std::wstring>{kCleanupRootsFirst, CleanupDoneText(1, 1, 2)}));

    const std::vector<std::string> deletes = Lines(JournalSince(*s.box, journalBefore), "WlanDeleteProfile ");
    ASSERT_EQ(deletes.size(), 1u) << JournalSince(*s.box, journalBefore);
    EXPECT_NE(deletes[0].find("name=\"eduroam\" -> 0"), std::string::npos) << deletes[0];
    EXPECT_FALSE(InUserRoot(ourRoot));
    EXPECT_TRUE(InUserRoot(theirRoot)) << "a root that was there before went";
    for (const wchar_t* file : {L"config.ini", L"log.txt", L"changes.txt"}) {
        EXPECT_FALSE(s.box->Exists(file)) << WideToUtf8(file);
    }
    EXPECT_TRUE(s.box->Exists(L"example.eap-config")) << "the file shipped beside the program is not the tool's";

    // Again: nothing left, said so, and told by the exit code; with
    // "/quiet" nothing shown at all.
    const size_t journalAfter = s.box->ReadJournal().size();
    texts.clear();
    EXPECT_EQ(RunToEnd(*s.box, L"/lang:zh /cleanup", texts), 2u);
    EXPECT_EQ(texts, std::vector<std::wstring>{kCleanupNothing});
    texts.clear();
    EXPECT_EQ(RunToEnd(*s.box, L"/cleanup /quiet /lang:en", texts), 2u);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(Lines(JournalSince(*s.box, journalAfter), "WlanDeleteProfile ").empty());
    EXPECT_FALSE(s.box->Exists(L"log.txt"));
}

TEST(Cleanup, TheSystemMenuAsksOnceThenRemovesAndTheToolEnds)
{
    Session s = StartStory(L"clean-menu", kIdleAdapter +
                                              "[network]\nssid = Home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
                                              "accept_passphrase = Pa55-w0rd!\n" +
                                              kCampusOld,
                           {{L"imported.eap-config", Fixture("good.eap-config")}});
    ASSERT_NE(s.dialog, nullptr);
    // Campus-Old's profile was there before: the login rewrites it, and it
    // stays the PC's; Home's is the tool's own.
    EXPECT_EQ(LoginMessage(s, L"Campus-Old", L"", L""), kSuccessText);
    ASSERT_TRUE(WaitUntil([&] { return IsVisible(s.dialog, IDC_BUTTON_LOGOUT); })) << "no connected view";
    Click(s.dialog, IDC_BUTTON_LOGOUT);
    ASSERT_TRUE(WaitUntil([&] { return Idle(s.dialog); })) << "logout did not bring the login view back";
    EXPECT_EQ(LoginMessage(s, L"Home", L"", kPassword), kSuccessText);
    EXPECT_EQ(Lines(s.box->ReadBytes(L"changes.txt"), "profile "),
              std::vector<std::string>{"profile {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1} all-user Home"});

    // Another copy holds the folder: the command refuses and changes nothing.
    std::vector<std::wstring> texts;
    EXPECT_EQ(RunToEnd(*s.box, L"/cleanup /quiet", texts), 3u);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(s.box->Exists(L"changes.txt"));

    const UINT item = CleanupItem(*s.app);
    ASSERT_NE(item, 0u) << "no clean-removal item";
    const size_t journalBefore = s.box->ReadJournal().size();

    // "No" changes nothing.
    SysCommand(s.dialog, item);
    MessageBoxInfo question = s.app->WaitForMessageBox();
    ASSERT_NE(question.hwnd, nullptr);
    EXPECT_EQ(question.text, kCleanupQuestion);
    EXPECT_TRUE(AnswerMessageBox(question.hwnd, IDNO));
    EXPECT_TRUE(s.app->NoMessageBoxFor(500));
    EXPECT_TRUE(s.box->Exists(L"changes.txt"));
    EXPECT_TRUE(s.box->ReadLog().exists);

    SysCommand(s.dialog, item);
    question = s.app->WaitForMessageBox();
    ASSERT_NE(question.hwnd, nullptr);
    EXPECT_EQ(question.text, kCleanupQuestion) << "no root was added, so none is announced";
    EXPECT_TRUE(AnswerMessageBox(question.hwnd, IDYES));
    const MessageBoxInfo done = BoxAfter(*s.app, kCleanupQuestion);
    // Key networks: no account is saved, so the files are the imported
    // settings file and log.txt.
    EXPECT_EQ(done.text, CleanupDoneText(1, 0, 2));
    EXPECT_TRUE(CloseMessageBox(done.hwnd));
    ExpectCleanEnd(*s.app, *s.box);

    const std::vector<std::string> deletes = Lines(JournalSince(*s.box, journalBefore), "WlanDeleteProfile ");
    ASSERT_EQ(deletes.size(), 1u) << JournalSince(*s.box, journalBefore);
    EXPECT_NE(deletes[0].find("name=\"Home\" -> 0"), std::string::npos) << deletes[0];
    for (const wchar_t* file : {L"log.txt", L"changes.txt", L"config.ini", L"imported.eap-config"}) {
        EXPECT_FALSE(s.box->Exists(file)) << WideToUtf8(file);
    }
}

// With a root of the tool's to remove, the one question says that Windows
// will ask for it; the root that was there before stays.
TEST(Cleanup, TheSystemMenuNamesTheRootsWindowsWillAskFor)
{
    const std::string ourRoot = Thumbprint("other-ca.sha1");
    PutInUserRoot("ca.pem");
    TakeOutOfUserRoot(ourRoot);
    Session s = StartStory(L"clean-menu-root", Scenario(), {{L"example.eap-config", TwoRootSettings()}});
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword, kRootSentence), kSuccessText);
    ASSERT_TRUE(InUserRoot(ourRoot));

    const UINT item = CleanupItem(*s.app);
    ASSERT_NE(item, 0u) << "no clean-removal item";
    SysCommand(s.dialog, item);
    const MessageBoxInfo question = s.app->WaitForMessageBox();
    ASSERT_NE(question.hwnd, nullptr);
    const std::wstring asked = std::wstring(kCleanupQuestion) + L"\n\n" + kCleanupRootsFirst;
    EXPECT_EQ(question.text, asked);
    EXPECT_TRUE(AnswerMessageBox(question.hwnd, IDYES));
    const MessageBoxInfo done = BoxAfter(*s.app, asked);
    // The enterprise account was saved: config.ini and log.txt.
    EXPECT_EQ(done.text, CleanupDoneText(1, 1, 2));
    EXPECT_TRUE(CloseMessageBox(done.hwnd));
    ExpectCleanEnd(*s.app, *s.box);
    EXPECT_FALSE(InUserRoot(ourRoot));
    EXPECT_TRUE(InUserRoot(Thumbprint("ca.sha1")));
    EXPECT_FALSE(s.box->Exists(L"changes.txt"));
}

TEST(CommandLine, HelpIsABoxAndBadArgumentsChangeNothing)
{
    Sandbox box(L"cmdline");
    ASSERT_TRUE(box.Ready());
    ASSERT_TRUE(box.WriteScenario(kIdleAdapter + kCampusOld));
    const std::string record = "profile {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1} all-user Campus-Old\r\n";
    ASSERT_TRUE(box.WriteBytes(L"changes.txt", record));
    ASSERT_TRUE(box.WriteBytes(L"log.txt", "old log"));
    struct Case {
        const wchar_t* arguments;
        DWORD exitCode;
        std::vector<std::wstring> texts;
    };
    const Case cases[] = {
        {L"/lang:zh /?", 0, {kCommandLineUsage}},
        {L"/? /lang:en", 0, {kCommandLineUsageEnglish}},
        {L"/lang:zh /bogus", 1, {UnknownArgumentText(L"/bogus")}},
        {L"/lang:zh /cleanup readme.txt", 1, {UnknownArgumentText(L"readme.txt")}},
        {L"/lang:zh /cleanup /bogus /quiet", 1, {}},
        {L"/lang:zh /report", 1, {kMissingReportPathText}},
        {L"/quiet", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.arguments));
        std::vector<std::wstring> texts;
        EXPECT_EQ(RunToEnd(box, c.arguments, texts), c.exitCode);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(box.ReadBytes(L"changes.txt"), record);
        EXPECT_EQ(box.ReadBytes(L"log.txt"), "old log");
        EXPECT_FALSE(box.Exists(L"config.ini"));
        EXPECT_EQ(box.ReadJournal().find("WlanOpenHandle"), std::string::npos) << "the service was used";
    }
}
