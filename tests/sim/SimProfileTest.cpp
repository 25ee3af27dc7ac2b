// Profile validation as the service does it, and EAP user data.
#include "SimTestSupport.h"
#include "win/WlanSdkNames.h"

namespace {

std::wstring Replace(std::wstring s, const std::wstring& from, const std::wstring& to)
{
    size_t at = s.find(from);
    if (at != std::wstring::npos) s.replace(at, from.size(), to);
    return s;
}

struct ProfileCase {
    const char* what;
    std::wstring xml;
    DWORD result;
    DWORD reason;
};

}  // namespace

TEST_F(SimTest, ProfileValidationTable)
{
    Open();
    const std::wstring open = OpenProfile(L"Cafe");
    const std::wstring personal = PersonalProfile(L"Home", L"correct-horse");
    const std::wstring enterprise = EnterpriseProfile(L"eduroam");
    const ProfileCase cases[] = {
        {"open template", open, 0, 0},
        {"personal template", personal, 0, 0},
        {"enterprise template", enterprise, 0, 0},
        {"escaped name", OpenProfile(L"A&amp;B&lt;C"), 0, 0},
        {"64 hex digit key",
         Replace(Replace(personal, L"passPhrase", L"networkKey"), L"correct-horse", std::wstring(64, L'a')), 0, 0},
        {"hex wins over a non-ASCII name",
         Replace(OpenProfile(L"x"), L"<SSID><name>x</name>", L"<SSID><hex>C4E3BAC3</hex><name>\x4F60\x597D</name>"), 0,
         0},
        {"not well-formed", Replace(open, L"</WLANProfile>", L""), 1206, 0x80001},
        {"https namespace", Replace(open, L"http://www.microsoft.com", L"https://www.microsoft.com"), 1206, 0x80001},
        {"no namespace", Replace(open, L" xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"", L""), 1206,
         0x80001},
        {"elements out of order",
         Replace(Replace(open, L"<connectionType>ESS</connectionType>", L""),
                 L"<connectionMode>manual</connectionMode>",
                 L"<connectionMode>manual</connectionMode><connectionType>ESS</connectionType>"),
         1206, 0x80001},
        {"hex after name", Replace(OpenProfile(L"x"), L"<SSID><name>x</name>", L"<SSID><name>x</name><hex>78</hex>"),
         1206, 0x80001},
        {"short pass phrase", PersonalProfile(L"Home", L"short"), 1206, 0x40004},
        {"64-char pass phrase", PersonalProfile(L"Home", std::wstring(64, L'k')), 1206, 0x40004},
        // 64 hex digits are a key only when keyType says networkKey.
        {"64 hex digits as a pass phrase", PersonalProfile(L"Home", std::wstring(64, L'a')), 1206, 0x40004},
        {"63 hex digit network key",
         Replace(Replace(personal, L"passPhrase", L"networkKey"), L"correct-horse", std::wstring(63, L'a')), 1206,
         0x40003},
        {"network key with a non-hex digit",
         Replace(Replace(personal, L"passPhrase", L"networkKey"), L"correct-horse", std::wstring(63, L'a') + L"g"),
         1206, 0x40003},
        // A character XML carries but a pass phrase may not; a control
        // character never gets as far (the document is not XML 1.0).
        {"non-ASCII char in pass phrase", PersonalProfile(L"Home", L"abcdefgh\x00E9"), 1206, 0x40016},
        {"control char in pass phrase", PersonalProfile(L"Home", L"abcdefgh\x01"), 1206, 0x80001},
        {"non-ASCII name without hex", OpenProfile(L"\x56FE\x4E66\x9986"), 1206, 0x80013},
        {"unknown authentication", Replace(open, L">open<", L">WPA9<"), 1206, 0x40009},
        {"WPA2 without oneX", Replace(enterprise, L"<useOneX>true", L"<useOneX>false"), 1206, 0x4000A},
        {"ServerNames after TrustedRootCA",
         Replace(enterprise, L"<ServerNames></ServerNames>",
                 L"<TrustedRootCA>00</TrustedRootCA><ServerNames></ServerNames>"),
         1206, 0x80001},
        {"OneX in the wrong namespace", Replace(enterprise, L"networking/OneX/v1", L"networking/OneX/v2"), 1206,
         0x4000B},
        {"inner baseEap bound to the outer URI",
         Replace(enterprise,
                 L"<Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\"><Type>26",
                 L"<Eap xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\"><Type>26"),
         1206, 0x80001},
    };
    for (const ProfileCase& c : cases) {
        DWORD reason = 0xFFFFFFFF;
        EXPECT_EQ(c.result, SetProfile(c.xml, &reason)) << c.what;
        EXPECT_EQ(c.reason, reason) << c.what;
    }
}

TEST_F(SimTest, StoredProfileFieldsAndOverwrite)
{
    Open();
    ASSERT_EQ(0u, SetProfile(PersonalProfile(L"Home", L"correct-horse")));
    WlanSimProfileInfo info;
    ASSERT_TRUE(WlanSimGetProfileInfo(&kIfGuid, L"Home", &info));
    EXPECT_EQ(4u, info.ssidLength);
    EXPECT_STREQ(L"WPA2PSK", info.authentication);
    EXPECT_STREQ(L"AES", info.encryption);
    EXPECT_TRUE(info.hasKey);
    EXPECT_TRUE(info.keyMatches);
    DWORD reason = 0;
    std::wstring other = PersonalProfile(L"Home", L"wrong-horse");
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS),
              WlanSetProfile(m_client, &kIfGuid, 0, other.c_str(), nullptr, FALSE, nullptr, &reason));
    ASSERT_EQ(0u, SetProfile(other));
    ASSERT_TRUE(WlanSimGetProfileInfo(&kIfGuid, L"Home", &info));
    EXPECT_FALSE(info.keyMatches);
    std::wstring longName(256, L'n');
    EXPECT_EQ(87u, SetProfile(Replace(OpenProfile(L"x"), L"<name>x</name><SSIDConfig>",
                                      L"<name>" + longName + L"</name><SSIDConfig>")));
}

// A desktop program gets the key encrypted unless it asks for it in plain
// text (WLAN_PROFILE_GET_PLAINTEXT_KEY), which an administrator, as every
// program under Wine, then gets; the journal tells which it was.
TEST_F(SimTest, GetProfileGivesThePlainKeyOnlyWhenAskedFor)
{
    Open();
    ASSERT_EQ(0u, SetProfile(PersonalProfile(L"Home", L"correct-horse")));
    for (const DWORD asked : {0ul, static_cast<unsigned long>(WLAN_PROFILE_GET_PLAINTEXT_KEY)}) {
        LPWSTR xml = nullptr;
        DWORD flags = asked;
        ASSERT_EQ(0u, WlanGetProfile(m_client, &kIfGuid, L"Home", nullptr, &xml, &flags, nullptr));
        const std::wstring text = xml;
        WlanFreeMemory(xml);
        const bool plain = asked != 0;
        EXPECT_EQ(plain, text.find(L"correct-horse") != std::wstring::npos);
        EXPECT_EQ(plain, text.find(L"<protected>false</protected>") != std::wstring::npos);
        EXPECT_EQ(0u, flags);
    }
    const std::string journal = Journal();
    EXPECT_EQ(journal.find("plaintext_key=1"), journal.rfind("plaintext_key=1")) << journal;
    EXPECT_NE(journal.find("WlanGetProfile handle="), std::string::npos) << journal;
    EXPECT_NE(journal.find("plaintext_key=1"), std::string::npos) << journal;
}

TEST_F(SimTest, EapUserDataNeedsAStored8021XProfile)
{
    Open();
    const std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", L"orvane-demo");
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND),
              WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
    ASSERT_EQ(0u, SetProfile(PersonalProfile(L"Home", L"correct-horse")));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_SUPPORTED),
              WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"Home", 0, creds.c_str(), nullptr));
    ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
    EXPECT_EQ(87u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, L"<a>", nullptr));
    ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
    WlanSimProfileInfo info;
    ASSERT_TRUE(WlanSimGetProfileInfo(&kIfGuid, L"eduroam", &info));
    EXPECT_TRUE(info.hasEapUserData);
    EXPECT_STREQ(L"demo@orvane.edu", info.eapUsername);
    EXPECT_STREQ(L"eduroam", info.eapRoutingIdentity);
    EXPECT_TRUE(info.eapPasswordMatches);
}

TEST_F(SimTest, JournalNeverHoldsSecrets)
{
    Open();
    SetProfile(PersonalProfile(L"Home", L"correct-horse"));
    SetProfile(PersonalProfile(L"Home", L"bad"));  // refused, still masked
    SetProfile(EnterpriseProfile(L"eduroam"));
    std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", L"orvane-demo");
    WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr);
    std::string j = Journal();
    EXPECT_EQ(std::string::npos, j.find("correct-horse"));
    EXPECT_EQ(std::string::npos, j.find("orvane-demo"));
    EXPECT_EQ(std::string::npos, j.find("key=bad"));
    EXPECT_NE(std::string::npos, j.find("key=************* (matches)"));
    EXPECT_NE(std::string::npos, j.find("Username=\"demo@orvane.edu\""));
    EXPECT_NE(std::string::npos, j.find("Password=*********** (matches)"));
    EXPECT_NE(std::string::npos, j.find("ssid_hex=656475726F616D"));
}

TEST_F(SimTest, DeleteProfileTable)
{
    const std::string scenario = std::string(kBaseScenario) +
                                 "[profile]\nname = Policy\nssid = eduroam\nauthentication = WPA2\nencryption = AES\n"
                                 "onex = yes\nscope = group_policy\n"
                                 "[profile]\nname = Mine\nssid = Home\nauthentication = WPA2PSK\nencryption = AES\n"
                                 "key = correct-horse\nscope = user\n";
    ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str()));
    Open();
    ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
    const GUID otherGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
    int reserved = 0;
    struct Case {
        const char* what;
        HANDLE handle;
        const GUID* guid;
        const wchar_t* name;
        void* reserved;
        DWORD result;
        const wchar_t* looked;  // the profile looked for afterwards
        bool stored;            // whether it is still there
    };
    const Case cases[] = {
        {"null handle", nullptr, &kIfGuid, L"eduroam", nullptr, 87, L"eduroam", true},
        {"null GUID", m_client, nullptr, L"eduroam", nullptr, 87, L"eduroam", true},
        {"null name", m_client, &kIfGuid, nullptr, nullptr, 87, L"eduroam", true},
        {"reserved pointer", m_client, &kIfGuid, L"eduroam", &reserved, 87, L"eduroam", true},
        {"unknown handle", reinterpret_cast<HANDLE>(0x7777), &kIfGuid, L"eduroam", nullptr, 6, L"eduroam", true},
        {"interface not on the system", m_client, &otherGuid, L"eduroam", nullptr, 87, L"eduroam", true},
        {"names compare case-sensitively", m_client, &kIfGuid, L"EDUROAM", nullptr, 1168, L"eduroam", true},
        {"group-policy profile", m_client, &kIfGuid, L"Policy", nullptr, 5, L"Policy", true},
        {"the user's own profile", m_client, &kIfGuid, L"Mine", nullptr, 0, L"Mine", false},
        {"all-user profile", m_client, &kIfGuid, L"eduroam", nullptr, 0, L"eduroam", false},
        {"already deleted", m_client, &kIfGuid, L"eduroam", nullptr, 1168, L"eduroam", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, WlanDeleteProfile(c.handle, c.guid, c.name, c.reserved)) << c.what;
        WlanSimProfileInfo info;
        EXPECT_EQ(c.stored, WlanSimGetProfileInfo(&kIfGuid, c.looked, &info) != FALSE) << c.what;
    }
    const std::string journal = Journal();
    EXPECT_NE(std::string::npos, journal.find("WlanDeleteProfile handle=0x")) << journal;
    EXPECT_NE(std::string::npos, journal.find("name=\"Policy\" -> 5")) << journal;
    EXPECT_NE(std::string::npos, journal.find("name=\"Mine\" -> 0")) << journal;
}

TEST_F(SimTest, ADeletedProfileTakesItsCredentialsAndItsConnection)
{
    Open();
    ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
    const std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", L"orvane-demo");
    ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
    ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
    ASSERT_EQ(static_cast<DWORD>(wlan_interface_state_connected), WaitForState(wlan_interface_state_connected, 3000));

    ASSERT_EQ(0u, WlanDeleteProfile(m_client, &kIfGuid, L"eduroam", nullptr));
    EXPECT_EQ(static_cast<DWORD>(wlan_interface_state_disconnected), State());
    // A profile of the same name written again has no credentials until
    // they are set anew.
    ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
    WlanSimProfileInfo info;
    ASSERT_TRUE(WlanSimGetProfileInfo(&kIfGuid, L"eduroam", &info));
    EXPECT_FALSE(info.hasEapUserData);
}
