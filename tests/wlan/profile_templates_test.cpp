// The profile and credentials texts: what a real XML parser reads from them.

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "institution/ServerValidation.h"
#include "login/ChecksForLogin.h"
#include "tests/wlan/profile_xml_reader.h"
#include "wlan/InstalledProfile.h"
#include "wlan/LoginCheck.h"
#include "wlan/ProfileTemplates.h"
#include "wlan/ServerNamesText.h"
#include "wlan/XmlEscape.h"

namespace {

const std::wstring kWlanNs = L"http://www.microsoft.com/networking/WLAN/profile/v1";
const std::wstring kTricky = L"a&b<c>d\"e'f &amp; ]]>";

std::vector<ParsedElement> Parse(const std::wstring& xml)
{
    std::vector<ParsedElement> elements;
    EXPECT_TRUE(ParseXmlText(xml, elements)) << "not well-formed: " << std::string(xml.begin(), xml.end());
    return elements;
}

std::wstring Profile(int kind, const std::wstring& name, const std::wstring& password = L"",
                     const ServerValidationSettings* sv = nullptr, const std::wstring& hex = L"")
{
    ProfileValues values;
    values.name = name;
    values.password = password;
    const ServerChecks checks = sv ? ServerChecksFromSettings(*sv) : ServerChecks();
    if (sv) values.serverChecks = &checks;
    values.ssidHex = hex;
    std::wstring text;
    EXPECT_TRUE(FillProfileTemplate(kind, values, kProfileTextChars, text));
    return text;
}

typedef std::vector<std::pair<std::wstring, std::wstring>> Rows;

// Leaf elements (with text) in document order, as path/value pairs.
Rows Leaves(const std::vector<ParsedElement>& elements)
{
    Rows rows;
    for (size_t i = 0; i < elements.size(); ++i) {
        const bool leaf = i + 1 == elements.size() ||
                          elements[i + 1].path.compare(0, elements[i].path.size() + 1, elements[i].path + L"/") != 0;
        if (leaf) rows.emplace_back(elements[i].path, elements[i].text);
    }
    return rows;
}

TEST(ProfileTemplates, OpenProfileHasTheElementsInSchemaOrder)
{
    const std::wstring text = Profile(kProfileOpen, L"eduroam");
    EXPECT_EQ(0u, text.find(L"<?xml version=\"1.0\"?><WLANProfile"));
    const auto elements = Parse(text);
    const Rows expected = {
        {L"WLANProfile/name", L"eduroam"},
        {L"WLANProfile/SSIDConfig/SSID/name", L"eduroam"},
        {L"WLANProfile/SSIDConfig/nonBroadcast", L"false"},
        {L"WLANProfile/connectionType", L"ESS"},
        {L"WLANProfile/connectionMode", L"manual"},
        {L"WLANProfile/MSM/security/authEncryption/authentication", L"open"},
        {L"WLANProfile/MSM/security/authEncryption/encryption", L"none"},
        {L"WLANProfile/MSM/security/authEncryption/useOneX", L"false"},
    };
    EXPECT_EQ(expected, Leaves(elements));
    for (const auto& e : elements) EXPECT_EQ(kWlanNs, e.ns) << std::string(e.path.begin(), e.path.end());
}

TEST(ProfileTemplates, PersonalProfileCarriesThePassPhraseAndNoNonBroadcast)
{
    const auto elements = Parse(Profile(kProfilePersonal, L"home", L"secret123"));
    const Rows expected = {
        {L"WLANProfile/name", L"home"},
        {L"WLANProfile/SSIDConfig/SSID/name", L"home"},
        {L"WLANProfile/connectionType", L"ESS"},
        {L"WLANProfile/connectionMode", L"auto"},
        {L"WLANProfile/autoSwitch", L"false"},
        {L"WLANProfile/MSM/security/authEncryption/authentication", L"WPA2PSK"},
        {L"WLANProfile/MSM/security/authEncryption/encryption", L"AES"},
        {L"WLANProfile/MSM/security/authEncryption/useOneX", L"false"},
        {L"WLANProfile/MSM/security/sharedKey/keyType", L"passPhrase"},
        {L"WLANProfile/MSM/security/sharedKey/protected", L"false"},
        {L"WLANProfile/MSM/security/sharedKey/keyMaterial", L"secret123"},
    };
    EXPECT_EQ(expected, Leaves(elements));
}

TEST(ProfileTemplates, EnterpriseProfileIsPeapMsChapV2InThePublishedNamespaces)
{
    const std::wstring text = Profile(kProfileEnterprise, L"eduroam");
    EXPECT_EQ(0u, text.find(L"<?xml version=\"1.0\" ?><WLANProfile"));
    // SSID/name carries no attribute: Microsoft's schema declares none there.
    EXPECT_NE(std::wstring::npos, text.find(L"<SSID><name>eduroam</name></SSID>"));
    EXPECT_EQ(std::wstring::npos, text.find(L"xml:space"));
    EXPECT_EQ(std::wstring::npos, text.find(L"https:"));
    const auto elements = Parse(text);

    const std::wstring mp = L"http://www.microsoft.com/provisioning/";
    const std::wstring eap = L"WLANProfile/MSM/security/OneX/EAPConfig/EapHostConfig";
    const std::wstring peap = eap + L"/Config/Eap/EapType";
    struct Row {
        std::wstring path, ns, text;
    };
    const std::vector<Row> expected = {
        {L"WLANProfile/name", kWlanNs, L"eduroam"},
        {L"WLANProfile/SSIDConfig/SSID/name", kWlanNs, L"eduroam"},
        // A network seen in range is not asked for by name elsewhere.
        {L"WLANProfile/SSIDConfig/nonBroadcast", kWlanNs, L"false"},
        {L"WLANProfile/connectionType", kWlanNs, L"ESS"},
        {L"WLANProfile/connectionMode", kWlanNs, L"auto"},
        {L"WLANProfile/autoSwitch", kWlanNs, L"false"},
        {L"WLANProfile/MSM/security/authEncryption/authentication", kWlanNs, L"WPA2"},
        {L"WLANProfile/MSM/security/authEncryption/encryption", kWlanNs, L"AES"},
        {L"WLANProfile/MSM/security/authEncryption/useOneX", kWlanNs, L"true"},
        {L"WLANProfile/MSM/security/OneX/cacheUserData", L"http://www.microsoft.com/networking/OneX/v1", L"true"},
        {L"WLANProfile/MSM/security/OneX/authMode", L"http://www.microsoft.com/networking/OneX/v1", L"machineOrUser"},
        {eap + L"/EapMethod/Type", mp + L"EapCommon", L"25"},
        {eap + L"/EapMethod/VendorId", mp + L"EapCommon", L"0"},
        {eap + L"/EapMethod/VendorType", mp + L"EapCommon", L"0"},
        {eap + L"/EapMethod/AuthorId", mp + L"EapCommon", L"0"},
        {eap + L"/Config/Eap/Type", mp + L"BaseEapConnectionPropertiesV1", L"25"},
        {peap + L"/ServerValidation/DisableUserPromptForServerValidation", mp + L"MsPeapConnectionPropertiesV1",
         L"false"},
        {peap + L"/ServerValidation/ServerNames", mp + L"MsPeapConnectionPropertiesV1", L""},
        {peap + L"/FastReconnect", mp + L"MsPeapConnectionPropertiesV1", L"false"},
        {peap + L"/InnerEapOptional", mp + L"MsPeapConnectionPropertiesV1", L"false"},
        {peap + L"/Eap/Type", mp + L"BaseEapConnectionPropertiesV1", L"26"},
        {peap + L"/Eap/EapType/UseWinLogonCredentials", mp + L"MsChapV2ConnectionPropertiesV1", L"false"},
        {peap + L"/EnableQuarantineChecks", mp + L"MsPeapConnectionPropertiesV1", L"false"},
        {peap + L"/RequireCryptoBinding", mp + L"MsPeapConnectionPropertiesV1", L"false"},
        {peap + L"/PeapExtensions/PerformServerValidation", mp + L"MsPeapConnectionPropertiesV2", L"true"},
        {peap + L"/PeapExtensions/AcceptServerName", mp + L"MsPeapConnectionPropertiesV2", L"false"},
        // Without settings Windows asks about a server it cannot verify, also
        // one whose root is not on the PC.
        {peap + L"/PeapExtensions/PeapExtensionsV2/AllowPromptingWhenServerCANotFound",
         mp + L"MsPeapConnectionPropertiesV3", L"true"},
    };
    std::vector<Row> leaves;
    for (const auto& leaf : Leaves(elements)) {
        const ParsedElement* e = FindElement(elements, leaf.first);
        leaves.push_back({leaf.first, e->ns, leaf.second});
    }
    ASSERT_EQ(expected.size(), leaves.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].path, leaves[i].path) << i;
        EXPECT_EQ(expected[i].ns, leaves[i].ns) << i;
        EXPECT_EQ(expected[i].text, leaves[i].text) << i;
    }
    EXPECT_EQ(mp + L"EapHostConfig", FindElement(elements, eap + L"/Config")->ns);
    EXPECT_EQ(mp + L"BaseEapConnectionPropertiesV1", FindElement(elements, peap + L"/Eap")->ns);
    EXPECT_EQ(mp + L"MsPeapConnectionPropertiesV2", FindElement(elements, peap + L"/PeapExtensions/PeapExtensionsV2")->ns);
}

TEST(ProfileTemplates, SpecialCharactersRoundTripThroughEveryTemplate)
{
    for (int kind : {kProfileOpen, kProfilePersonal, kProfileEnterprise}) {
        SCOPED_TRACE(kind);
        const auto elements = Parse(Profile(kind, kTricky, kTricky));
        EXPECT_EQ(kTricky, FindElement(elements, L"WLANProfile/name")->text);
        EXPECT_EQ(kTricky, FindElement(elements, L"WLANProfile/SSIDConfig/SSID/name")->text);
        if (kind == kProfilePersonal) {
            EXPECT_EQ(kTricky, FindElement(elements, L"WLANProfile/MSM/security/sharedKey/keyMaterial")->text);
        }
    }
}

TEST(ProfileTemplates, ValuesAreNotTrimmedOrConverted)
{
    const std::wstring name = L"  校园 网 ";
    const auto elements = Parse(Profile(kProfileEnterprise, name));
    EXPECT_EQ(name, FindElement(elements, L"WLANProfile/SSIDConfig/SSID/name")->text);
}

TEST(ProfileTemplates, HexGoesBeforeTheNameInsideSsid)
{
    for (int kind : {kProfileOpen, kProfilePersonal, kProfileEnterprise}) {
        const auto elements = Parse(Profile(kind, L"\x00D0\x00A3", L"password", nullptr, L"D0A3"));
        std::vector<std::wstring> ssidChildren;
        for (const auto& e : elements)
            if (e.path.rfind(L"WLANProfile/SSIDConfig/SSID/", 0) == 0) ssidChildren.push_back(e.path + L"=" + e.text);
        const std::vector<std::wstring> expected = {L"WLANProfile/SSIDConfig/SSID/hex=D0A3",
                                                    L"WLANProfile/SSIDConfig/SSID/name=\x00D0\x00A3"};
        EXPECT_EQ(expected, ssidChildren) << kind;
    }
}

TEST(ProfileTemplates, ServerValidationSettingsLandEscapedAfterServerNames)
{
    ServerValidationSettings sv;
    sv.serverNames = L"radius.example.org;<evil>&\"'";
    sv.trustedRootCAs = {L"0123456789ABCDEF0123456789ABCDEF01234567", L"89ABCDEF0123456789ABCDEF0123456789ABCDEF"};
    const auto elements = Parse(Profile(kProfileEnterprise, L"eduroam", L"", &sv));
    std::vector<std::wstring> children;
    const std::wstring prefix =
        L"WLANProfile/MSM/security/OneX/EAPConfig/EapHostConfig/Config/Eap/EapType/ServerValidation/";
    for (const auto& e : elements)
        if (e.path.rfind(prefix, 0) == 0) children.push_back(e.path.substr(prefix.size()) + L"=" + e.text);
    // Set checks take effect: the names are matched and a server whose
    // certificate fails is refused rather than offered to the user.
    const std::vector<std::wstring> expected = {
        L"DisableUserPromptForServerValidation=true",
        L"ServerNames=" + sv.serverNames,
        L"TrustedRootCA=" + sv.trustedRootCAs[0],
        L"TrustedRootCA=" + sv.trustedRootCAs[1],
    };
    EXPECT_EQ(expected, children);
    EXPECT_EQ(L"true", FindElement(elements, L"WLANProfile/MSM/security/OneX/EAPConfig/EapHostConfig/Config/Eap/"
                                             L"EapType/PeapExtensions/AcceptServerName")
                           ->text);
}

TEST(ProfileTemplates, EachServerSettingSwitchesOnlyItsOwnFlag)
{
    const std::wstring peap = L"WLANProfile/MSM/security/OneX/EAPConfig/EapHostConfig/Config/Eap/EapType/";
    const struct {
        const wchar_t* names;
        bool root;
        const wchar_t* prompt;
        const wchar_t* accept;
        // AllowPromptingWhenServerCANotFound: Windows may ask wherever no
        // root is named, also about a root that is not on the PC.
        const wchar_t* askWithoutRoot;
    } cases[] = {
        {L"", false, L"false", L"false", L"true"},
        {L"radius.example.org", false, L"false", L"true", L"true"},
        {L"", true, L"true", L"false", nullptr},
        {L"radius.example.org", true, L"true", L"true", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.names, c.names + wcslen(c.names)) + (c.root ? " + root" : ""));
        ServerValidationSettings sv;
        sv.serverNames = c.names;
        if (c.root) sv.trustedRootCAs = {L"0123456789ABCDEF0123456789ABCDEF01234567"};
        const auto elements = Parse(Profile(kProfileEnterprise, L"eduroam", L"", &sv));
        EXPECT_EQ(c.prompt,
                  FindElement(elements, peap + L"ServerValidation/DisableUserPromptForServerValidation")->text);
        EXPECT_EQ(c.accept, FindElement(elements, peap + L"PeapExtensions/AcceptServerName")->text);
        const ParsedElement* ask =
            FindElement(elements, peap + L"PeapExtensions/PeapExtensionsV2/AllowPromptingWhenServerCANotFound");
        EXPECT_EQ(std::wstring(c.askWithoutRoot ? c.askWithoutRoot : L"-"), ask ? ask->text : L"-");
        EXPECT_EQ(c.askWithoutRoot != nullptr, FindElement(elements, peap + L"PeapExtensions/PeapExtensionsV2") != nullptr);
    }
    // With neither setting the profile is the one written without settings.
    ServerValidationSettings none;
    EXPECT_EQ(Profile(kProfileEnterprise, L"eduroam"), Profile(kProfileEnterprise, L"eduroam", L"", &none));
}

TEST(ProfileTemplates, KeptChecksOfAStoredProfileWinOverEmptySettings)
{
    ServerChecks kept;
    kept.serverNames = L"nps.example.edu";
    kept.trustedRootCAs = {L"89ABCDEF0123456789ABCDEF0123456789ABCDEF"};
    kept.acceptServerName = false;
    kept.disableUserPrompt = true;
    ProfileValues values;
    values.name = L"eduroam";
    values.serverChecks = &kept;
    std::wstring text;
    ASSERT_TRUE(FillProfileTemplate(kProfileEnterprise, values, kProfileTextChars, text));
    const auto elements = Parse(text);
    const std::wstring peap = L"WLANProfile/MSM/security/OneX/EAPConfig/EapHostConfig/Config/Eap/EapType/";
    EXPECT_EQ(L"nps.example.edu", FindElement(elements, peap + L"ServerValidation/ServerNames")->text);
    EXPECT_EQ(kept.trustedRootCAs[0], FindElement(elements, peap + L"ServerValidation/TrustedRootCA")->text);
    EXPECT_EQ(L"true", FindElement(elements, peap + L"ServerValidation/DisableUserPromptForServerValidation")->text);
    EXPECT_EQ(L"false", FindElement(elements, peap + L"PeapExtensions/AcceptServerName")->text);
}

TEST(ProfileTemplates, AuthEncryptionPairAndKeyTypeAreTheCallers)
{
    ProfileValues values;
    values.name = L"net";
    values.password = std::wstring(64, L'a');
    values.authentication = L"WPA3SAE";
    values.encryption = L"AES";
    values.keyType = kKeyTypeNetworkKey;
    std::wstring text;
    ASSERT_TRUE(FillProfileTemplate(kProfilePersonal, values, kProfileTextChars, text));
    auto elements = Parse(text);
    EXPECT_EQ(L"WPA3SAE", FindElement(elements, L"WLANProfile/MSM/security/authEncryption/authentication")->text);
    EXPECT_EQ(L"networkKey", FindElement(elements, L"WLANProfile/MSM/security/sharedKey/keyType")->text);
    values.authentication = L"OWE";
    ASSERT_TRUE(FillProfileTemplate(kProfileOpen, values, kProfileTextChars, text));
    elements = Parse(text);
    EXPECT_EQ(L"OWE", FindElement(elements, L"WLANProfile/MSM/security/authEncryption/authentication")->text);
    EXPECT_EQ(L"AES", FindElement(elements, L"WLANProfile/MSM/security/authEncryption/encryption")->text);
}

TEST(ProfileTemplates, PasswordsOfPersonalNetworks)
{
    // WPA2-Personal, then WPA3-Personal, whose keyType "must be set to
    // passPhrase" ("sharedKey (security) element").
    const struct {
        std::wstring password;
        const wchar_t* keyType;
        const wchar_t* sae;
    } cases[] = {
        {L"1234567", nullptr, nullptr},
        {L"12345678", kKeyTypePassPhrase, kKeyTypePassPhrase},
        {std::wstring(63, L'~'), kKeyTypePassPhrase, kKeyTypePassPhrase},
        {std::wstring(64, L'k'), nullptr, nullptr},
        {std::wstring(64, L'F'), kKeyTypeNetworkKey, nullptr},
        {std::wstring(63, L'0') + L"g", nullptr, nullptr},
        {std::wstring(65, L'0'), nullptr, nullptr},
        {L"abcdefg\x7F", nullptr, nullptr},
        {L"abcdefg\x00E9", nullptr, nullptr},
        {L"        ", kKeyTypePassPhrase, kKeyTypePassPhrase},
    };
    for (const auto& c : cases) {
        const wchar_t* got = KeyTypeForPassword(c.password);
        EXPECT_EQ(std::wstring(c.keyType ? c.keyType : L"-"), std::wstring(got ? got : L"-"))
            << std::string(c.password.begin(), c.password.end());
        const wchar_t* sae = KeyTypeForPassword(c.password, true);
        EXPECT_EQ(std::wstring(c.sae ? c.sae : L"-"), std::wstring(sae ? sae : L"-"))
            << "WPA3SAE " << std::string(c.password.begin(), c.password.end());
    }
}

TEST(ProfileTemplates, RoutingIdentityCarriesOnlyTheRealm)
{
    EXPECT_EQ(L"anonymous@example.edu", RoutingIdentityFor(L"user@example.edu", L"eduroam"));
    EXPECT_EQ(L"anonymous@b.example", RoutingIdentityFor(L"a@x@b.example", L"eduroam"));
    EXPECT_EQ(L"eduroam", RoutingIdentityFor(L"user@", L"eduroam"));
    EXPECT_EQ(L"eduroam", RoutingIdentityFor(L"user", L"eduroam"));
    EXPECT_EQ(L"anonymous@example.edu", RoutingIdentityFor(L"@example.edu", L"eduroam"));
}

TEST(ProfileTemplates, ProfileNameIsTheUtf8NameWhenTheBytesAreUtf8)
{
    const unsigned char utf8[] = {0xE6, 0xA0, 0xA1, 0xE5, 0x9B, 0xAD};  // 校园 in UTF-8
    EXPECT_EQ(L"\x6821\x56ED", ProfileNameForNetwork(L"garbled", utf8, 6));
    const unsigned char gbk[] = {0xCD, 0xF8, 0xC2, 0xE7};  // 网络 in GBK: not UTF-8
    EXPECT_EQ(L"ansi", ProfileNameForNetwork(L"ansi", gbk, 4));
    const unsigned char ctl[] = {'a', 0x01};
    EXPECT_EQ(L"a\x2401", ProfileNameForNetwork(L"x", ctl, 2));
    EXPECT_EQ(L"plain", ProfileNameForNetwork(L"plain", nullptr, 0));
}

TEST(ProfileTemplates, CredentialsCarryRoutingIdentityAccountAndPassword)
{
    std::wstring text;
    ASSERT_TRUE(
        FillCredentialsTemplate(L"eduroam" + kTricky, L"user" + kTricky, L"pw" + kTricky, kCredentialsTextChars, text));
    EXPECT_EQ(0u, text.find(L"<?xml version=\"1.0\"?><EapHostUserCredentials"));
    const auto elements = Parse(text);
    const std::wstring mp = L"http://www.microsoft.com/provisioning/";
    struct Row {
        std::wstring path, ns, text;
    };
    const std::wstring inner = L"EapHostUserCredentials/Credentials/Eap/EapType/Eap";
    const std::vector<Row> expected = {
        {L"EapHostUserCredentials/EapMethod/Type", mp + L"EapCommon", L"25"},
        {L"EapHostUserCredentials/EapMethod/AuthorId", mp + L"EapCommon", L"0"},
        {L"EapHostUserCredentials/Credentials/Eap/Type", mp + L"BaseEapUserPropertiesV1", L"25"},
        {L"EapHostUserCredentials/Credentials/Eap/EapType/RoutingIdentity", mp + L"MsPeapUserPropertiesV1",
         L"eduroam" + kTricky},
        {inner + L"/Type", mp + L"BaseEapUserPropertiesV1", L"26"},
        {inner + L"/EapType/Username", mp + L"MsChapV2UserPropertiesV1", L"user" + kTricky},
        {inner + L"/EapType/Password", mp + L"MsChapV2UserPropertiesV1", L"pw" + kTricky},
        // Empty, so a domain-joined PC does not put its domain in front.
        {inner + L"/EapType/LogonDomain", mp + L"MsChapV2UserPropertiesV1", L""},
    };
    const Rows leaves = Leaves(elements);
    ASSERT_EQ(expected.size(), leaves.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].path, leaves[i].first) << i;
        // Wine's xmllite keeps the root's binding of a prefix that an inner
        // element declares again, so the redeclared baseEap prefix is checked
        // on the text below instead.
        if (expected[i].ns != mp + L"BaseEapUserPropertiesV1") {
            EXPECT_EQ(expected[i].ns, FindElement(elements, leaves[i].first)->ns) << i;
        }
        EXPECT_EQ(expected[i].text, leaves[i].second) << i;
    }
    EXPECT_EQ(mp + L"EapHostUserCredentials", elements[0].ns);
    const size_t credentials = text.find(L"<Credentials ");
    const size_t credentialsEnd = text.find(L'>', credentials);
    EXPECT_NE(std::wstring::npos,
              text.substr(credentials, credentialsEnd - credentials)
                  .find(L" xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapUserPropertiesV1\""));
    EXPECT_LT(text.find(L"xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapMethodUserCredentials\""),
              credentials);
}

TEST(ProfileTemplates, TextThatDoesNotFitIsRefusedWholeNotCut)
{
    ProfileValues values;
    values.name = L"n";
    std::wstring exact;
    ASSERT_TRUE(FillProfileTemplate(kProfileOpen, values, kProfileTextChars, exact));
    std::wstring out = L"old";
    // Text plus terminator exactly fills the room: accepted.
    EXPECT_TRUE(FillProfileTemplate(kProfileOpen, values, exact.size() + 1, out));
    EXPECT_EQ(exact, out);
    // One character short: refused and nothing partial left behind.
    EXPECT_FALSE(FillProfileTemplate(kProfileOpen, values, exact.size(), out));
    EXPECT_TRUE(out.empty());

    // Escaping counts: 4000 ampersands become 20000 characters.
    values.name.assign(4000, L'&');
    EXPECT_FALSE(FillProfileTemplate(kProfileEnterprise, values, kProfileTextChars, out));
    values.password = std::wstring(kProfileTextChars, L'x');
    values.name = L"n";
    EXPECT_FALSE(FillProfileTemplate(kProfilePersonal, values, kProfileTextChars, out));

    EXPECT_FALSE(FillCredentialsTemplate(L"n", L"a", std::wstring(2500, L'<'), kCredentialsTextChars, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(FillCredentialsTemplate(L"n", L"a", std::wstring(1000, L'<'), kCredentialsTextChars, out));
}

TEST(XmlEscape, EscapesTheFivePredefinedEntitiesOnly)
{
    EXPECT_EQ(L"&amp;&lt;&gt;&quot;&apos;", XmlEscape(L"&<>\"'"));
    EXPECT_EQ(L"plain 校园网 %s", XmlEscape(L"plain 校园网 %s"));
    EXPECT_EQ(L"", XmlEscape(L""));
}

TEST(SsidHex, OnlyNamesThatAreNotTheirOwnAsciiBytesNeedHex)
{
    const unsigned char edu[] = {'e', 'd', 'u', 'r', 'o', 'a', 'm'};
    EXPECT_EQ(L"", SsidHexForProfile(L"eduroam", edu, 7));
    EXPECT_EQ(L"", SsidHexForProfile(L"", nullptr, 0));
    // A name decoded differently from its bytes (here a case change).
    EXPECT_EQ(L"656475726F616D", SsidHexForProfile(L"Eduroam", edu, 7));
    // GBK "校园" as bytes, whatever the decoded text looks like.
    const unsigned char gbk[] = {0xD0, 0xA3, 0xD4, 0xB0};
    EXPECT_EQ(L"D0A3D4B0", SsidHexForProfile(L"校园", gbk, 4));
    // Control characters are not printable ASCII.
    const unsigned char tab[] = {'a', '\t'};
    EXPECT_EQ(L"6109", SsidHexForProfile(L"a\t", tab, 2));
}

TEST(ServerValidation, ThumbprintsMustBeFortyHexDigits)
{
    EXPECT_EQ(L"0123456789ABCDEF0123456789ABCDEF01234567",
              NormalizeThumbprint(L"01 23 45 67 89 ab cd ef 01:23:45:67:89:AB:CD:EF:01:23:45:67"));
    EXPECT_EQ(L"", NormalizeThumbprint(L"0123456789ABCDEF0123456789ABCDEF0123456"));    // 39
    EXPECT_EQ(L"", NormalizeThumbprint(L"0123456789ABCDEF0123456789ABCDEF012345678"));  // 41
    EXPECT_EQ(L"", NormalizeThumbprint(L"0123456789ABCDEF0123456789ABCDEF0123456<"));   // markup
    EXPECT_EQ(L"", NormalizeThumbprint(L""));
}

class ServerValidationRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = L"Software\\OrvaneTest\\sv" + std::to_wstring(GetCurrentProcessId());
        m_policy = m_base + L"\\Policy";
        m_user = m_base + L"\\User";
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_base.c_str()); }

    void Set(const std::wstring& key, const wchar_t* name, DWORD type, const std::wstring& data)
    {
        HKEY h = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr));
        RegSetValueExW(h, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(h);
    }
    ServerValidationSettings Load()
    {
        return LoadServerValidationSettings(HKEY_CURRENT_USER, m_policy.c_str(), HKEY_CURRENT_USER, m_user.c_str());
    }

    std::wstring m_base, m_policy, m_user;
};

TEST_F(ServerValidationRegistry, NothingSetMeansBothEmpty)
{
    const ServerValidationSettings sv = Load();
    EXPECT_TRUE(sv.serverNames.empty());
    EXPECT_TRUE(sv.trustedRootCAs.empty());
}

TEST_F(ServerValidationRegistry, UserValuesAreReadAndBadThumbprintsSkipped)
{
    Set(m_user, L"ServerNames", REG_SZ, L"radius.example.org;nps.example.org");
    // REG_MULTI_SZ: entries separated by NULs, list ended by an empty entry.
    Set(m_user, L"TrustedRootCA", REG_MULTI_SZ,
        std::wstring(L"01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef:01:23:45:67") + L'\0' + L"not-a-thumbprint" +
            L'\0' + L"89ABCDEF0123456789ABCDEF0123456789ABCDEF" + L'\0');
    const ServerValidationSettings sv = Load();
    EXPECT_EQ(L"radius.example.org;nps.example.org", sv.serverNames);
    const std::vector<std::wstring> expected = {L"0123456789ABCDEF0123456789ABCDEF01234567",
                                                L"89ABCDEF0123456789ABCDEF0123456789ABCDEF"};
    EXPECT_EQ(expected, sv.trustedRootCAs);
}

TEST_F(ServerValidationRegistry, PolicyWinsValueByValue)
{
    Set(m_user, L"ServerNames", REG_SZ, L"user.example.org");
    Set(m_user, L"TrustedRootCA", REG_SZ, L"0123456789ABCDEF0123456789ABCDEF01234567");
    Set(m_policy, L"ServerNames", REG_SZ, L"policy.example.org");
    const ServerValidationSettings sv = Load();
    EXPECT_EQ(L"policy.example.org", sv.serverNames);
    ASSERT_EQ(1u, sv.trustedRootCAs.size());
    EXPECT_EQ(L"0123456789ABCDEF0123456789ABCDEF01234567", sv.trustedRootCAs[0]);
}

}  // namespace

TEST(ProfileTemplates, OnlyANetworkNotSeenInRangeIsAskedForByName)
{
    for (bool hidden : {false, true}) {
        ProfileValues values;
        values.name = L"eduroam";
        values.nonBroadcast = hidden;
        std::wstring text;
        ASSERT_TRUE(FillProfileTemplate(kProfileEnterprise, values, kProfileTextChars, text));
        const std::wstring expected = hidden ? L"<nonBroadcast>true</nonBroadcast>" : L"<nonBroadcast>false</nonBroadcast>";
        EXPECT_NE(std::wstring::npos, text.find(expected)) << hidden;
    }
}

namespace {

// A stored profile's security part around an EapHostConfig's inside.
std::wstring StoredEnterprise(const std::wstring& eapHost, const wchar_t* useOneX = L"true")
{
    return L"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
           L"<name>eduroam</name><MSM><security><authEncryption><authentication>WPA2</authentication>"
           L"<encryption>AES</encryption><useOneX>" +
           std::wstring(useOneX) +
           L"</useOneX></authEncryption><OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><EAPConfig>"
           L"<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\" "
           L"xmlns:eapCommon=\"http://www.microsoft.com/provisioning/EapCommon\" "
           L"xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\">" +
           eapHost + L"</EapHostConfig></EAPConfig></OneX></security></MSM></WLANProfile>";
}

std::wstring Method(int type)
{
    return L"<EapMethod><eapCommon:Type>" + std::to_wstring(type) +
           L"</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId></EapMethod>";
}

std::wstring Peap(int inner)
{
    return Method(25) + L"<Config><baseEap:Eap><baseEap:Type>25</baseEap:Type><msPeap:EapType "
                        L"xmlns:msPeap=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\">"
                        L"<msPeap:ServerValidation><msPeap:ServerNames /></msPeap:ServerValidation>"
                        L"<baseEap:Eap><baseEap:Type>" +
           std::to_wstring(inner) + L"</baseEap:Type></baseEap:Eap></msPeap:EapType></baseEap:Eap></Config>";
}

}  // namespace

TEST(InstalledProfile, TheStoredMethodDecidesWhetherTheToolMayRewriteIt)
{
    const struct {
        const char* what;
        std::wstring xml;
        bool enterprise;
        DWORD type, inner;
        bool peapMsChapV2;
        const wchar_t* name;
    } cases[] = {
        {"PEAP / MS-CHAP v2", StoredEnterprise(Peap(26)), true, 25, 26, true, L"PEAP (MS-CHAP v2)"},
        {"PEAP / EAP-TLS", StoredEnterprise(Peap(13)), true, 25, 13, false, L"PEAP (EAP-TLS)"},
        {"EAP-TTLS", StoredEnterprise(Method(21) + L"<Config><EapTtls xmlns=\"urn:x\"><Type>99</Type></EapTtls></Config>"),
         true, 21, 0, false, L"EAP-TTLS"},
        {"EAP-TLS", StoredEnterprise(Method(13) + L"<Config><baseEap:Eap><baseEap:Type>13</baseEap:Type></baseEap:Eap></Config>"),
         true, 13, 0, false, L"EAP-TLS"},
        {"EAP-SIM", StoredEnterprise(Method(18)), true, 18, 0, false, L"EAP-SIM"},
        {"a method without a name", StoredEnterprise(Method(99)), true, 99, 0, false, L"EAP 类型 99"},
        // Not 802.1X: whatever it holds, not an enterprise profile.
        {"useOneX false", StoredEnterprise(Method(21), L"false"), false, 0, 0, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StoredProfileFacts facts = ReadStoredProfileFacts(c.xml);
        EXPECT_EQ(c.enterprise, facts.enterprise);
        EXPECT_EQ(c.type, facts.method.type);
        EXPECT_EQ(c.inner, facts.method.innerType);
        EXPECT_EQ(c.peapMsChapV2, IsPeapMsChapV2(facts));
        if (c.name) {
            EXPECT_EQ(std::wstring(c.name), EapMethodName(facts.method));
        }
    }
}

TEST(InstalledProfile, KeptRootsAreWrittenAsHexBinaryWithoutSeparators)
{
    // Windows' own exports space the bytes; xs:hexBinary has no separators.
    const std::wstring xml = StoredEnterprise(
        Method(25) + L"<ServerNames>radius.example.edu</ServerNames>"
                     L"<TrustedRootCA>3a 1b 2c 3d 4e 5f 60 71 82 93 a4 b5 c6 d7 e8 f9 0a 1b 2c 3d </TrustedRootCA>"
                     L"<TrustedRootCA>not a thumbprint</TrustedRootCA>");
    ServerChecks checks;
    ASSERT_TRUE(StoredServerChecks(xml, checks));
    ASSERT_EQ(1u, checks.trustedRootCAs.size());
    EXPECT_EQ(L"3A1B2C3D4E5F60718293A4B5C6D7E8F90A1B2C3D", checks.trustedRootCAs[0]);
}

// The tool's own default profile after Windows 11 added the thumbprint of the
// server the user trusted: read back whole, it is written again as it was.
TEST(InstalledProfile, WhatWindowsLearnedIsReadBackAndWrittenAgain)
{
    std::wstring ours = Profile(kProfileEnterprise, L"eduroam");
    const std::wstring learned = L"<TrustedRootCA>8e 44 81 52 13 03 af 09 72 81 9f af 1a 7d de 49 60 4b 9e 8b</TrustedRootCA>";
    const size_t end = ours.find(L"</ServerValidation>");
    ASSERT_NE(std::wstring::npos, end);
    ours.insert(end, learned);
    ServerChecks checks;
    ASSERT_TRUE(StoredServerChecks(ours, checks));
    EXPECT_EQ(std::vector<std::wstring>{L"8E4481521303AF0972819FAF1A7DDE49604B9E8B"}, checks.trustedRootCAs);
    EXPECT_TRUE(checks.allowPromptWithoutRoot);
    EXPECT_FALSE(checks.disableUserPrompt);
    ProfileValues values;
    values.name = L"eduroam";
    values.serverChecks = &checks;
    std::wstring again;
    ASSERT_TRUE(FillProfileTemplate(kProfileEnterprise, values, kProfileTextChars, again));
    const auto elements = Parse(again);
    const std::wstring peap = L"WLANProfile/MSM/security/OneX/EAPConfig/EapHostConfig/Config/Eap/EapType/";
    EXPECT_EQ(L"8E4481521303AF0972819FAF1A7DDE49604B9E8B",
              FindElement(elements, peap + L"ServerValidation/TrustedRootCA")->text);
    EXPECT_EQ(L"true",
              FindElement(elements, peap + L"PeapExtensions/PeapExtensionsV2/AllowPromptingWhenServerCANotFound")->text);
    // An installer's profile without the element keeps Windows' second case.
    const std::wstring installer = StoredEnterprise(Method(25) + L"<ServerNames>radius.example.edu</ServerNames>");
    ASSERT_TRUE(StoredServerChecks(installer, checks));
    EXPECT_FALSE(checks.allowPromptWithoutRoot);
}

namespace {

// Microsoft's PEAP / MS-CHAP v2 sample as WlanGetProfile gives it back: each
// part in its own default namespace, no prefixes.
std::wstring SamplePeap(const std::wstring& declaration, const std::wstring& beforeMethod = L"")
{
    return declaration +
           L"<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"><name>eduroam</name>"
           L"<MSM><security><authEncryption><authentication>WPA2</authentication><encryption>AES</encryption>"
           L"<useOneX>true</useOneX></authEncryption><OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\">"
           L"<EAPConfig><EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\">" +
           beforeMethod +
           L"<EapMethod><Type xmlns=\"http://www.microsoft.com/provisioning/EapCommon\"> 25 </Type>"
           L"<AuthorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</AuthorId></EapMethod>"
           L"<Config><Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\">"
           L"<Type>25</Type><EapType xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\">"
           L"<ServerValidation><DisableUserPromptForServerValidation>true</DisableUserPromptForServerValidation>"
           L"<ServerNames>radius.example.edu;nps.example.edu</ServerNames>"
           L"<TrustedRootCA>0123456789abcdef0123456789abcdef01234567</TrustedRootCA></ServerValidation>"
           L"<FastReconnect>true</FastReconnect>"
           L"<Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\"><Type>26</Type>"
           L"<EapType xmlns=\"http://www.microsoft.com/provisioning/MsChapV2ConnectionPropertiesV1\">"
           L"<UseWinLogonCredentials>false</UseWinLogonCredentials></EapType></Eap>"
           L"<PeapExtensions><AcceptServerName xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">"
           L"true</AcceptServerName></PeapExtensions></EapType></Eap></Config></EapHostConfig></EAPConfig></OneX>"
           L"</security></MSM></WLANProfile>";
}

// EAP-TTLS as Microsoft's sample writes it: the root as TrustedRootCAHash,
// which is not the element the tool keeps.
std::wstring SampleTtls()
{
    return StoredEnterprise(L"<EapMethod><Type xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">21</Type>"
                            L"</EapMethod><Config><EapTtls xmlns=\"urn:ttls\"><ServerValidation>"
                            L"<ServerNames>radius.example.edu</ServerNames>"
                            L"<TrustedRootCAHash>01 23 45 67 89 ab cd ef 01 23 45 67 89 ab cd ef 01 23 45 67"
                            L"</TrustedRootCAHash><DisablePrompt>true</DisablePrompt></ServerValidation></EapTtls>"
                            L"</Config>");
}

}  // namespace

// What the profile step learns from a stored profile, read as XML: the
// namespaces and prefixes installers use, declarations naming an encoding the
// text no longer has, and markup a tag scanner would take for elements.
TEST(InstalledProfile, FactsAndServerChecksAsTheXmlReaderSeesThem)
{
    const std::wstring root = L"0123456789ABCDEF0123456789ABCDEF01234567";
    const struct {
        const char* what;
        std::wstring xml;
        bool enterprise, methodNamed;
        DWORD type, inner;
        bool checksFound;
        std::wstring serverNames;
        std::vector<std::wstring> roots;
        bool accept, noPrompt;
    } cases[] = {
        {"PEAP sample, no declaration", SamplePeap(L""), true, true, 25, 26, true,
         L"radius.example.edu;nps.example.edu", {root}, true, true},
        {"PEAP sample, utf-8 declaration", SamplePeap(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"), true, true,
         25, 26, true, L"radius.example.edu;nps.example.edu", {root}, true, true},
        {"PEAP sample, UTF-16 declaration", SamplePeap(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"), true, true,
         25, 26, true, L"radius.example.edu;nps.example.edu", {root}, true, true},
        {"a method in a comment first", SamplePeap(L"", L"<!-- <EapMethod><Type>13</Type></EapMethod> -->"), true,
         true, 25, 26, true, L"radius.example.edu;nps.example.edu", {root}, true, true},
        {"PEAP / EAP-TLS, prefixed", StoredEnterprise(Peap(13)), true, true, 25, 13, false, L"", {}, false, false},
        {"EAP-TTLS sample", SampleTtls(), true, true, 21, 0, true, L"radius.example.edu", {}, false, false},
        {"EAP-TLS, spaced root",
         StoredEnterprise(Method(13) +
                          L"<Config><eapTls:ServerNames xmlns:eapTls=\"urn:tls\">a&amp;b.example.edu</eapTls:ServerNames>"
                          L"<eapTls:TrustedRootCA xmlns:eapTls=\"urn:tls\">01 23 45 67 89 ab cd ef 01 23 45 67 89 ab "
                          L"cd ef 01 23 45 67 </eapTls:TrustedRootCA></Config>"),
         true, true, 13, 0, true, L"a&b.example.edu", {root}, false, false},
        {"enterprise, no method", StoredEnterprise(L""), true, false, 0, 0, false, L"", {}, false, false},
        {"useOneX as 1", StoredEnterprise(Method(18), L"1"), true, true, 18, 0, false, L"", {}, false, false},
        {"not well-formed", StoredEnterprise(Method(21)).substr(0, 300), false, false, 0, 0, false, L"", {}, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StoredProfileFacts facts = ReadStoredProfileFacts(c.xml);
        EXPECT_EQ(c.enterprise, facts.enterprise);
        EXPECT_EQ(c.methodNamed, facts.methodNamed);
        EXPECT_EQ(c.type, facts.method.type);
        EXPECT_EQ(c.inner, facts.method.innerType);
        ServerChecks checks;
        checks.serverNames = L"left over";
        EXPECT_EQ(c.checksFound, StoredServerChecks(c.xml, checks));
        if (!c.checksFound) {
            EXPECT_TRUE(checks.serverNames.empty() && checks.trustedRootCAs.empty());
            continue;
        }
        EXPECT_EQ(c.serverNames, checks.serverNames);
        EXPECT_EQ(c.roots, checks.trustedRootCAs);
        EXPECT_EQ(c.accept, checks.acceptServerName);
        EXPECT_EQ(c.noPrompt, checks.disableUserPrompt);
    }
}

namespace {

EapConfig Institution()
{
    EapConfig institution;
    institution.ssids = {L"eduroam"};
    institution.serverIds = {L"radius.example.edu", L"radius2.example.edu"};
    institution.rootThumbprints = {L"8E4481521303AF0972819FAF1A7DDE49604B9E8B"};
    institution.outerIdentity = L"anon<&>@example.edu";
    return institution;
}

}  // namespace

// Administrator's policy values, then the file; the file turns both flags on
// whatever the policy holds.
TEST(InstitutionChecks, PolicyValuesWinOverTheFileOneByOne)
{
    struct Case {
        std::wstring policyNames;
        std::vector<std::wstring> policyRoots;
        std::wstring names;
        std::vector<std::wstring> roots;
    };
    const std::wstring fileRoot = L"8E4481521303AF0972819FAF1A7DDE49604B9E8B";
    const std::wstring policyRoot = L"0123456789ABCDEF0123456789ABCDEF01234567";
    const Case cases[] = {
        {L"", {}, L"radius.example.edu;radius2.example.edu", {fileRoot}},
        {L"nps.corp", {}, L"nps.corp", {fileRoot}},
        {L"", {policyRoot}, L"radius.example.edu;radius2.example.edu", {policyRoot}},
        {L"nps.corp", {policyRoot}, L"nps.corp", {policyRoot}},
    };
    for (const Case& c : cases) {
        ServerValidationSettings policy;
        policy.serverNames = c.policyNames;
        policy.trustedRootCAs = c.policyRoots;
        const ServerChecks checks = ServerChecksForInstitution(Institution(), policy);
        EXPECT_EQ(c.names, checks.serverNames);
        EXPECT_EQ(c.roots, checks.trustedRootCAs);
        EXPECT_TRUE(checks.acceptServerName);
        EXPECT_TRUE(checks.disableUserPrompt);
    }
}

TEST(InstitutionChecks, IdentityPrivacyGoesBetweenAcceptServerNameAndTheEndWithTheUserPartOnly)
{
    const EapConfig institution = Institution();
    const ServerChecks checks = ServerChecksForInstitution(institution, ServerValidationSettings());
    ProfileValues values;
    values.name = L"eduroam";
    values.serverChecks = &checks;
    values.identityPrivacy = true;
    values.anonymousUserName = AnonymousUserNameFor(institution.outerIdentity);
    std::wstring text;
    ASSERT_TRUE(FillProfileTemplate(kProfileEnterprise, values, kProfileTextChars, text));
    const auto elements = Parse(text);
    const std::wstring ext =
        L"WLANProfile/MSM/security/OneX/EAPConfig/EapHostConfig/Config/Eap/EapType/PeapExtensions/";
    std::vector<std::wstring> children;
    for (const auto& e : Leaves(elements))
        if (e.first.rfind(ext, 0) == 0) children.push_back(e.first.substr(ext.size()) + L"=" + e.second);
    const std::vector<std::wstring> expected = {
        L"PerformServerValidation=true",
        L"AcceptServerName=true",
        L"IdentityPrivacy/EnableIdentityPrivacy=true",
        L"IdentityPrivacy/AnonymousUserName=anon<&>",
    };
    EXPECT_EQ(expected, children);
    EXPECT_EQ(L"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2",
              FindElement(elements, ext + L"IdentityPrivacy/AnonymousUserName")->ns);
    // Without identity privacy the profile is as it always was.
    values.identityPrivacy = false;
    ASSERT_TRUE(FillProfileTemplate(kProfileEnterprise, values, kProfileTextChars, text));
    EXPECT_EQ(std::wstring::npos, text.find(L"IdentityPrivacy"));
}

TEST(InstitutionChecks, AccountsOfTheRealm)
{
    struct Case {
        const wchar_t* account;
        bool fits;
    };
    const Case cases[] = {
        {L"alice@example.edu", true}, {L"alice@EXAMPLE.edu", true},   {L"alice", false},
        {L"@example.edu", false},     {L"alice@mail.example.edu", false}, {L"alice@example.edu.cn", false},
        {L"a@b@example.edu", false},  {L"aliceexample.edu", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fits, AccountHasRealm(c.account, L"example.edu")) << c.account;
    EXPECT_EQ(L"anonymous", AnonymousUserNameFor(L"anonymous@example.edu"));
    EXPECT_EQ(L"", AnonymousUserNameFor(L"@example.edu"));
    EXPECT_EQ(L"anon", AnonymousUserNameFor(L"anon"));
}

// Windows takes a name with a "*" for a regular expression matched against
// the whole name; a certificate-style wildcard must become one that means it.
TEST(ServerNames, AWildcardBecomesTheExpressionWindowsReadsAndAnythingElseStays)
{
    const struct {
        const wchar_t* name;
        const wchar_t* profile;
    } cases[] = {
        {L"radius.example.edu", L"radius.example.edu"},
        {L"*.example.edu", L".*\\.example\\.edu"},
        {L"*.ex-ample_1.edu", L".*\\.ex-ample_1\\.edu"},
        // Whatever else an expression would read as its own is escaped.
        {L"*.a+b(c)[d]{e}^f$g|h?i\\j", L".*\\.a\\+b\\(c\\)\\[d\\]\\{e\\}\\^f\\$g\\|h\\?i\\\\j"},
        // A certificate's subject name: literal, spaces and all.
        {L"Example RADIUS Server", L"Example RADIUS Server"},
        {L"*.Example Campus", L".*\\.Example Campus"},
        // Not a wildcard first label: an expression as written, or nothing to match.
        {L"nps.*\\.example\\.com", L"nps.*\\.example\\.com"},
        {L"*.*.example.edu", L"*.*.example.edu"},
        {L"*", L"*"},
        {L"*.", L"*."},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(c.profile), ServerNameForProfile(c.name)) << c.name;
    EXPECT_EQ(L"radius.example.edu;.*\\.example\\.edu;;Example Server",
              ServerNamesForProfile(L"radius.example.edu;*.example.edu;;Example Server"));
    EXPECT_EQ(L"", ServerNamesForProfile(L""));
}

// The names go into the profile converted and then XML-escaped, once each.
TEST(ServerNames, SettingsReachTheProfileAsWindowsReadsThem)
{
    ServerValidationSettings sv;
    sv.serverNames = L"*.example.edu;R&D <Server>";
    const auto elements = Parse(Profile(kProfileEnterprise, L"eduroam", L"", &sv));
    EXPECT_EQ(L".*\\.example\\.edu;R&D <Server>",
              FindElement(elements, L"WLANProfile/MSM/security/OneX/EAPConfig/EapHostConfig/Config/Eap/EapType/"
                                    L"ServerValidation/ServerNames")
                  ->text);
}

// Identity privacy and the prompt's element together keep the schema's order
// of PeapExtensionsType.
TEST(ProfileTemplates, PeapExtensionsV2ComesLastInPeapExtensions)
{
    const ServerChecks checks;
    ProfileValues values;
    values.name = L"eduroam";
    values.serverChecks = &checks;
    values.identityPrivacy = true;
    values.anonymousUserName = L"anonymous";
    std::wstring text;
    ASSERT_TRUE(FillProfileTemplate(kProfileEnterprise, values, kProfileTextChars, text));
    const auto elements = Parse(text);
    const std::wstring ext =
        L"WLANProfile/MSM/security/OneX/EAPConfig/EapHostConfig/Config/Eap/EapType/PeapExtensions/";
    std::vector<std::wstring> children;
    for (const auto& e : Leaves(elements))
        if (e.first.rfind(ext, 0) == 0) children.push_back(e.first.substr(ext.size()) + L"=" + e.second);
    const std::vector<std::wstring> expected = {
        L"PerformServerValidation=true",
        L"AcceptServerName=false",
        L"IdentityPrivacy/EnableIdentityPrivacy=true",
        L"IdentityPrivacy/AnonymousUserName=anonymous",
        L"PeapExtensionsV2/AllowPromptingWhenServerCANotFound=true",
    };
    EXPECT_EQ(expected, children);
}
