// Profiles of other installers and the rules Microsoft states for them:
// "EAP-TLS Connection Properties" and "PEAP-TLS Connection Properties" (the
// samples), "WlanSetProfile" (a profile of the other type is not
// overwritten), "sharedKey (security) element" (WPA3SAE takes a pass phrase
// only) and "EAP for network access" (192-bit mode allows EAP-TLS alone).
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

std::string Utf8(const std::wstring& s)
{
    return std::string(s.begin(), s.end());  // the fixtures are ASCII
}

std::wstring StoredXml(HANDLE client, const wchar_t* name, DWORD* flags = nullptr)
{
    LPWSTR xml = nullptr;
    DWORD f = 0;
    if (WlanGetProfile(client, &kIfGuid, name, nullptr, &xml, &f, nullptr) != ERROR_SUCCESS) return L"";
    std::wstring text = xml;
    WlanFreeMemory(xml);
    if (flags) *flags = f;
    return text;
}

const std::wstring kCreds = Credentials(L"eduroam", L"demo@orvane.edu", L"orvane-demo");

}  // namespace

TEST_F(SimTest, ProfilesOfOtherEapMethodsAreStoredAndReturned)
{
    const struct {
        const char* what;
        std::wstring xml;
        DWORD result;
        DWORD reason;
    } cases[] = {
        {"EAP-TTLS", TtlsProfile(L"eduroam"), 0, 0},
        {"EAP-TLS", TlsProfile(L"eduroam"), 0, 0},
        {"PEAP with EAP-TLS inside", PeapTlsProfile(L"eduroam"), 0, 0},
        {"PEAP / MS-CHAP v2", EnterpriseProfile(L"eduroam"), 0, 0},
        // Every sample names the method's type twice, alike.
        {"EapMethod 13, Config's Eap 25", Replace(TlsProfile(L"eduroam"), L"<baseEap:Type>13", L"<baseEap:Type>25"),
         1206, 0x80001},
        {"EapMethod type not a number", Replace(TtlsProfile(L"eduroam"), L">21<", L">TTLS<"), 1206, 0x80001},
        {"EapMethod type over 255", Replace(TtlsProfile(L"eduroam"), L">21<", L">277<"), 1206, 0x80001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WlanSimLoadScenarioText(kBaseScenario));
        m_client = nullptr;
        Open();
        DWORD reason = 0xFFFFFFFF;
        EXPECT_EQ(c.result, SetProfile(c.xml, &reason));
        EXPECT_EQ(c.reason, reason);
        if (c.result == 0) {
            EXPECT_EQ(c.xml, StoredXml(m_client, L"eduroam"));
        }
        // An installer's profile may come with the scenario as well.
        const std::string stored = std::string(kBaseScenario) + "[profile]\nname = eduroam\nxml = " + Utf8(c.xml) + "\n";
        EXPECT_EQ(c.result == 0, WlanSimLoadScenarioText(stored.c_str()) != FALSE);
        WlanCloseHandle(m_client, nullptr);
        m_client = nullptr;
    }
}

TEST_F(SimTest, AProfileOfTheOtherTypeIsNotOverwritten)
{
    // "If bOverwrite is TRUE and dwFlags specifies a different profile type
    // than the one used by the existing profile, then the existing profile
    // will not be overwritten and ERROR_ALREADY_EXISTS will be returned."
    const struct {
        const char* scope;
        DWORD storedFlags;
        DWORD writeFlags;
        DWORD result;
    } cases[] = {
        {"all_user", 0, WLAN_PROFILE_USER, ERROR_ALREADY_EXISTS},
        {"user", WLAN_PROFILE_USER, 0, ERROR_ALREADY_EXISTS},
        {"all_user", 0, 0, ERROR_SUCCESS},
        {"user", WLAN_PROFILE_USER, WLAN_PROFILE_USER, ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scope) + " written with flags " + std::to_string(c.writeFlags));
        const std::string scenario = std::string(kBaseScenario) + "[profile]\nname = eduroam\nscope = " + c.scope +
                                     "\neap_user = demo@orvane.edu\neap_password = orvane-demo\nxml = " +
                                     Utf8(TtlsProfile(L"eduroam")) + "\n";
        ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str()));
        m_client = nullptr;
        Open();
        const std::wstring peap = EnterpriseProfile(L"eduroam");
        DWORD reason = 0xFFFFFFFF;
        EXPECT_EQ(c.result,
                  WlanSetProfile(m_client, &kIfGuid, c.writeFlags, peap.c_str(), nullptr, TRUE, nullptr, &reason));
        DWORD flags = 99;
        const std::wstring now = StoredXml(m_client, L"eduroam", &flags);
        WlanSimProfileInfo info;
        ASSERT_TRUE(WlanSimGetProfileInfo(&kIfGuid, L"eduroam", &info));
        if (c.result == ERROR_ALREADY_EXISTS) {
            // Nothing changed: the method, the type and the user data.
            EXPECT_EQ(TtlsProfile(L"eduroam"), now);
            EXPECT_EQ(c.storedFlags, flags);
            EXPECT_TRUE(info.hasEapUserData);
        } else {
            EXPECT_EQ(peap, now);
            EXPECT_FALSE(info.hasEapUserData);
        }
        WlanCloseHandle(m_client, nullptr);
        m_client = nullptr;
    }
}

TEST_F(SimTest, Wpa3PersonalTakesAPassPhraseOnly)
{
    // "sharedKey (security) element": "When it has a value of WPA3SAE,
    // keyType must be set to passPhrase."
    const std::wstring hex64(64, L'a');
    auto personal = [](const std::wstring& auth, const std::wstring& keyType, const std::wstring& key,
                       bool isProtected) {
        std::wstring xml = PersonalProfile(L"Home", key);
        xml = Replace(xml, L">WPA2PSK<", L">" + auth + L"<");
        xml = Replace(xml, L">passPhrase<", L">" + keyType + L"<");
        if (isProtected) xml = Replace(xml, L"<protected>false", L"<protected>true");
        return xml;
    };
    const struct {
        const char* what;
        std::wstring xml;
        DWORD result;
        DWORD reason;
    } cases[] = {
        {"WPA3SAE, networkKey of 64 hex digits", personal(L"WPA3SAE", L"networkKey", hex64, false), 1206, 0x40018},
        {"WPA3SAE, protected networkKey", personal(L"WPA3SAE", L"networkKey", L"01000000D08C9DDF", true), 1206,
         0x40018},
        {"WPA3SAE, pass phrase", personal(L"WPA3SAE", L"passPhrase", L"correct-horse", false), 0, 0},
        {"WPA3SAE, 64 hex digits as a pass phrase", personal(L"WPA3SAE", L"passPhrase", hex64, false), 1206, 0x40004},
        {"WPA2PSK, networkKey of 64 hex digits", personal(L"WPA2PSK", L"networkKey", hex64, false), 0, 0},
    };
    Open();
    for (const auto& c : cases) {
        DWORD reason = 0xFFFFFFFF;
        EXPECT_EQ(c.result, SetProfile(c.xml, &reason)) << c.what;
        EXPECT_EQ(c.reason, reason) << c.what;
    }
}

TEST_F(SimTest, A192BitNetworkTakesEapTlsOnly)
{
    // "EAP for network access": in WPA3-Enterprise 192-bit mode only EAP-TLS
    // is allowed; every other method fails in the EAP exchange (0x50005).
    const std::string scenario =
        "[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\ndescription = Test Adapter\n"
        "state = disconnected\n"
        "[network]\nssid = Suite\nauth = WPA3\ncipher = GCMP_256\nsecurity = yes\ntimeline = associating:50\n"
        "[network]\nssid = Campus\nauth = WPA2\ncipher = AES\nsecurity = yes\ntimeline = associating:50\n";
    const std::wstring peap192 =
        Replace(Replace(EnterpriseProfile(L"Suite"), L">WPA2<", L">WPA3ENT192<"), L">AES<", L">GCMP256<");
    const struct {
        const char* what;
        const wchar_t* name;
        std::wstring xml;
        bool credentials;
        DWORD state;
        const char* journal;
    } cases[] = {
        {"192-bit, EAP-TLS", L"Suite", TlsProfile(L"Suite", L"WPA3ENT192", L"GCMP256"), false,
         wlan_interface_state_connected, "outcome=connected"},
        {"192-bit, PEAP / MS-CHAP v2 with good credentials", L"Suite", peap192, true,
         wlan_interface_state_disconnected, "outcome=disconnected reason=327685"},
        {"192-bit, PEAP with EAP-TLS inside",
         L"Suite", Replace(Replace(PeapTlsProfile(L"Suite"), L">WPA2<", L">WPA3ENT192<"), L">AES<", L">GCMP256<"),
         false, wlan_interface_state_disconnected, "outcome=disconnected reason=327685"},
        {"WPA2, EAP-TLS", L"Campus", TlsProfile(L"Campus"), false, wlan_interface_state_connected,
         "outcome=connected"},
        {"WPA2, EAP-TTLS without user data", L"Campus", TtlsProfile(L"Campus"), false,
         wlan_interface_state_disconnected, "outcome=disconnected reason=327685"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str()));
        m_client = nullptr;
        Open();
        ASSERT_EQ(0u, SetProfile(c.xml));
        if (c.credentials) {
            const std::wstring creds = Credentials(c.name, L"demo@orvane.edu", L"orvane-demo");
            ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, c.name, 0, creds.c_str(), nullptr));
        }
        ASSERT_EQ(0u, ConnectProfile(c.name));
        EXPECT_EQ(c.state, WaitForState(c.state, 2000));
        EXPECT_NE(std::string::npos, Journal().find(c.journal)) << Journal();
        WlanCloseHandle(m_client, nullptr);
        m_client = nullptr;
    }
}
