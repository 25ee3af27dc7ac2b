// A settings file whose root CA has expired is refused with the day it
// expired, beside the program or handed over; one whose root expires within
// 60 days is used, and the log and the diagnostic report say when it ends.

#include "StorySupport.h"

#include <wincrypt.h>

#include "win/CertHandles.h"

using namespace e2e;

namespace {

std::string Fixture(const std::string& name)
{
    return ReadFileBytes(Utf8ToWide(ORVANE_SOURCE_DIR "/tests/fixtures/eap-config/" + name));
}

const std::string kEduroam = kIdleAdapter + "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n";

// The UTC day the settings file's root CA ends, read from the file.
std::wstring RootEndDay(const std::string& eapConfig)
{
    const size_t open = eapConfig.find("encoding=\"base64\">");
    const size_t from = open == std::string::npos ? open : open + 18;
    const size_t to = eapConfig.find("</CA>", from);
    if (from == std::string::npos || to == std::string::npos) return L"";
    const std::string base64 = eapConfig.substr(from, to - from);
    BYTE der[8192] = {};
    DWORD size = sizeof der;
    if (!CryptStringToBinaryA(base64.c_str(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64, der, &size,
                              nullptr, nullptr))
        return L"";
    CCertContext cert(CertCreateCertificateContext(X509_ASN_ENCODING, der, size));
    SYSTEMTIME day = {};
    if (!cert || !FileTimeToSystemTime(&cert->pCertInfo->NotAfter, &day)) return L"";
    wchar_t text[16] = {};
    swprintf(text, 16, L"%04u-%02u-%02u", day.wYear, day.wMonth, day.wDay);
    return text;
}

}  // namespace

TEST(RootExpiry, AnExpiredRootRefusesTheFileWithItsDayAndAddsNothing)
{
    std::wstring message;
    Session s = StartStory(L"expiry-old", kEduroam, {{L"example.eap-config", Fixture("expired.eap-config")}}, &message);
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(message, RootExpiredText(L"2010-01-01"));
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE).find(L"已载入"), std::wstring::npos);

    // Handed over by a second start: refused the same way, nothing imported.
    ASSERT_TRUE(s.box->WriteBytes(L"incoming.eap-config", Fixture("expired.eap-config")));
    App second(*s.box, L"\"" + s.box->PathOf(L"incoming.eap-config") + L"\"");
    EXPECT_TRUE(second.WaitForExit(10000));
    const MessageBoxInfo refusal = s.app->WaitForMessageBox(20000);
    EXPECT_EQ(refusal.text, RootExpiredText(L"2010-01-01"));
    EXPECT_TRUE(CloseMessageBox(refusal.hwnd));
    EXPECT_FALSE(s.box->Exists(L"imported.eap-config"));
    EndStory(s);
    const Sandbox::LogFile log = s.box->ReadLog();
    EXPECT_NE(log.text.find(L"单位配置文件未载入:example.eap-config"), std::wstring::npos) << WideToUtf8(log.text);
    EXPECT_NE(log.text.find(L"单位配置文件未导入:incoming.eap-config"), std::wstring::npos) << WideToUtf8(log.text);
}

TEST(RootExpiry, ARootExpiringSoonIsUsedAndTheLogAndTheReportSaySo)
{
    const std::string soon = ReadFileBytes(Utf8ToWide(ORVANE_SOON_FIXTURE));
    ASSERT_FALSE(soon.empty()) << "the soon-expiring fixture was not made";
    const std::wstring day = RootEndDay(soon);
    ASSERT_EQ(day.size(), 10u);
    Session s = StartStory(L"expiry-soon", kEduroam, {{L"example.eap-config", soon}});
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(ControlText(s.dialog, IDC_STATIC_NOTICE).find(L"已载入："), 0u) << WideToUtf8(ControlText(s.dialog, IDC_STATIC_NOTICE));
    const std::wstring logLine = L"单位配置文件的服务器根证书将于 " + day + L" 过期";
    EXPECT_TRUE(WaitUntil([&] { return s.box->ReadLog().text.find(logLine) != std::wstring::npos; }))
        << WideToUtf8(s.box->ReadLog().text);

    // A report taken while the tool runs.
    App report(*s.box, L"/lang:en /report \"" + s.box->PathOf(L"r.txt") + L"\"");
    DWORD exitCode = 0xFFFF;
    EXPECT_TRUE(report.WaitForExit(30000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    const std::string bytes = s.box->ReadBytes(L"r.txt");
    const std::wstring text = bytes.size() > 3 ? Utf8ToWide(bytes.substr(3)) : std::wstring();
    EXPECT_NE(text.find(L"root CA expires soon: " + day), std::wstring::npos) << bytes;
    EXPECT_NE(text.find(logLine), std::wstring::npos) << bytes;
    EndStory(s);
}
