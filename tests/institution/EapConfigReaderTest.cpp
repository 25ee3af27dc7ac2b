// The institution settings file reader on the fixtures that
// tests/fixtures/eap-config/make-fixtures.sh builds with openssl.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <windows.h>

#include "app/InstitutionTexts.h"
#include "app/Texts.h"
#include "institution/CaCertificate.h"
#include "institution/EapConfigReader.h"
#include "xml/XmlDocument.h"

namespace {

std::string Fixture(const std::string& name)
{
    std::ifstream file(ORVANE_SOURCE_DIR "/tests/fixtures/eap-config/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::wstring FixtureLine(const std::string& name)
{
    std::string text = Fixture(name);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return std::wstring(text.begin(), text.end());
}

struct RefusalCase {
    const char* file;
    EapConfigStatus status;
    const wchar_t* text;  // the start of what the user reads
};

class EapConfigRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(EapConfigRefusal, IsRefusedWithItsReason)
{
    const RefusalCase& c = GetParam();
    const std::string bytes = Fixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    const EapConfigResult result = ReadEapConfig(bytes, L"zh-CN");
    EXPECT_EQ(result.status, c.status) << c.file;
    EXPECT_EQ(EapConfigRefusalText(result).rfind(c.text, 0), 0u) << c.file;
    EXPECT_TRUE(result.config.serverIds.empty());
    EXPECT_TRUE(result.config.rootThumbprints.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, EapConfigRefusal,
    testing::Values(
        RefusalCase{"no-serverid.eap-config", EapConfigStatus::NoServerCertificate,
                    L"该配置文件没有服务器证书信息，为安全起见不能使用"},
        RefusalCase{"no-ca.eap-config", EapConfigStatus::NoServerCertificate,
                    L"该配置文件没有服务器证书信息，为安全起见不能使用"},
        // A server certificate is no root: nothing Windows could anchor on.
        RefusalCase{"server-cert-only.eap-config", EapConfigStatus::NoServerCertificate,
                    L"该配置文件没有服务器证书信息，为安全起见不能使用"},
        RefusalCase{"ttls-only.eap-config", EapConfigStatus::NoPeapMethod,
                    L"该配置文件中没有本工具支持的认证方式（PEAP/MS-CHAPv2）"},
        RefusalCase{"peap-gtc.eap-config", EapConfigStatus::NoPeapMethod,
                    L"该配置文件中没有本工具支持的认证方式（PEAP/MS-CHAPv2）"},
        RefusalCase{"malformed.eap-config", EapConfigStatus::Malformed, L"配置文件无法读取：第 "},
        RefusalCase{"dtd-entity.eap-config", EapConfigStatus::Malformed, L"配置文件无法读取：第 "}));

TEST(EapConfigReader, GoodFileGivesTheMethodTheNetworksAndTheInstitution)
{
    const EapConfigResult result = ReadEapConfig(Fixture("good.eap-config"), L"en-GB");
    ASSERT_EQ(result.status, EapConfigStatus::Ok);
    const EapConfig& c = result.config;
    EXPECT_EQ(c.ssids, (std::vector<std::wstring>{L"eduroam", L"example-secure"}));
    EXPECT_EQ(c.ServerNames(), L"radius.example.edu;radius2.example.edu");
    ASSERT_EQ(c.rootThumbprints.size(), 1u);
    // CryptoAPI's thumbprint is openssl's.
    EXPECT_EQ(c.rootThumbprints[0], FixtureLine("ca.sha1"));
    EXPECT_EQ(c.rootCertificates.size(), 1u);
    EXPECT_EQ(c.outerIdentity, L"anonymous@example.edu");
    EXPECT_EQ(c.innerIdentitySuffix, L"example.edu");
    EXPECT_TRUE(c.innerIdentityHint);
    EXPECT_EQ(c.displayName, L"Example University");
    EXPECT_EQ(c.helpdesk.email, L"helpdesk@example.edu");
    EXPECT_EQ(c.helpdesk.phone, L"+86 10 1234 5678");
    EXPECT_EQ(c.helpdesk.web, L"https://help.example.edu/");
    EXPECT_TRUE(c.AppliesTo(L"eduroam"));
    EXPECT_FALSE(c.AppliesTo(L"Eduroam"));
    EXPECT_EQ(EapConfigHelpdeskText(c.helpdesk),
              L"如需帮助：helpdesk@example.edu，+86 10 1234 5678，https://help.example.edu/");
    EXPECT_EQ(EapConfigLoadedText(c, L"good.eap-config"), L"已载入：Example University");
}

TEST(EapConfigReader, UsesTheFirstProviderWithAUsableMethod)
{
    for (const char* file : {"second-peap.eap-config", "ttls-then-peap.eap-config"}) {
        const EapConfigResult result = ReadEapConfig(Fixture(file), L"en");
        ASSERT_EQ(result.status, EapConfigStatus::Ok) << file;
        EXPECT_EQ(result.config.rootThumbprints.at(0), FixtureLine("ca.sha1")) << file;
        EXPECT_EQ(result.config.ServerNames(), L"radius.example.edu;radius2.example.edu") << file;
    }
}

struct LanguageCase {
    const char* file;
    const wchar_t* language;
    const wchar_t* displayName;
};

class EapConfigLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(EapConfigLanguage, PicksTheDisplayName)
{
    const LanguageCase& c = GetParam();
    const EapConfigResult result = ReadEapConfig(Fixture(c.file), c.language);
    ASSERT_EQ(result.status, EapConfigStatus::Ok);
    EXPECT_EQ(result.config.displayName, c.displayName);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EapConfigLanguage,
                         testing::Values(LanguageCase{"good.eap-config", L"zh-CN", L"示例大学"},
                                         LanguageCase{"good.eap-config", L"en-US", L"Example University"},
                                         // Neither the language nor "any": the first.
                                         LanguageCase{"good.eap-config", L"fr-FR", L"Example University"},
                                         LanguageCase{"lang-any.eap-config", L"zh-CN", L"Example (any)"},
                                         LanguageCase{"lang-any.eap-config", L"de-AT", L"Beispiel-Universität"}));

TEST(EapConfigReader, RefusesAFileOverOneMegabyteUnread)
{
    std::string good = Fixture("good.eap-config");
    const size_t end = good.rfind("</EAPIdentityProviderList>");
    ASSERT_NE(end, std::string::npos);
    // Padded with blank lines up to exactly the limit.
    std::string padded = good;
    padded.insert(end, std::string(kMaxEapConfigBytes - good.size(), '\n'));
    ASSERT_EQ(padded.size(), kMaxEapConfigBytes);
    const EapConfigResult atLimit = ReadEapConfig(padded, L"en");
    EXPECT_EQ(atLimit.status, EapConfigStatus::Ok) << atLimit.line << ":" << atLimit.column;
    padded.insert(end, " ");
    EXPECT_EQ(ReadEapConfig(padded, L"en").status, EapConfigStatus::TooLarge);
    EXPECT_EQ(EapConfigRefusalText(ReadEapConfig(padded, L"en")), L"配置文件无法读取：文件大于 1 MB");
}

TEST(EapConfigReader, MalformedGivesTheReadersPosition)
{
    const EapConfigResult result = ReadEapConfig("<a>\n  <b></c>\n</a>", L"en");
    ASSERT_EQ(result.status, EapConfigStatus::Malformed);
    EXPECT_EQ(result.line, 2u);
    EXPECT_GT(result.column, 0u);
    EXPECT_EQ(EapConfigRefusalText(result),
              L"配置文件无法读取：第 2 行，第 " + std::to_wstring(result.column) + L" 列");
}

TEST(EapConfigReader, NeverExpandsAnEntity)
{
    // Even an internal subset alone (no entity used) is a DTD and refused.
    const std::string dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [ <!ENTITY x \"y\"> ]>\n<a>&x;</a>";
    EXPECT_EQ(ReadXmlDocument(dtd).status, XmlReadStatus::Malformed);
    EXPECT_EQ(ReadXmlDocument("<!DOCTYPE a>\n<a/>").status, XmlReadStatus::Malformed);
    EXPECT_EQ(ReadXmlDocument("<a/>").status, XmlReadStatus::Ok);
}

TEST(EapConfigReader, DropsValuesThatCannotBeNames)
{
    std::string text = Fixture("good.eap-config");
    auto replace = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // A ";" would add a name; an over-long SSID cannot be a network.
    replace("<ServerID>radius2.example.edu</ServerID>", "<ServerID>evil.example;*</ServerID>");
    replace("<SSID>example-secure</SSID>", "<SSID>" + std::string(33, 'n') + "</SSID>");
    const EapConfigResult result = ReadEapConfig(text, L"en");
    ASSERT_EQ(result.status, EapConfigStatus::Ok);
    EXPECT_EQ(result.config.ServerNames(), L"radius.example.edu");
    EXPECT_EQ(result.config.ssids, std::vector<std::wstring>{L"eduroam"});
}

// A moment in UTC, as the reader's clock gives it.
CertificateTime At(WORD year, WORD month, WORD day)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    FILETIME file = {};
    EXPECT_TRUE(SystemTimeToFileTime(&time, &file));
    return (static_cast<CertificateTime>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

// expired-ca.pem is valid from 2000-01-01 to 2010-01-01 00:00 UTC.
struct ExpiryCase {
    const char* file;
    CertificateTime now;
    EapConfigStatus status;
    const wchar_t* expiresSoon;  // the day the log and the report name; empty: none
};

class RootExpiry : public testing::TestWithParam<ExpiryCase> {};

TEST_P(RootExpiry, RefusesAnExpiredRootAndNamesOneExpiringSoon)
{
    const ExpiryCase& c = GetParam();
    const EapConfigResult result = ReadEapConfig(Fixture(c.file), L"en", c.now);
    ASSERT_EQ(result.status, c.status) << c.file;
    if (c.status != EapConfigStatus::Ok) return;
    EXPECT_EQ(result.config.rootExpiresSoon == 0 ? std::wstring() : CertificateDateText(result.config.rootExpiresSoon),
              c.expiresSoon);
    EXPECT_EQ(result.config.rootThumbprints.size(), result.config.rootCertificates.size());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RootExpiry,
    testing::Values(ExpiryCase{"expired.eap-config", At(2005, 6, 1), EapConfigStatus::Ok, L""},
                    // 61 days before the end, then 60: the warning starts at 60.
                    ExpiryCase{"expired.eap-config", At(2009, 11, 1), EapConfigStatus::Ok, L""},
                    ExpiryCase{"expired.eap-config", At(2009, 11, 2), EapConfigStatus::Ok, L"2010-01-01"},
                    ExpiryCase{"expired.eap-config", At(2009, 12, 31), EapConfigStatus::Ok, L"2010-01-01"},
                    // The end itself is past.
                    ExpiryCase{"expired.eap-config", At(2010, 1, 1), EapConfigStatus::RootExpired, L""},
                    ExpiryCase{"expired.eap-config", CurrentCertificateTime(), EapConfigStatus::RootExpired, L""},
                    ExpiryCase{"good.eap-config", CurrentCertificateTime(), EapConfigStatus::Ok, L""}));

TEST(RootExpiry, TheRefusalNamesTheDayInTheUsersLanguage)
{
    const EapConfigResult result = ReadEapConfig(Fixture("expired.eap-config"), L"zh-CN");
    ASSERT_EQ(result.status, EapConfigStatus::RootExpired);
    EXPECT_TRUE(result.config.rootThumbprints.empty());
    EXPECT_TRUE(result.config.rootCertificates.empty());
    EXPECT_EQ(EapConfigRefusalText(result), L"该配置文件的服务器根证书已于 2010-01-01 过期，请联系网络管理员更新");
    SetTextLanguage(Language::English);
    EXPECT_EQ(EapConfigRefusalText(result),
              L"The server's root certificate in this settings file expired on 2010-01-01. Ask your network "
              L"administrator for an updated file.");
    SetTextLanguage(Language::Chinese);
}

// Beside a root still valid, an expired one is left out: it is neither
// added to the user's store nor named in the profile.
TEST(RootExpiry, AnExpiredRootBesideAValidOneIsLeftOut)
{
    const EapConfigResult result = ReadEapConfig(Fixture("one-root-expired.eap-config"), L"en");
    ASSERT_EQ(result.status, EapConfigStatus::Ok);
    EXPECT_EQ(result.config.rootThumbprints, (std::vector<std::wstring>{FixtureLine("ca.sha1")}));
    EXPECT_EQ(result.config.rootCertificates.size(), 1u);
    EXPECT_EQ(result.config.rootExpiresSoon, 0u);
}

// A certificate's subject name may hold spaces, and a wildcard is a name of
// its own: both are kept as the file writes them, even as its only names.
TEST(EapConfigReader, KeepsNamesWithSpacesAndWildcards)
{
    std::string text = Fixture("good.eap-config");
    const std::string ids = "<ServerID>radius.example.edu</ServerID><ServerID>radius2.example.edu</ServerID>";
    const size_t at = text.find(ids);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, ids.size(), "<ServerID> Example RADIUS Server </ServerID><ServerID>*.example.edu</ServerID>");
    const EapConfigResult result = ReadEapConfig(text, L"en");
    ASSERT_EQ(result.status, EapConfigStatus::Ok);
    EXPECT_EQ(result.config.serverIds, (std::vector<std::wstring>{L"Example RADIUS Server", L"*.example.edu"}));
}

TEST(CaCertificate, RejectsWhatIsNotACertificate)
{
    CaCertificate certificate;
    EXPECT_FALSE(ParseCaCertificate(L"", certificate));
    EXPECT_FALSE(ParseCaCertificate(L"bm90IGEgY2VydGlmaWNhdGU=", certificate));  // "not a certificate"
    EXPECT_FALSE(ParseCaCertificate(L"%%%%", certificate));
}

}  // namespace

#include "institution/InstitutionFile.h"
#include "tests/common/TestFiles.h"

namespace {

TEST(InstitutionFile, TheFirstEapConfigFileOfTheFolderByName)
{
    TempFolder folder;
    EXPECT_EQ(L"", FindInstitutionFile(folder.path()));
    WriteFileBytes(folder.File(L"notes.txt"), "x");
    WriteFileBytes(folder.File(L"old.eap-config-old"), "x");
    CreateDirectoryW(folder.File(L"a.eap-config").c_str(), nullptr);
    EXPECT_EQ(L"", FindInstitutionFile(folder.path()));
    WriteFileBytes(folder.File(L"zeta.eap-config"), "x");
    WriteFileBytes(folder.File(L"Beta.EAP-CONFIG"), "x");
    EXPECT_EQ(folder.File(L"Beta.EAP-CONFIG"), FindInstitutionFile(folder.path()));
    RemoveDirectoryW(folder.File(L"a.eap-config").c_str());
}

}  // namespace
