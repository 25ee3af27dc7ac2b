// The diagnostic report through Orvane.exe: "/report <path>" without a window
// and "保存诊断报告..." in the system menu write one UTF-8 file with every
// section, in the user's language, and never a secret of the scenario, the
// stored profiles or log.txt.

#include "StorySupport.h"

using namespace e2e;

namespace {

// Every secret the tests hand the service or put in log.txt.
const char* const kSecrets[] = {"Secret-Pass-Phrase-1", "Eap-Secret-Pw-9", "Other-Secret-Key-3", "Log-Secret-Key-7",
                                "Log-Eap-Pw-8", "Pa55-w0rd!"};

const std::string kScenario = kIdleAdapter +
                              "[network]\nssid = home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\nsignal = 80\n"
                              "accept_passphrase = Secret-Pass-Phrase-1\n"
                              "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\nsignal = 55\n"
                              "accept_user = user@example.edu\naccept_password = Eap-Secret-Pw-9\n"
                              "[network]\nssid = cafe\nauth = open\ncipher = none\nsignal = 30\n"
                              "[profile]\nname = home\nssid = home\nauthentication = WPA2PSK\nencryption = AES\n"
                              "key = Secret-Pass-Phrase-1\n"
                              "[profile]\nname = eduroam\nssid = eduroam\nauthentication = WPA2\nencryption = AES\n"
                              "onex = yes\neap_user = user@example.edu\neap_password = Eap-Secret-Pw-9\nscope = user\n"
                              "[profile]\nname = elsewhere\nssid = elsewhere\nauthentication = WPA2PSK\n"
                              "encryption = AES\nkey = Other-Secret-Key-3\n";

// log.txt as an earlier run (or an older version) might have left it, with
// a key and a password in it.
std::string LogWithSecrets()
{
    const std::wstring text = L"已载入单位配置文件:example.eap-config\r\n"
                              L"<sharedKey><keyMaterial>Log-Secret-Key-7</keyMaterial></sharedKey>\r\n"
                              L"<MsChapV2:Password>Log-Eap-Pw-8</MsChapV2:Password>\r\n";
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

std::string Fixture(const std::string& name)
{
    return ReadFileBytes(Utf8ToWide(ORVANE_SOURCE_DIR "/tests/fixtures/eap-config/" + name));
}

// The report as text; fails the test unless it is UTF-8 with its mark.
std::wstring ReadReport(const Sandbox& box, const std::wstring& name)
{
    const std::string bytes = box.ReadBytes(name);
    EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no UTF-8 byte-order mark";
    return bytes.size() < 3 ? std::wstring() : Utf8ToWide(bytes.substr(3));
}

void ExpectNoSecret(const std::wstring& report)
{
    ASSERT_FALSE(report.empty());
    const std::string utf8 = WideToUtf8(report);
    for (const char* secret : kSecrets) EXPECT_EQ(utf8.find(secret), std::string::npos) << secret << " in\n" << utf8;
}

// Each heading once, in order.
template <size_t N>
void ExpectHeadings(const std::wstring& report, const wchar_t* const (&headings)[N])
{
    size_t at = 0;
    for (const wchar_t* heading : headings) {
        const size_t found = report.find(heading, at);
        EXPECT_NE(found, std::wstring::npos) << WideToUtf8(heading) << " missing or out of order";
        if (found != std::wstring::npos) at = found;
    }
}

// A driver key of the network class naming the test adapter, as Windows
// keeps one per adapter; gone again with the object.
class TestAdapterDriver {
public:
    TestAdapterDriver()
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != 0) return;
        Set(key, L"NetCfgInstanceId", L"{3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1}");
        Set(key, L"DriverDesc", L"Orvane Test Wi-Fi Driver");
        Set(key, L"ProviderName", L"Orvane Test");
        Set(key, L"DriverVersion", L"23.60.1.2");
        Set(key, L"DriverDate", L"6-1-2026");
        RegCloseKey(key);
    }
    ~TestAdapterDriver() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey); }
    TestAdapterDriver(const TestAdapterDriver&) = delete;
    TestAdapterDriver& operator=(const TestAdapterDriver&) = delete;

private:
    static constexpr const wchar_t* kKey =
        L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}\\9999";
    static void Set(HKEY key, const wchar_t* name, const std::wstring& value)
    {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
};

// Runs "Orvane.exe <arguments>" in the sandbox; its exit code, or 0xFFFF
// when it did not end.
DWORD RunTool(const Sandbox& box, const std::wstring& arguments)
{
    App app(box, arguments);
    DWORD exitCode = 0xFFFF;
    EXPECT_TRUE(app.WaitForExit(30000, &exitCode)) << "the tool did not end";
    return exitCode;
}

std::unique_ptr<Sandbox> ReportSandbox(const wchar_t* name, const std::string& scenario)
{
    auto box = std::make_unique<Sandbox>(name);
    EXPECT_TRUE(box->Ready());
    EXPECT_TRUE(box->WriteScenario(scenario));
    EXPECT_TRUE(box->WriteBytes(L"example.eap-config", Fixture("good.eap-config")));
    EXPECT_TRUE(box->WriteBytes(L"log.txt", LogWithSecrets()));
    return box;
}

}  // namespace

TEST(Report, TheCommandLineWritesEverySectionInTheUsersLanguageAndNoSecret)
{
    const TestAdapterDriver driver;
    std::unique_ptr<Sandbox> box = ReportSandbox(L"report-cli", kScenario);
    EXPECT_EQ(RunTool(*box, L"/lang:zh /report \"" + box->PathOf(L"zh.txt") + L"\""), 0u);
    EXPECT_EQ(RunTool(*box, L"/report \"" + box->PathOf(L"en.txt") + L"\" /lang:en"), 0u);
    const std::wstring zh = ReadReport(*box, L"zh.txt");
    const std::wstring en = ReadReport(*box, L"en.txt");
    ExpectHeadings(zh, kReportHeadings);
    ExpectHeadings(en, kReportHeadingsEnglish);
    ExpectNoSecret(zh);
    ExpectNoSecret(en);
    for (const wchar_t* part :
         {L"Orvane 1.0.0", L"product: ", L"Credential Guard: ", L"location consent: allowed",
          L"Orvane Test Adapter {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1}", L"state: disconnected",
          L"driver: Orvane Test Wi-Fi Driver; provider Orvane Test; version 23.60.1.2; date 6-1-2026",
          L"\"home\" auth=WPA2PSK cipher=AES signal=80% profile=\"home\"",
          L"\"eduroam\" auth=WPA2 cipher=AES signal=55% profile=\"eduroam\"",
          L"\"cafe\" auth=open cipher=none signal=30% profile=none", L"-- \"home\" (Orvane Test Adapter) all users",
          L"-- \"eduroam\" (Orvane Test Adapter) this user", L"<keyMaterial>(removed)</keyMaterial>",
          L"<useOneX>true</useOneX>", L"institution: Example University", L"helpdesk: email helpdesk@example.edu",
          L"Microsoft-Windows-WLAN-AutoConfig/Operational", L"已载入单位配置文件:example.eap-config"}) {
        EXPECT_NE(en.find(part), std::wstring::npos) << WideToUtf8(part) << " not in\n" << WideToUtf8(en);
    }
    // Only the profiles of networks in range.
    EXPECT_EQ(en.find(L"elsewhere"), std::wstring::npos);
    // The profiles read as any desktop program reads them, every list given back.
    const std::string journal = box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanGetProfile", {"name=\"home\"", "-> 0"})) << journal;
    EXPECT_EQ(journal.find("plaintext_key"), std::string::npos) << journal;
    EXPECT_EQ(box->JournalLeakLine(), "leaks handles=0 memory=0");
    // The report only reads: log.txt stays as it was.
    EXPECT_EQ(box->ReadBytes(L"log.txt"), LogWithSecrets());
}

// Without location consent the network list is refused (5): the report says
// so and takes the stored profiles from the profile list instead.
TEST(Report, WithoutLocationConsentItSaysSoAndStillShowsTheProfiles)
{
    std::unique_ptr<Sandbox> box = ReportSandbox(L"report-location", kScenario + "[location]\naccess = denied\n");
    EXPECT_EQ(RunTool(*box, L"/lang:en /report \"" + box->PathOf(L"r.txt") + L"\""), 0u);
    const std::wstring report = ReadReport(*box, L"r.txt");
    ExpectNoSecret(report);
    EXPECT_NE(report.find(L"location consent: denied"), std::wstring::npos) << WideToUtf8(report);
    EXPECT_NE(report.find(L"WlanGetAvailableNetworkList cannot be read (error 5)"), std::wstring::npos);
    for (const wchar_t* name : {L"-- \"home\"", L"-- \"eduroam\"", L"-- \"elsewhere\""})
        EXPECT_NE(report.find(name), std::wstring::npos) << WideToUtf8(name);
    EXPECT_EQ(box->JournalLeakLine(), "leaks handles=0 memory=0");
}

TEST(Report, NoPathIsABadArgumentAndAFileThatCannotBeWrittenAFailure)
{
    std::unique_ptr<Sandbox> box = ReportSandbox(L"report-bad", kScenario);
    {
        App app(*box, L"/lang:zh /report");
        const MessageBoxInfo message = app.WaitForMessageBox(20000);
        EXPECT_EQ(message.text, kMissingReportPathText);
        EXPECT_TRUE(CloseMessageBox(message.hwnd));
        DWORD exitCode = 0xFFFF;
        EXPECT_TRUE(app.WaitForExit(10000, &exitCode));
        EXPECT_EQ(exitCode, 1u);
    }
    // No window at all for a failure: a script reads the exit code.
    App app(*box, L"/lang:zh /report \"" + box->PathOf(L"no-such-folder\\r.txt") + L"\"");
    EXPECT_TRUE(app.NoMessageBoxFor(1500));
    DWORD exitCode = 0xFFFF;
    EXPECT_TRUE(app.WaitForExit(20000, &exitCode));
    EXPECT_EQ(exitCode, 3u);
    EXPECT_FALSE(box->Exists(L"no-such-folder"));
    EXPECT_EQ(box->ReadBytes(L"log.txt"), LogWithSecrets());
}

// The system menu's item asks where to save, writes there and says so.
TEST(Report, TheSystemMenuSavesWhereTheUserChooses)
{
    Session s = StartStory(L"report-menu", kScenario, {{L"example.eap-config", Fixture("good.eap-config")}});
    ASSERT_NE(s.dialog, nullptr);
    UINT reportId = 0;
    for (const auto& item : s.app->SystemMenuItems())
        if (item.second == kReportMenuText) reportId = item.first;
    ASSERT_NE(reportId, 0u);
    SysCommand(s.dialog, reportId);
    const MessageBoxInfo saveBox = s.app->WaitForMessageBox(20000);
    ASSERT_NE(saveBox.hwnd, nullptr) << "no save-file box";
    // The file-name field: the edit inside cmb13 (0x47c), or edt1 (0x480)
    // in the old-style box.
    HWND nameField = ::GetDlgItem(saveBox.hwnd, 0x480);
    if (HWND combo = ::GetDlgItem(saveBox.hwnd, 0x47c)) {
        ::EnumChildWindows(combo, [](HWND h, LPARAM found) -> BOOL {
            if (ClassOf(h) != L"Edit") return TRUE;
            *reinterpret_cast<HWND*>(found) = h;
            return FALSE;
        }, reinterpret_cast<LPARAM>(&nameField));
    }
    ASSERT_NE(nameField, nullptr) << "no file-name field";
    const std::wstring path = s.box->PathOf(L"menu-report.txt");
    SetText(nameField, path);
    ::PostMessageW(saveBox.hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    MessageBoxInfo saved;
    EXPECT_TRUE(WaitUntil([&] {
        for (HWND box : s.app->MessageBoxes()) {
            const MessageBoxInfo info = ReadMessageBox(box);
            if (info.text.rfind(kReportSavedPrefix, 0) == 0) saved = info;
        }
        return saved.hwnd != nullptr;
    }, 30000));
    EXPECT_EQ(saved.text, kReportSavedPrefix + path);
    EXPECT_TRUE(CloseMessageBox(saved.hwnd));
    const std::wstring report = ReadReport(*s.box, L"menu-report.txt");
    ExpectHeadings(report, kReportHeadings);
    ExpectNoSecret(report);
    // The running copy's own log, with its start-up lines.
    EXPECT_NE(report.find(L"已载入单位配置文件:example.eap-config"), std::wstring::npos) << WideToUtf8(report);
    EndStory(s);
}
