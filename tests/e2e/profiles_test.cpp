// Profiles through Orvane.exe against a service as strict as Windows: WPA3
// and OWE networks, pass phrases checked before anything is written, a
// refused profile ending the attempt, and never a weaker profile than the
// one already installed (group policy, an institution's installer, a policy
// that keeps all-user profiles for administrators).

#include "StorySupport.h"

using namespace e2e;

namespace {

const std::wstring kSuccess = kSuccessText;
const std::wstring kUnsupported = kUnsupportedNetworkText;
const std::wstring kBadPassPhrase = kBadPassPhraseText;
const std::wstring kRefused = ExpectedText(AttemptOutcome::Kind::ProfileRefused);

const char kEduroam[] =
    "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
    "accept_user = user@example.edu\naccept_password = Pa55-w0rd!\ntimeline = associating:100, authenticating:100\n";

// An institution's installer profile: checks the server's name and root.
const char kInstallerXml[] =
    "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
    "<name>eduroam</name><SSIDConfig><SSID><name>eduroam</name></SSID></SSIDConfig>"
    "<connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security><authEncryption>"
    "<authentication>WPA2</authentication><encryption>AES</encryption><useOneX>true</useOneX></authEncryption>"
    "<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><authMode>user</authMode><EAPConfig>"
    "<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\"><EapMethod>"
    "<Type xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">25</Type>"
    "<VendorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorId>"
    "<VendorType xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorType>"
    "<AuthorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</AuthorId></EapMethod>"
    "<Config><Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\"><Type>25</Type>"
    "<EapType xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\"><ServerValidation>"
    "<DisableUserPromptForServerValidation>true</DisableUserPromptForServerValidation>"
    "<ServerNames>radius.example.edu</ServerNames>"
    "<TrustedRootCA>0123456789ABCDEF0123456789ABCDEF01234567</TrustedRootCA></ServerValidation>"
    "<FastReconnect>true</FastReconnect><InnerEapOptional>false</InnerEapOptional>"
    "<Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\"><Type>26</Type>"
    "<EapType xmlns=\"http://www.microsoft.com/provisioning/MsChapV2ConnectionPropertiesV1\">"
    "<UseWinLogonCredentials>false</UseWinLogonCredentials></EapType></Eap>"
    "<EnableQuarantineChecks>false</EnableQuarantineChecks><RequireCryptoBinding>false</RequireCryptoBinding>"
    "<PeapExtensions><PerformServerValidation xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">true"
    "</PerformServerValidation><AcceptServerName xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">true"
    "</AcceptServerName></PeapExtensions></EapType></Eap></Config></EapHostConfig></EAPConfig></OneX></security></MSM>"
    "</WLANProfile>";

// Other installers' eduroam: EAP-TTLS with a trusted root's hash and no
// prompt, and EAP-TLS as in Microsoft's "EAP-TLS Connection Properties".
const char kTtlsXml[] =
    "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
    "<name>eduroam</name><SSIDConfig><SSID><name>eduroam</name></SSID><nonBroadcast>false</nonBroadcast>"
    "</SSIDConfig><connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security>"
    "<authEncryption><authentication>WPA2</authentication><encryption>AES</encryption><useOneX>true</useOneX>"
    "</authEncryption><OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><EAPConfig>"
    "<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\"><EapMethod>"
    "<Type xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">21</Type>"
    "<VendorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorId>"
    "<VendorType xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorType>"
    "<AuthorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">311</AuthorId></EapMethod>"
    "<Config><EapTtls xmlns=\"http://www.microsoft.com/provisioning/EapTtlsConnectionPropertiesV1\">"
    "<ServerValidation><ServerNames>radius.example.edu</ServerNames>"
    "<TrustedRootCAHash>01 23 45 67 89 ab cd ef 01 23 45 67 89 ab cd ef 01 23 45 67</TrustedRootCAHash>"
    "<DisablePrompt>true</DisablePrompt></ServerValidation>"
    "<Phase2Authentication><MSCHAPv2Authentication><UseWinlogonCredentials>false</UseWinlogonCredentials>"
    "</MSCHAPv2Authentication></Phase2Authentication><Phase1Identity><IdentityPrivacy>true</IdentityPrivacy>"
    "<AnonymousIdentity>anonymous@example.edu</AnonymousIdentity></Phase1Identity></EapTtls></Config>"
    "</EapHostConfig></EAPConfig></OneX></security></MSM></WLANProfile>";

const char kTlsXml[] =
    "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
    "<name>eduroam</name><SSIDConfig><SSID><name>eduroam</name></SSID></SSIDConfig>"
    "<connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security>"
    "<authEncryption><authentication>WPA2</authentication><encryption>AES</encryption><useOneX>true</useOneX>"
    "</authEncryption><OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><EAPConfig>"
    "<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\" "
    "xmlns:eapCommon=\"http://www.microsoft.com/provisioning/EapCommon\"><EapMethod>"
    "<eapCommon:Type>13</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId></EapMethod>"
    "<Config xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\" "
    "xmlns:eapTls=\"http://www.microsoft.com/provisioning/EapTlsConnectionPropertiesV1\">"
    "<baseEap:Eap><baseEap:Type>13</baseEap:Type><eapTls:EapType><eapTls:CredentialsSource>"
    "<eapTls:CertificateStore /></eapTls:CredentialsSource><eapTls:ServerValidation>"
    "<eapTls:DisableUserPromptForServerValidation>true</eapTls:DisableUserPromptForServerValidation>"
    "<eapTls:ServerNames>radius.example.edu</eapTls:ServerNames>"
    "<eapTls:TrustedRootCA>01 23 45 67 89 ab cd ef 01 23 45 67 89 ab cd ef 01 23 45 67 </eapTls:TrustedRootCA>"
    "</eapTls:ServerValidation><eapTls:DifferentUsername>false</eapTls:DifferentUsername></eapTls:EapType>"
    "</baseEap:Eap></Config></EapHostConfig></EAPConfig></OneX></security></MSM></WLANProfile>";

bool Has(const std::string& journal, const std::string& text)
{
    return journal.find(text) != std::string::npos;
}

}  // namespace

TEST(Profiles, EnterpriseLoginTheStrictServiceAcceptsWithARoutableOuterIdentity)
{
    Session s = StartStory(L"strict-peap", kIdleAdapter + kEduroam);
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccess);
    EXPECT_TRUE(WaitUntil([&] { return Connected(s.dialog); }));
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                               {"flags=0", "name=\"eduroam\"", "auth=WPA2", "onex=1",
                                "servers=\"\" roots=0 accept_server_name=0 no_server_prompt=0", "-> 0 reason=0"}))
        << journal;
    // The realm routes the request; the user's name stays inside the tunnel.
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfileEapXmlUserData",
                               {"Username=\"user@example.edu\"", "RoutingIdentity=\"anonymous@example.edu\"",
                                "LogonDomain=\"\"", "(matches) -> 0"}))
        << journal;
    EndStory(s);
    // eduroam is in range: the PC does not go asking for it by name
    // wherever it is, which is what a fake access point waits for.
    const Sandbox::LogFile log = s.box->ReadLog();
    EXPECT_NE(log.text.find(L"<nonBroadcast>false</nonBroadcast>"), std::wstring::npos);
    EXPECT_EQ(log.text.find(L"<nonBroadcast>true</nonBroadcast>"), std::wstring::npos);
}

TEST(Profiles, Wpa3NetworksGetFittingProfiles)
{
    const std::string scenario =
        kIdleAdapter +
        "[network]\nssid = Home-SAE\nauth = WPA3_SAE\ncipher = CCMP\nsecurity = yes\n"
        "accept_passphrase = sae-phrase-42\ntimeline = associating:100, authenticating:100\n"
        "[network]\nssid = eduroam\nauth = WPA3_ENT\ncipher = CCMP\nsecurity = yes\n"
        "accept_user = alice\naccept_password = Pa55-w0rd!\ntimeline = associating:100, authenticating:100\n";
    {
        SCOPED_TRACE("WPA3-Personal");
        Session s = StartStory(L"wpa3-sae", scenario);
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_EQ(LoginMessage(s, L"Home-SAE", L"me", L"sae-phrase-42"), kSuccess);
        const std::string journal = s.box->ReadJournal();
        EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                                   {"name=\"Home-SAE\"", "auth=WPA3SAE", "enc=AES", "onex=0", "(matches)", "-> 0"}))
            << journal;
        EndStory(s);
    }
    {
        SCOPED_TRACE("WPA3-Enterprise eduroam");
        Session s = StartStory(L"wpa3-ent", scenario);
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_EQ(LoginMessage(s, L"eduroam", L"alice", kPassword), kSuccess);
        const std::string journal = s.box->ReadJournal();
        EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                                   {"name=\"eduroam\"", "auth=WPA3ENT", "enc=AES", "onex=1", "-> 0"}))
            << journal;
        EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfileEapXmlUserData",
                                   {"Username=\"alice\"", "RoutingIdentity=\"eduroam\"", "(matches) -> 0"}))
            << journal;
        EndStory(s);
    }
}

TEST(Profiles, RefusedBeforeAnythingIsWritten)
{
    const std::string scenario =
        kIdleAdapter + "[network]\nssid = Odd-Net\nauth = 0x80000001\ncipher = CCMP\nsecurity = yes\n"
                                "[network]\nssid = Home-PSK\nauth = WPA2PSK\ncipher = CCMP\nsecurity = yes\n"
                                "accept_passphrase = 0123456789abcdef0123456789abcdef0123456789abcdef0123456789ABCDEF\n"
                                "timeline = associating:100, authenticating:100\n";
    Session s = StartStory(L"refused-early", scenario);
    ASSERT_NE(s.dialog, nullptr);
    const struct {
        const wchar_t* network;
        const wchar_t* password;
        std::wstring message;
    } cases[] = {
        {L"Odd-Net", L"whatever-1", kUnsupported},
        {L"Home-PSK", L"1234567", kBadPassPhrase},
        {L"Home-PSK", L"\x5BC6\x7801\x5BC6\x7801\x5BC6\x7801\x5BC6\x7801", kBadPassPhrase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.network) + " / " + WideToUtf8(c.password));
        const size_t before = s.box->ReadJournal().size();
        EXPECT_EQ(LoginMessage(s, c.network, L"me", c.password), c.message);
        // The inputs are back and the service was asked for nothing.
        EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
        EXPECT_TRUE(s.app->NoMessageBoxFor(500));
        const std::string since = JournalSince(*s.box, before);
        EXPECT_FALSE(Has(since, "WlanSetProfile")) << since;
        EXPECT_FALSE(Has(since, "WlanConnect")) << since;
    }
    // 64 hex digits are the network key itself.
    EXPECT_EQ(LoginMessage(s, L"Home-PSK", L"me", L"0123456789abcdef0123456789abcdef0123456789abcdef0123456789ABCDEF"),
              kSuccess);
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", {"name=\"Home-PSK\"", "auth=WPA2PSK", "(matches)", "-> 0"}))
        << journal;
    EndStory(s);
    const Sandbox::LogFile log = s.box->ReadLog();
    EXPECT_NE(log.text.find(L"<keyType>networkKey</keyType>"), std::wstring::npos);
    EXPECT_EQ(log.text.find(L"0123456789abcdef0123"), std::wstring::npos) << "the key is in log.txt";
}

TEST(Profiles, ARefusedProfileEndsTheAttemptWithItsOwnMessage)
{
    const std::string scenario =
        kIdleAdapter + kEduroam + "[fault]\ncall = WlanSetProfile\nerror = 1206\nat = 1\n";
    Session s = StartStory(L"refused-profile", scenario);
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kRefused);
    EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
    EXPECT_TRUE(s.app->NoMessageBoxFor(1500)) << "a further report followed the refusal";
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", {"-> 1206"})) << journal;
    EXPECT_FALSE(Has(journal, "WlanSetProfileEapXmlUserData")) << journal;
    EXPECT_FALSE(Has(journal, "WlanConnect ")) << journal;
    EndStory(s);
    const Sandbox::LogFile log = s.box->ReadLog();
    EXPECT_NE(log.text.find(L"创建连接失败"), std::wstring::npos);
    EXPECT_NE(log.text.find(L"The reason is unknown."), std::wstring::npos) << "the platform's reason is not logged";
}

TEST(Profiles, AGroupPolicyEduroamIsUsedAsItIs)
{
    const std::string scenario = kIdleAdapter + kEduroam +
                                 "[profile]\nname = eduroam\nssid = eduroam\nauthentication = WPA2\nencryption = AES\n"
                                 "onex = yes\nscope = group_policy\n";
    Session s = StartStory(L"gp-eduroam", scenario);
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccess);
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanGetProfile", {"name=\"eduroam\"", "-> 0 flags=1"})) << journal;
    EXPECT_FALSE(Has(journal, "WlanSetProfile handle")) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfileEapXmlUserData", {"profile=\"eduroam\"", "(matches) -> 0"}))
        << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanConnect", {"profile=\"eduroam\"", "-> 0"})) << journal;
    EndStory(s);
}

TEST(Profiles, AnInstallersServerChecksAreKept)
{
    const std::string scenario = kIdleAdapter + kEduroam + "[profile]\nxml = " + kInstallerXml + "\n";
    Session s = StartStory(L"installer-eduroam", scenario);
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccess);
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile",
                               {"name=\"eduroam\"",
                                "servers=\"radius.example.edu\" roots=1 accept_server_name=1 "
                                "no_server_prompt=1",
                                "-> 0"}))
        << journal;
    EndStory(s);
}

TEST(Profiles, APerUserProfileWhenAllUserProfilesAreForAdministrators)
{
    std::string adapter = kIdleAdapter;
    adapter += "deny_all_user_profiles = yes\n";
    Session s = StartStory(L"per-user", adapter + kEduroam);
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccess);
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", {"flags=0", "-> 5"})) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", {"flags=2", "name=\"eduroam\"", "-> 0"})) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfileEapXmlUserData", {"profile=\"eduroam\"", "(matches) -> 0"}))
        << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanConnect", {"profile=\"eduroam\"", "-> 0"})) << journal;
    EndStory(s);
}

TEST(Profiles, AnotherInstallersMethodIsLeftAlone)
{
    const struct {
        const char* what;
        const char* xml;
        const wchar_t* method;
    } cases[] = {
        {"EAP-TTLS", kTtlsXml, L"EAP-TTLS"},
        {"EAP-TLS", kTlsXml, L"EAP-TLS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string scenario = kIdleAdapter + kEduroam + "[profile]\nxml = " + c.xml + "\n";
        Session s = StartStory(L"other-method", scenario);
        ASSERT_NE(s.dialog, nullptr);
        EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), OtherMethodText(c.method));
        // The inputs are back, and nothing was written or connected.
        EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
        EXPECT_TRUE(s.app->NoMessageBoxFor(1000)) << "a further report followed";
        const std::string journal = s.box->ReadJournal();
        EXPECT_TRUE(JournalHasLine(journal, "WlanGetProfile", {"name=\"eduroam\"", "-> 0"})) << journal;
        EXPECT_FALSE(Has(journal, "WlanSetProfile handle")) << journal;
        EXPECT_FALSE(Has(journal, "WlanSetProfileEapXmlUserData")) << journal;
        EXPECT_FALSE(Has(journal, "WlanConnect ")) << journal;
        EndStory(s);
        const Sandbox::LogFile log = s.box->ReadLog();
        EXPECT_NE(log.text.find(std::wstring(L"已安装的配置使用") + c.method + L",不改写:eduroam"), std::wstring::npos)
            << "log.txt does not name the stored method";
    }
}

TEST(Profiles, AnAdministratorsAllUserEduroamServesAsItIs)
{
    // All-user profiles are the administrators' here: the user's write is
    // refused, and a per-user one of the name could not replace it (183).
    std::string adapter = kIdleAdapter;
    adapter += "deny_all_user_profiles = yes\n";
    const std::string scenario = adapter + kEduroam + "[profile]\nscope = all_user\nxml = " + kInstallerXml + "\n";
    Session s = StartStory(L"admin-eduroam", scenario);
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccess);
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanGetProfile", {"name=\"eduroam\"", "-> 0 flags=0"})) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", {"flags=0", "-> 5"})) << journal;
    EXPECT_FALSE(JournalHasLine(journal, "WlanSetProfile", {"flags=2"})) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfileEapXmlUserData", {"profile=\"eduroam\"", "(matches) -> 0"}))
        << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanConnect", {"profile=\"eduroam\"", "-> 0"})) << journal;
    EndStory(s);
}

TEST(Profiles, APerUserEduroamFromBeforeIsRewrittenAsPerUser)
{
    const std::string scenario = kIdleAdapter + kEduroam +
                                 "[profile]\nname = eduroam\nssid = eduroam\nauthentication = WPA2\nencryption = AES\n"
                                 "onex = yes\nscope = user\n";
    Session s = StartStory(L"per-user-before", scenario);
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(LoginMessage(s, L"eduroam", L"user@example.edu", kPassword), kSuccess);
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanGetProfile", {"name=\"eduroam\"", "-> 0 flags=2"})) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", {"flags=2", "name=\"eduroam\"", "-> 0"})) << journal;
    EXPECT_FALSE(JournalHasLine(journal, "WlanSetProfile", {"flags=0"})) << journal;
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfileEapXmlUserData", {"profile=\"eduroam\"", "(matches) -> 0"}))
        << journal;
    EndStory(s);
}

TEST(Profiles, Wpa3192BitAndWpa3PersonalKeys)
{
    const std::string scenario =
        kIdleAdapter +
        "[network]\nssid = Suite-B\nauth = WPA3\ncipher = GCMP_256\nsecurity = yes\n"
        "[network]\nssid = Home-SAE\nauth = WPA3_SAE\ncipher = CCMP\nsecurity = yes\n"
        "accept_passphrase = sae-phrase-42\ntimeline = associating:100, authenticating:100\n";
    Session s = StartStory(L"wpa3-keys", scenario);
    ASSERT_NE(s.dialog, nullptr);
    const struct {
        const wchar_t* network;
        const wchar_t* password;
        std::wstring message;
    } cases[] = {
        // 192-bit mode takes EAP-TLS alone; the tool writes PEAP only.
        {L"Suite-B", L"Pa55-w0rd!", kUnsupported},
        // WPA3SAE takes a pass phrase, never a 64-digit network key.
        {L"Home-SAE", L"0123456789abcdef0123456789abcdef0123456789abcdef0123456789ABCDEF", kBadWpa3PassPhraseText},
        {L"Home-SAE", L"1234567", kBadWpa3PassPhraseText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.network));
        const size_t before = s.box->ReadJournal().size();
        EXPECT_EQ(LoginMessage(s, c.network, L"me", c.password), c.message);
        EXPECT_TRUE(WaitUntil([&] { return Idle(s.dialog); }));
        const std::string since = JournalSince(*s.box, before);
        EXPECT_FALSE(Has(since, "WlanSetProfile")) << since;
        EXPECT_FALSE(Has(since, "WlanConnect")) << since;
    }
    EXPECT_EQ(LoginMessage(s, L"Home-SAE", L"me", L"sae-phrase-42"), kSuccess);
    const std::string journal = s.box->ReadJournal();
    EXPECT_TRUE(JournalHasLine(journal, "WlanSetProfile", {"name=\"Home-SAE\"", "auth=WPA3SAE", "(matches)", "-> 0"}))
        << journal;
    EndStory(s);
    const Sandbox::LogFile log = s.box->ReadLog();
    EXPECT_NE(log.text.find(L"<keyType>passPhrase</keyType>"), std::wstring::npos);
    EXPECT_EQ(log.text.find(L"sae-phrase-42"), std::wstring::npos) << "the pass phrase is in log.txt";
}
