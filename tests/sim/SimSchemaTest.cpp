// The service holds profiles and credentials to Microsoft's schemas as
// Windows does. Each table row comes from a Microsoft page: "WLAN_profile
// Schema Elements", "SSID (SSIDConfig)", "authEncryption (security)
// element", "sharedKey (security) element", the "WPA2-Enterprise with
// PEAP-MSCHAPv2 Profile Sample", "PEAP MS-CHAPv2 User Properties",
// "WlanSetProfile", "WlanGetProfile" and "Native Wifi API Permissions".
#include "SimTestSupport.h"

#include "win/WlanSdkNames.h"

namespace {

std::wstring Replace(std::wstring s, const std::wstring& from, const std::wstring& to)
{
    size_t at = s.find(from);
    EXPECT_NE(std::wstring::npos, at) << "fixture lacks the text to replace";
    if (at != std::wstring::npos) s.replace(at, from.size(), to);
    return s;
}

struct Case {
    const char* what;
    std::wstring xml;
    DWORD result;
    DWORD reason;
};

// A personal profile with another authEncryption pair.
std::wstring Personal(const std::wstring& auth, const std::wstring& enc, const std::wstring& key = L"correct-horse")
{
    return Replace(Replace(PersonalProfile(L"Home", key), L">WPA2PSK<", L">" + auth + L"<"), L">AES<",
                   L">" + enc + L"<");
}

std::wstring Enterprise(const std::wstring& auth, const std::wstring& enc)
{
    return Replace(Replace(EnterpriseProfile(L"eduroam"), L">WPA2<", L">" + auth + L"<"), L">AES<", L">" + enc + L"<");
}

std::wstring OpenWith(const std::wstring& auth, const std::wstring& enc)
{
    return Replace(Replace(OpenProfile(L"Cafe"), L">open<", L">" + auth + L"<"), L">none<", L">" + enc + L"<");
}

const std::wstring kPeapCreds = Credentials(L"anonymous@orvane.edu", L"demo@orvane.edu", L"orvane-demo");

}  // namespace

namespace {

std::wstring Privacy(const std::wstring& name)
{
    return L"<IdentityPrivacy xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">"
           L"<EnableIdentityPrivacy>true</EnableIdentityPrivacy><AnonymousUserName>" +
           name + L"</AnonymousUserName></IdentityPrivacy>";
}

}  // namespace

TEST_F(SimTest, SchemaAttributesCharactersAndOccurrence)
{
    Open();
    const std::wstring open = OpenProfile(L"Cafe");
    const std::wstring enterprise = EnterpriseProfile(L"eduroam");
    const Case cases[] = {
        // SSID/name is a plain xs:string: no attribute, xml:space included.
        {"xml:space on the SSID name", Replace(enterprise, L"<SSID><name>", L"<SSID><name xml:space=\"preserve\">"),
         1206, 0x80001},
        {"attribute on WLANProfile", Replace(open, L"<WLANProfile ", L"<WLANProfile version=\"1\" "), 1206, 0x80001},
        {"xml:lang on name",
         Replace(open, L"<name>Cafe</name><SSIDConfig>", L"<name xml:lang=\"en\">Cafe</name><SSIDConfig>"), 1206,
         0x80001},
        {"attribute deep in the PEAP part", Replace(enterprise, L"<FastReconnect>", L"<FastReconnect a=\"b\">"), 1206,
         0x80001},
        {"extension element of another namespace",
         Replace(
             open, L"</authEncryption>",
             L"<transitionMode xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v4\">false</transitionMode></authEncryption>"),
         0, 0},
        {"name twice",
         Replace(open, L"<name>Cafe</name><SSIDConfig>", L"<name>Cafe</name><name>Cafe</name><SSIDConfig>"), 1206,
         0x80001},
        {"no SSIDConfig",
         Replace(open, L"<SSIDConfig><SSID><name>Cafe</name></SSID><nonBroadcast>false</nonBroadcast></SSIDConfig>",
                 L""),
         1206, 0x80001},
        {"autoSwitch before connectionMode",
         Replace(open, L"<connectionMode>manual</connectionMode>",
                 L"<autoSwitch>false</autoSwitch><connectionMode>manual</connectionMode>"),
         1206, 0x80001},
        {"useOneX before encryption",
         Replace(open, L"<encryption>none</encryption><useOneX>false</useOneX>",
                 L"<useOneX>false</useOneX><encryption>none</encryption>"),
         1206, 0x80001},
        {"AcceptServerName before PerformServerValidation",
         Replace(
             Replace(
                 enterprise,
                 L"<AcceptServerName xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">false</AcceptServerName>",
                 L""),
             L"<PerformServerValidation",
             L"<AcceptServerName xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">false</AcceptServerName><PerformServerValidation"),
         1206, 0x80001},
        // "PeapExtensionsType Complex Type": IdentityPrivacy after
        // AcceptServerName; its anonymous name takes no realm.
        {"identity privacy with a user part",
         Replace(enterprise, L"false</AcceptServerName>", L"false</AcceptServerName>" + Privacy(L"anonymous")), 0, 0},
        {"identity privacy with a realm",
         Replace(enterprise, L"false</AcceptServerName>",
                 L"false</AcceptServerName>" + Privacy(L"anonymous@example.edu")),
         1206, 0x80001},
        {"identity privacy before AcceptServerName",
         Replace(enterprise, L"<AcceptServerName ", Privacy(L"anonymous") + L"<AcceptServerName "), 1206, 0x80001},
        {"unknown MsChapV2 element",
         Replace(enterprise, L"<UseWinLogonCredentials>false</UseWinLogonCredentials>",
                 L"<UseWinLogonCredentials>false</UseWinLogonCredentials><Extra>1</Extra>"),
         1206, 0x80001},
        {"boolean yes", Replace(open, L"<nonBroadcast>false<", L"<nonBroadcast>yes<"), 1206, 0x80001},
        {"boolean TRUE", Replace(enterprise, L"<FastReconnect>false<", L"<FastReconnect>TRUE<"), 1206, 0x80001},
        {"boolean 1", Replace(enterprise, L"<FastReconnect>false<", L"<FastReconnect>1<"), 0, 0},
        // XML 1.0 section 2.2: no C0 control but tab, CR, LF; no U+FFFE.
        {"control character reference",
         Replace(open, L"<name>Cafe</name><SSIDConfig>", L"<name>Ca&#1;fe</name><SSIDConfig>"), 1206, 0x80001},
        {"raw U+FFFE",
         Replace(open, L"<name>Cafe</name><SSIDConfig>",
                 L"<name>Ca\xFFFE"
                 L"fe</name><SSIDConfig>"),
         1206, 0x80001},
        {"lone surrogate",
         Replace(open, L"<name>Cafe</name><SSIDConfig>",
                 L"<name>Ca\xD800"
                 L"fe</name><SSIDConfig>"),
         1206, 0x80001},
        {"surrogate pair in the profile name",
         Replace(open, L"<name>Cafe</name><SSIDConfig>", L"<name>Cafe \xD83D\xDE00</name><SSIDConfig>"), 0, 0},
        // Lengths: profile name 1..255, SSID name 1..32 characters, hex 1..32 bytes.
        {"255-character profile name",
         Replace(open, L"<name>Cafe</name><SSIDConfig>", L"<name>" + std::wstring(255, L'p') + L"</name><SSIDConfig>"),
         0, 0},
        {"empty profile name", Replace(open, L"<name>Cafe</name><SSIDConfig>", L"<name></name><SSIDConfig>"), 1206,
         0x80003},
        {"32-character SSID", OpenProfile(std::wstring(32, L's')), 0, 0},
        {"33-character SSID",
         Replace(open, L"<SSID><name>Cafe</name>", L"<SSID><name>" + std::wstring(33, L's') + L"</name>"), 1206,
         0x80013},
        {"32-byte hex", Replace(open, L"<SSID><name>Cafe</name>", L"<SSID><hex>" + std::wstring(64, L'A') + L"</hex>"),
         0, 0},
        {"33-byte hex", Replace(open, L"<SSID><name>Cafe</name>", L"<SSID><hex>" + std::wstring(66, L'A') + L"</hex>"),
         1206, 0x80013},
        {"empty SSID element", Replace(open, L"<SSID><name>Cafe</name></SSID>", L"<SSID></SSID>"), 1206, 0x80013},
    };
    for (const Case& c : cases) {
        DWORD reason = 0xFFFFFFFF;
        EXPECT_EQ(c.result, SetProfile(c.xml, &reason)) << c.what;
        EXPECT_EQ(c.reason, reason) << c.what;
    }
}

TEST_F(SimTest, SchemaAuthenticationEncryptionAndKeys)
{
    Open();
    const Case cases[] = {
        {"WPA3SAE / AES", Personal(L"WPA3SAE", L"AES"), 0, 0},
        {"WPA3SAE / GCMP256", Personal(L"WPA3SAE", L"GCMP256"), 0, 0},
        {"WPA3SAE / TKIP", Personal(L"WPA3SAE", L"TKIP"), 1206, 0x40009},
        {"WPA3SAE, 7-character pass phrase", Personal(L"WPA3SAE", L"AES", L"1234567"), 1206, 0x40004},
        {"WPA3SAE, 8-character pass phrase", Personal(L"WPA3SAE", L"AES", L"12345678"), 0, 0},
        {"WPA3SAE with useOneX", Replace(Personal(L"WPA3SAE", L"AES"), L"<useOneX>false", L"<useOneX>true"), 1206,
         0x4000B},
        {"WPA2PSK / GCMP256", Personal(L"WPA2PSK", L"GCMP256"), 1206, 0x40009},
        {"63-character pass phrase", Personal(L"WPA2PSK", L"AES", std::wstring(63, L'~')), 0, 0},
        {"DEL in a pass phrase", Personal(L"WPA2PSK", L"AES", L"abcdefgh\x7F"), 1206, 0x40016},
        {"WPA3ENT / AES", Enterprise(L"WPA3ENT", L"AES"), 0, 0},
        {"WPA3ENT192 / GCMP256", Enterprise(L"WPA3ENT192", L"GCMP256"), 0, 0},
        {"WPA3 (old name of WPA3ENT192) / GCMP256", Enterprise(L"WPA3", L"GCMP256"), 0, 0},
        {"WPA3ENT192 / AES", Enterprise(L"WPA3ENT192", L"AES"), 1206, 0x40009},
        {"WPA3ENT without oneX", Replace(Enterprise(L"WPA3ENT", L"AES"), L"<useOneX>true", L"<useOneX>false"), 1206,
         0x4000A},
        {"OWE / AES", OpenWith(L"OWE", L"AES"), 0, 0},
        {"OWE / none", OpenWith(L"OWE", L"none"), 1206, 0x40009},
        {"OWE with a shared key",
         Replace(
             OpenWith(L"OWE", L"AES"), L"</authEncryption>",
             L"</authEncryption><sharedKey><keyType>passPhrase</keyType><protected>false</protected><keyMaterial>correct-horse</keyMaterial></sharedKey>"),
         1206, 0x40002},
        {"GCMP (not an encryption value)", Personal(L"WPA3SAE", L"GCMP"), 1206, 0x40009},
        {"lower-case wpa2psk", Personal(L"wpa2psk", L"AES"), 1206, 0x40009},
    };
    for (const Case& c : cases) {
        DWORD reason = 0xFFFFFFFF;
        EXPECT_EQ(c.result, SetProfile(c.xml, &reason)) << c.what;
        EXPECT_EQ(c.reason, reason) << c.what;
    }
}

TEST_F(SimTest, CredentialsFollowTheUserPropertiesSchema)
{
    Open();
    ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
    const std::wstring password = L"<MsChapV2:Password>orvane-demo</MsChapV2:Password>";
    const std::wstring domain = L"<MsChapV2:LogonDomain></MsChapV2:LogonDomain>";
    const struct {
        const char* what;
        std::wstring xml;
        DWORD result;
    } cases[] = {
        {"as in Microsoft's sample, LogonDomain after Password", Replace(kPeapCreds, password, password + domain), 0},
        {"without LogonDomain", kPeapCreds, 0},
        {"LogonDomain before Password", Replace(kPeapCreds, password, domain + password), 87},
        {"no Username", Replace(kPeapCreds, L"<MsChapV2:Username>demo@orvane.edu</MsChapV2:Username>", L""), 87},
        {"attribute on Username",
         Replace(kPeapCreds, L"<MsChapV2:Username>", L"<MsChapV2:Username xml:space=\"preserve\">"), 87},
        {"inner EAP type 13", Replace(kPeapCreds, L"<baseEap:Type>26<", L"<baseEap:Type>13<"), 87},
        {"RoutingIdentity after the inner Eap",
         Replace(Replace(kPeapCreds, L"<MsPeap:RoutingIdentity>anonymous@orvane.edu</MsPeap:RoutingIdentity>", L""),
                 L"</MsPeap:EapType>", L"<MsPeap:RoutingIdentity>x</MsPeap:RoutingIdentity></MsPeap:EapType>"),
         87},
        {"control character", Replace(kPeapCreds, L">orvane-demo<", L">orvane&#2;demo<"), 87},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, c.xml.c_str(), nullptr))
            << c.what;
    }
    ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0,
                                               Replace(kPeapCreds, password, password + domain).c_str(), nullptr));
    EXPECT_NE(std::string::npos, Journal().find("RoutingIdentity=\"anonymous@orvane.edu\" LogonDomain=\"\""));
}

namespace {

const char kStoredScenario[] =
    "[interface]\n"
    "guid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\n"
    "description = Test Adapter\n"
    "state = disconnected\n"
    "[network]\n"
    "ssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
    "[network]\n"
    "ssid = Home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
    "[profile]\nname = eduroam\nssid = eduroam\nauthentication = WPA2\nencryption = AES\nonex = yes\n"
    "scope = group_policy\n"
    "[profile]\nname = Home\nssid = Home\nauthentication = WPA2PSK\nencryption = AES\nkey = correct-horse\n"
    "scope = user\n";

}  // namespace

TEST_F(SimTest, GetProfileReturnsWhatIsStoredWithTheKeyEncrypted)
{
    ASSERT_TRUE(WlanSimLoadScenarioText(kStoredScenario));
    Open();
    LPWSTR xml = nullptr;
    DWORD flags = 0;
    DWORD access = 0;
    EXPECT_EQ(87u, WlanGetProfile(m_client, &kIfGuid, L"Home", nullptr, nullptr, &flags, &access));
    EXPECT_EQ(87u, WlanGetProfile(m_client, &kIfGuid, nullptr, nullptr, &xml, &flags, &access));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND),
              WlanGetProfile(m_client, &kIfGuid, L"Nope", nullptr, &xml, &flags, &access));
    ASSERT_EQ(0u, WlanGetProfile(m_client, &kIfGuid, L"Home", nullptr, &xml, &flags, &access));
    std::wstring text = xml;
    WlanFreeMemory(xml);
    EXPECT_EQ(static_cast<DWORD>(WLAN_PROFILE_USER), flags);
    EXPECT_EQ(std::wstring::npos, text.find(L"correct-horse"));
    EXPECT_NE(std::wstring::npos, text.find(L"<protected>true</protected>"));
    DWORD reason = 0;
    ASSERT_EQ(0u, WlanGetProfile(m_client, &kIfGuid, L"eduroam", nullptr, &xml, &flags, nullptr));
    WlanFreeMemory(xml);
    EXPECT_EQ(static_cast<DWORD>(WLAN_PROFILE_GROUP_POLICY), flags);
    // The policy's profile is never replaced; a profile of the other type
    // (per-user against all-user) is not overwritten either.
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), SetProfile(EnterpriseProfile(L"eduroam"), &reason));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS),
              SetProfile(PersonalProfile(L"Home", L"correct-horse"), &reason));
    std::wstring personal = PersonalProfile(L"Home", L"correct-horse");
    EXPECT_EQ(0u,
              WlanSetProfile(m_client, &kIfGuid, WLAN_PROFILE_USER, personal.c_str(), nullptr, TRUE, nullptr, &reason));
    EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
}

TEST_F(SimTest, AllUserProfilesCanBeKeptForAdministrators)
{
    std::string scenario = kBaseScenario;
    scenario.insert(scenario.find("state = disconnected\n") + 21, "deny_all_user_profiles = yes\n");
    ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str()));
    Open();
    const std::wstring xml = PersonalProfile(L"Home", L"correct-horse");
    DWORD reason = 0;
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), SetProfile(xml, &reason));
    EXPECT_EQ(0u, WlanSetProfile(m_client, &kIfGuid, WLAN_PROFILE_USER, xml.c_str(), nullptr, TRUE, nullptr, &reason));
    ASSERT_EQ(0u, ConnectProfile(L"Home"));
    EXPECT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 2000));
}

TEST_F(SimTest, StoredProfileXmlMustPassTheSchema)
{
    std::string good = std::string(kBaseScenario) + "[profile]\nname = eduroam\nxml = ";
    std::wstring xml = EnterpriseProfile(L"eduroam");
    std::string utf8(xml.begin(), xml.end());
    EXPECT_TRUE(WlanSimLoadScenarioText((good + utf8 + "\n").c_str()));
    std::wstring bad = Replace(xml, L"<SSID><name>", L"<SSID><name xml:space=\"preserve\">");
    EXPECT_FALSE(WlanSimLoadScenarioText((good + std::string(bad.begin(), bad.end()) + "\n").c_str()));
}

TEST_F(SimTest, Wpa3AndOweNetworksTakeOnlyFittingProfiles)
{
    const std::string scenario = std::string(
        "[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\ndescription = Test Adapter\nstate = disconnected\n"
        "[network]\nssid = Sae\nauth = WPA3_SAE\ncipher = CCMP\nsecurity = yes\naccept_passphrase = correct-horse\n"
        "timeline = associating:50\n"
        "[network]\nssid = Owe\nauth = OWE\ncipher = CCMP\nsecurity = yes\ntimeline = associating:50\n"
        "[network]\nssid = Ent\nauth = WPA3_ENT\ncipher = CCMP\nsecurity = yes\ntimeline = associating:50\n"
        "[network]\nssid = Suite\nauth = WPA3\ncipher = GCMP_256\nsecurity = yes\ntimeline = associating:50\n");
    const std::wstring creds = kPeapCreds;
    const struct {
        const char* what;
        std::wstring name;
        std::wstring xml;
        DWORD state;
    } cases[] = {
        {"SAE with WPA3SAE", L"Sae", Replace(PersonalProfile(L"Sae", L"correct-horse"), L">WPA2PSK<", L">WPA3SAE<"),
         wlan_interface_state_connected},
        {"SAE with WPA2PSK", L"Sae", PersonalProfile(L"Sae", L"correct-horse"), wlan_interface_state_disconnected},
        {"SAE with a wrong pass phrase", L"Sae",
         Replace(PersonalProfile(L"Sae", L"wrong-horse"), L">WPA2PSK<", L">WPA3SAE<"),
         wlan_interface_state_disconnected},
        {"OWE with OWE/AES", L"Owe", Replace(Replace(OpenProfile(L"Owe"), L">open<", L">OWE<"), L">none<", L">AES<"),
         wlan_interface_state_connected},
        {"OWE with open", L"Owe", OpenProfile(L"Owe"), wlan_interface_state_disconnected},
        {"WPA3-Enterprise with WPA3ENT", L"Ent",
         Replace(Replace(EnterpriseProfile(L"Ent"), L">WPA2<", L">WPA3ENT<"), L">AES<", L">AES<"),
         wlan_interface_state_connected},
        {"WPA3-Enterprise with WPA2", L"Ent", EnterpriseProfile(L"Ent"), wlan_interface_state_disconnected},
        // Fitting suite and cipher, but 192-bit mode allows EAP-TLS alone
        // (A192BitNetworkTakesEapTlsOnly).
        {"192-bit with PEAP in WPA3ENT192/GCMP256", L"Suite",
         Replace(Replace(EnterpriseProfile(L"Suite"), L">WPA2<", L">WPA3ENT192<"), L">AES<", L">GCMP256<"),
         wlan_interface_state_disconnected},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str()));
        if (m_client) WlanCloseHandle(m_client, nullptr);
        m_client = nullptr;
        Open();
        ASSERT_EQ(0u, SetProfile(c.xml)) << c.what;
        if (c.xml.find(L"useOneX>true") != std::wstring::npos) {
            ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, c.name.c_str(), 0, creds.c_str(), nullptr))
                << c.what;
        }
        ASSERT_EQ(0u, ConnectProfile(c.name)) << c.what;
        EXPECT_EQ(c.state, WaitForState(c.state, 2000)) << c.what;
        Sleep(120);
        EXPECT_EQ(c.state, State()) << c.what;
    }
}
