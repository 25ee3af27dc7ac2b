#include "SimTestSupport.h"

const GUID kIfGuid = {0x6B1F3C2A, 0x4D5E, 0x4F60, {0x8A, 0x71, 0x92, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};

const char kBaseScenario[] = "[interface]\n"
                             "guid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\n"
                             "description = Test Adapter\n"
                             "state = disconnected\n"
                             "[network]\n"
                             "ssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                             "accept_user = demo@orvane.edu\naccept_password = orvane-demo\n"
                             "timeline = associating:100, authenticating:100\n"
                             "[network]\n"
                             "ssid = Home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
                             "accept_passphrase = correct-horse\ntimeline = associating:100\n"
                             "[network]\n"
                             "ssid = Cafe\nauth = open\ncipher = none\ntimeline = associating:100\n"
                             "[network]\n"
                             "ssid = Flaky\nauth = open\ncipher = none\ntimeline = associating:50\ndrop_after = 300\n"
                             "[network]\n"
                             "ssid = Dead\nauth = open\ncipher = none\ntimeline = associating:50\nalive = no\n"
                             // What Windows does by itself has tests of its own.
                             "[windows]\nself_connect = no\n";

std::string Journal()
{
    DWORD n = WlanSimGetJournalUtf8(nullptr, 0);
    std::string text(n + 1, '\0');
    WlanSimGetJournalUtf8(&text[0], n + 1);
    text.resize(n);
    return text;
}

static std::wstring Head(const std::wstring& name)
{
    return L"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
           L"<name>" +
           name + L"</name><SSIDConfig><SSID><name>" + name + L"</name></SSID>";
}

std::wstring OpenProfile(const std::wstring& name)
{
    return Head(name) +
           L"<nonBroadcast>false</nonBroadcast></SSIDConfig><connectionType>ESS</connectionType>"
           L"<connectionMode>manual</connectionMode><MSM><security><authEncryption><authentication>open"
           L"</authentication><encryption>none</encryption><useOneX>false</useOneX></authEncryption></security>"
           L"</MSM></WLANProfile>";
}

std::wstring PersonalProfile(const std::wstring& name, const std::wstring& key)
{
    return Head(name) +
           L"</SSIDConfig><connectionType>ESS</connectionType><connectionMode>auto</connectionMode>"
           L"<autoSwitch>false</autoSwitch><MSM><security><authEncryption><authentication>WPA2PSK</authentication>"
           L"<encryption>AES</encryption><useOneX>false</useOneX></authEncryption><sharedKey><keyType>passPhrase"
           L"</keyType><protected>false</protected><keyMaterial>" +
           key +
           L"</keyMaterial></sharedKey></security>"
           L"</MSM></WLANProfile>";
}

std::wstring EnterpriseProfile(const std::wstring& name)
{
    return L"<?xml version=\"1.0\" ?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
           L"<name>" +
           name + L"</name><SSIDConfig><SSID><name>" + name +
           L"</name></SSID>"
           L"<nonBroadcast>true</nonBroadcast></SSIDConfig><connectionType>ESS</connectionType>"
           L"<connectionMode>auto</connectionMode><autoSwitch>false</autoSwitch><MSM><security><authEncryption>"
           L"<authentication>WPA2</authentication><encryption>AES</encryption><useOneX>true</useOneX>"
           L"</authEncryption><OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><cacheUserData>true"
           L"</cacheUserData><authMode>machineOrUser</authMode><EAPConfig><EapHostConfig "
           L"xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\"><EapMethod><Type "
           L"xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">25</Type><VendorId "
           L"xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorId><VendorType "
           L"xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorType><AuthorId "
           L"xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</AuthorId></EapMethod><Config "
           L"xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\"><Eap "
           L"xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\"><Type>25</Type><EapType "
           L"xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\"><ServerValidation>"
           L"<DisableUserPromptForServerValidation>false</DisableUserPromptForServerValidation><ServerNames>"
           L"</ServerNames></ServerValidation><FastReconnect>false</FastReconnect><InnerEapOptional>false"
           L"</InnerEapOptional><Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\">"
           L"<Type>26</Type><EapType xmlns=\"http://www.microsoft.com/provisioning/MsChapV2ConnectionPropertiesV1\">"
           L"<UseWinLogonCredentials>false</UseWinLogonCredentials></EapType></Eap><EnableQuarantineChecks>false"
           L"</EnableQuarantineChecks><RequireCryptoBinding>false</RequireCryptoBinding><PeapExtensions>"
           L"<PerformServerValidation xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">"
           L"true</PerformServerValidation><AcceptServerName "
           L"xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">false</AcceptServerName>"
           L"</PeapExtensions></EapType></Eap></Config></EapHostConfig></EAPConfig></OneX></security></MSM>"
           L"</WLANProfile>";
}

std::wstring Credentials(const std::wstring& routing, const std::wstring& user, const std::wstring& password)
{
    return L"<?xml version=\"1.0\"?><EapHostUserCredentials "
           L"xmlns=\"http://www.microsoft.com/provisioning/EapHostUserCredentials\" "
           L"xmlns:eapCommon=\"http://www.microsoft.com/provisioning/EapCommon\" "
           L"xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapMethodUserCredentials\"><EapMethod>"
           L"<eapCommon:Type>25</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId></EapMethod><Credentials "
           L"xmlns:eapUser=\"http://www.microsoft.com/provisioning/EapUserPropertiesV1\" "
           L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           L"xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapUserPropertiesV1\" "
           L"xmlns:MsPeap=\"http://www.microsoft.com/provisioning/MsPeapUserPropertiesV1\" "
           L"xmlns:MsChapV2=\"http://www.microsoft.com/provisioning/MsChapV2UserPropertiesV1\"><baseEap:Eap>"
           L"<baseEap:Type>25</baseEap:Type><MsPeap:EapType><MsPeap:RoutingIdentity>" +
           routing +
           L"</MsPeap:RoutingIdentity><baseEap:Eap><baseEap:Type>26</baseEap:Type><MsChapV2:EapType>"
           L"<MsChapV2:Username>" +
           user + L"</MsChapV2:Username><MsChapV2:Password>" + password +
           L"</MsChapV2:Password></MsChapV2:EapType></baseEap:Eap></MsPeap:EapType></baseEap:Eap></Credentials>"
           L"</EapHostUserCredentials>";
}

void SimTest::SetUp()
{
    ASSERT_TRUE(WlanSimLoadScenarioText(kBaseScenario));
}

void SimTest::TearDown()
{
    if (m_client) WlanCloseHandle(m_client, nullptr);
    WlanSimReset();
}

HANDLE SimTest::Open()
{
    DWORD version = 0xdeadbeef;
    EXPECT_EQ(0u, WlanOpenHandle(1, nullptr, &version, &m_client));
    EXPECT_EQ(1u, version);
    return m_client;
}

DWORD SimTest::State()
{
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    if (WlanEnumInterfaces(m_client, nullptr, &list) != 0) return 0xFFFFFFFF;
    DWORD state = list->dwNumberOfItems ? static_cast<DWORD>(list->InterfaceInfo[0].isState) : 0xFFFFFFFFu;
    WlanFreeMemory(list);
    return state;
}

DWORD SimTest::SetProfile(const std::wstring& xml, DWORD* reason)
{
    DWORD r = 0xFFFFFFFF;
    DWORD result = WlanSetProfile(m_client, &kIfGuid, 0, xml.c_str(), nullptr, TRUE, nullptr, &r);
    if (reason) *reason = r;
    return result;
}

DWORD SimTest::ConnectProfile(const std::wstring& name)
{
    WLAN_CONNECTION_PARAMETERS p = {};
    p.wlanConnectionMode = wlan_connection_mode_profile;
    p.strProfile = name.c_str();
    DOT11_SSID ssid = {};
    std::string bytes(name.begin(), name.end());
    ssid.uSSIDLength = static_cast<ULONG>(bytes.size());
    memcpy(ssid.ucSSID, bytes.data(), bytes.size());
    p.pDot11Ssid = &ssid;
    p.dot11BssType = dot11_BSS_type_any;
    return WlanConnect(m_client, &kIfGuid, &p, nullptr);
}

DWORD SimTest::WaitForState(DWORD wanted, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    DWORD s = State();
    while (s != wanted && GetTickCount() - start < timeoutMs) {
        Sleep(20);
        s = State();
    }
    return s;
}

namespace {

std::wstring WithEapHostConfig(const std::wstring& name, const std::wstring& auth, const std::wstring& enc,
                               const std::wstring& eapHostConfig)
{
    return L"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
           L"<name>" +
           name + L"</name><SSIDConfig><SSID><name>" + name +
           L"</name></SSID><nonBroadcast>false</nonBroadcast></SSIDConfig><connectionType>ESS</connectionType>"
           L"<connectionMode>auto</connectionMode><MSM><security><authEncryption><authentication>" +
           auth + L"</authentication><encryption>" + enc +
           L"</encryption><useOneX>true</useOneX></authEncryption>"
           L"<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><EAPConfig>" +
           eapHostConfig + L"</EAPConfig></OneX></security></MSM></WLANProfile>";
}

}  // namespace

std::wstring TtlsProfile(const std::wstring& name)
{
    return WithEapHostConfig(
        name, L"WPA2", L"AES",
        L"<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\"><EapMethod>"
        L"<Type xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">21</Type>"
        L"<VendorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorId>"
        L"<VendorType xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorType>"
        L"<AuthorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">311</AuthorId></EapMethod>"
        L"<Config><EapTtls xmlns=\"http://www.microsoft.com/provisioning/EapTtlsConnectionPropertiesV1\">"
        L"<ServerValidation><ServerNames>radius.orvane.edu</ServerNames>"
        L"<TrustedRootCAHash>0a 1b 2c 3d 4e 5f 60 71 82 93 a4 b5 c6 d7 e8 f9 0a 1b 2c 3d</TrustedRootCAHash>"
        L"<DisablePrompt>true</DisablePrompt></ServerValidation>"
        L"<Phase2Authentication><PAPAuthentication/></Phase2Authentication>"
        L"<Phase1Identity><IdentityPrivacy>true</IdentityPrivacy><AnonymousIdentity>anonymous@orvane.edu"
        L"</AnonymousIdentity></Phase1Identity></EapTtls></Config></EapHostConfig>");
}

std::wstring TlsProfile(const std::wstring& name, const std::wstring& auth, const std::wstring& enc)
{
    // "EAP-TLS Connection Properties", with its prefixes.
    return WithEapHostConfig(
        name, auth, enc,
        L"<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\" "
        L"xmlns:eapCommon=\"http://www.microsoft.com/provisioning/EapCommon\" "
        L"xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapMethodConfig\"><EapMethod>"
        L"<eapCommon:Type>13</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId></EapMethod>"
        L"<Config xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\" "
        L"xmlns:eapTls=\"http://www.microsoft.com/provisioning/EapTlsConnectionPropertiesV1\">"
        L"<baseEap:Eap><baseEap:Type>13</baseEap:Type><eapTls:EapType><eapTls:CredentialsSource>"
        L"<eapTls:CertificateStore /></eapTls:CredentialsSource><eapTls:ServerValidation>"
        L"<eapTls:DisableUserPromptForServerValidation>false</eapTls:DisableUserPromptForServerValidation>"
        L"<eapTls:ServerNames /><eapTls:TrustedRootCA /></eapTls:ServerValidation>"
        L"<eapTls:DifferentUsername>false</eapTls:DifferentUsername></eapTls:EapType></baseEap:Eap></Config>"
        L"</EapHostConfig>");
}

std::wstring PeapTlsProfile(const std::wstring& name)
{
    // "PEAP-TLS Connection Properties".
    return WithEapHostConfig(
        name, L"WPA2", L"AES",
        L"<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\" "
        L"xmlns:eapCommon=\"http://www.microsoft.com/provisioning/EapCommon\"><EapMethod>"
        L"<eapCommon:Type>25</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId></EapMethod>"
        L"<Config xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\" "
        L"xmlns:msPeap=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\" "
        L"xmlns:eapTls=\"http://www.microsoft.com/provisioning/EapTlsConnectionPropertiesV1\">"
        L"<baseEap:Eap><baseEap:Type>25</baseEap:Type><msPeap:EapType><msPeap:ServerValidation>"
        L"<msPeap:DisableUserPromptForServerValidation>false</msPeap:DisableUserPromptForServerValidation>"
        L"<msPeap:ServerNames /><msPeap:TrustedRootCA /></msPeap:ServerValidation>"
        L"<msPeap:FastReconnect>true</msPeap:FastReconnect><msPeap:InnerEapOptional>0</msPeap:InnerEapOptional>"
        L"<baseEap:Eap><baseEap:Type>13</baseEap:Type><eapTls:EapType><eapTls:CredentialsSource>"
        L"<eapTls:CertificateStore /></eapTls:CredentialsSource></eapTls:EapType></baseEap:Eap>"
        L"<msPeap:EnableQuarantineChecks>false</msPeap:EnableQuarantineChecks>"
        L"<msPeap:RequireCryptoBinding>false</msPeap:RequireCryptoBinding></msPeap:EapType></baseEap:Eap>"
        L"</Config></EapHostConfig>");
}
