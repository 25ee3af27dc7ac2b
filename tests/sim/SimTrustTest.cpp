// Whether Windows trusts the RADIUS server, as each version decides it:
// Windows 10's three notification cases ("Extensible Authentication Protocol
// (EAP) for network access", PEAP, Notifications before connecting),
// Windows 11's rules ("EAP - What's changed in Windows 11"), the user's
// answer to Windows' question, the thumbprint Windows 11 then keeps in the
// profile, ServerNames as "Connect to these servers" reads them, and the one
// place AllowPromptingWhenServerCANotFound may take in a profile.
#include "SimTestSupport.h"

#include "win/WlanSdkNames.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Made-up thumbprints: none of them is in the Wine prefix's own stores.
const char kRoot[] = "5A0C1D2E3F405162738495A6B7C8D9EAFB0C1D2E";
const char kOtherRoot[] = "0123456789ABCDEF0123456789ABCDEF01234567";
const char kCert[] = "C0FFEE00112233445566778899AABBCCDDEEFF00";
const char kServer[] = "radius.example.edu";

// How the profile's PEAP part checks the server.
struct Checks {
    bool noPrompt = false;          // DisableUserPromptForServerValidation
    bool promptCaNotFound = false;  // AllowPromptingWhenServerCANotFound
    std::wstring names;
    std::vector<std::wstring> roots;
};

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

std::wstring Replaced(std::wstring s, const std::wstring& from, const std::wstring& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(std::wstring::npos, at) << "fixture lacks the text to replace";
    if (at != std::wstring::npos) s.replace(at, from.size(), to);
    return s;
}

const wchar_t kExtensionsEnd[] = L"</AcceptServerName></PeapExtensions>";

std::wstring AllowPrompting(const std::wstring& value)
{
    return L"<AllowPromptingWhenServerCANotFound "
           L"xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV3\">" +
           value + L"</AllowPromptingWhenServerCANotFound>";
}

std::wstring ExtensionsV2(const std::wstring& content)
{
    return L"<PeapExtensionsV2 xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">" +
           content + L"</PeapExtensionsV2>";
}

std::wstring Profile(const Checks& c)
{
    std::wstring validation = L"<ServerValidation><DisableUserPromptForServerValidation>" +
                              std::wstring(c.noPrompt ? L"true" : L"false") +
                              L"</DisableUserPromptForServerValidation><ServerNames>" + c.names + L"</ServerNames>";
    for (const std::wstring& r : c.roots) validation += L"<TrustedRootCA>" + r + L"</TrustedRootCA>";
    validation += L"</ServerValidation>";
    std::wstring xml = EnterpriseProfile(L"eduroam");
    const size_t begin = xml.find(L"<ServerValidation>");
    const size_t end = xml.find(L"</ServerValidation>") + std::wstring(L"</ServerValidation>").size();
    xml.replace(begin, end - begin, validation);
    if (c.promptCaNotFound)
        xml = Replaced(xml, kExtensionsEnd,
                       L"</AcceptServerName>" + ExtensionsV2(AllowPrompting(L"true")) + L"</PeapExtensions>");
    return xml;
}

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The eduroam network of kBaseScenario, served by kServer under kRoot, with
// the Windows of `windows` and more keys of the network.
std::string Scenario(const std::string& windows, const std::string& network)
{
    std::string s = kBaseScenario;
    const std::string tail = "timeline = associating:100, authenticating:100\n";
    s.insert(s.find(tail) + tail.size(), std::string("server_root = ") + kRoot + "\nserver_name = " + kServer +
                                             "\nserver_cert = " + kCert + "\n" + network);
    // kBaseScenario ends in its [windows] section: the version's keys join it.
    EXPECT_TRUE(EndsWith(s, "[windows]\nself_connect = no\n"));
    return s + windows;
}

// The journal's line that starts with `head`, from the `nth` (1-based) one on.
std::string Line(const std::string& journal, const std::string& head, int nth = 1)
{
    size_t at = std::string::npos;
    size_t from = 0;
    for (int k = 0; k < nth; ++k) {
        at = journal.find("\n" + head, from);
        if (at == std::string::npos) return std::string();
        from = at + 1;
    }
    return journal.substr(at + 1, journal.find('\n', at + 1) - at - 1);
}

class TrustTest : public SimTest {
protected:
    // Loads the scenario, stores the profile with the right credentials and
    // connects once.
    void Connect(const std::string& scenario, const std::wstring& profile)
    {
        ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str())) << scenario;
        m_client = nullptr;
        Open();
        ASSERT_EQ(0u, SetProfile(profile));
        StoreCredentials();
        ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
    }

    void StoreCredentials()
    {
        const std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", L"orvane-demo");
        ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
    }

    std::wstring StoredXml()
    {
        LPWSTR xml = nullptr;
        DWORD flags = 0;
        if (WlanGetProfile(m_client, &kIfGuid, L"eduroam", nullptr, &xml, &flags, nullptr) != 0) return L"";
        std::wstring text = xml;
        WlanFreeMemory(xml);
        return text;
    }

    void Close()
    {
        WlanCloseHandle(m_client, nullptr);
        m_client = nullptr;
    }
};

}  // namespace

// Each version's verdict for the notification case of the profile, where the
// server's root is, and what the user answers: the server line says what
// Windows decided and why, the timeline how the 802.1X exchange ends.
TEST_F(TrustTest, EachVersionDecidesItsNotificationCases)
{
    const std::string v10 = "version = 10\n";
    const std::string v11 = "version = 11\n";
    const std::string rootOnPc10 = v10 + "user_roots = " + kRoot + "\n";
    const std::string rootOnPc11 = v11 + "machine_roots = " + kOtherRoot + ", " + kRoot + "\n";
    Checks alone;  // "Tell user if the server name or root certificate isn't specified"
    Checks never;  // "Do not ask user to authorize new servers or trusted CAs"
    never.noPrompt = true;
    Checks always;  // "Tell user if the server's identity can't be verified"
    always.promptCaNotFound = true;
    Checks selected = alone;
    selected.roots = {Wide(kRoot)};
    selected.names = Wide(kServer);
    Checks otherSelected = alone;
    otherSelected.roots = {Wide(kOtherRoot)};
    Checks wrongName = never;
    wrongName.roots = {Wide(kRoot)};
    wrongName.names = L"nps.example.edu";
    Checks learned = never;
    learned.roots = {Wide(kCert)};
    Checks learnedSpaced = never;
    learnedSpaced.roots = {L"c0 ff ee 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff 00"};

    struct Case {
        const char* what;
        std::string windows;
        std::string network;
        Checks checks;
        const char* verdict;   // the server line's end
        const char* timeline;  // onex=... outcome=...
    };
    const Case cases[] = {
        // Windows 10.
        {"10, no root on the PC, false alone: fails unasked", v10, "trust_answer = accept\n", alone,
         "why=root_not_on_pc no_prompt=ca_not_found -> untrusted_root credentials=not_sent",
         "onex=server_cert_untrusted outcome=disconnected reason=327685"},
        {"10, no root on the PC, prompting allowed: accepted", v10, "trust_answer = accept\n", always,
         "why=root_not_on_pc -> accepted credentials=sent", "onex=success outcome=connected"},
        {"10, no root on the PC, prompting allowed: declined", v10, "trust_answer = decline\n", always,
         "why=root_not_on_pc -> declined credentials=not_sent",
         "onex=server_trust_declined outcome=disconnected reason=327697"},
        {"10, no root on the PC, prompting allowed: unanswered", v10, "", always,
         "why=root_not_on_pc -> prompt credentials=not_sent", "onex=waiting_for_user_trust outcome=waits_for_user"},
        {"10, no root on the PC, never ask", v10, "trust_answer = accept\n", never,
         "why=root_not_on_pc no_prompt=prompt_disabled -> untrusted_root credentials=not_sent",
         "onex=server_cert_untrusted outcome=disconnected"},
        {"10, root on the PC, nothing selected", rootOnPc10, "", alone, "why=chain -> trusted credentials=sent",
         "onex=success outcome=connected"},
        {"10, root on the PC, another one selected: asks", rootOnPc10, "trust_answer = accept\n", otherSelected,
         "why=root_not_in_profile -> accepted credentials=sent", "onex=success outcome=connected"},
        {"10, root on the PC, name not listed, never ask", rootOnPc10, "", wrongName,
         "why=name_not_listed no_prompt=prompt_disabled -> name_mismatch credentials=not_sent",
         "onex=server_name_mismatch outcome=disconnected"},
        {"10 reads no server thumbprint in the profile", v10, "", learned,
         "why=root_not_on_pc no_prompt=prompt_disabled -> untrusted_root credentials=not_sent",
         "onex=server_cert_untrusted"},
        // Windows 11.
        {"11, root on the PC but not in the profile: asks", rootOnPc11, "", alone,
         "why=root_not_in_profile -> prompt credentials=not_sent", "onex=waiting_for_user_trust"},
        {"11, root on the PC and in the profile, name listed", rootOnPc11, "", selected,
         "why=chain -> trusted credentials=sent", "onex=success outcome=connected"},
        {"11, the root in the profile but on no store", v11, "trust_answer = accept\n", selected,
         "why=root_not_on_pc no_prompt=ca_not_found -> untrusted_root credentials=not_sent",
         "onex=server_cert_untrusted"},
        {"11, prompting allowed: accepted", v11, "trust_answer = accept\n", always,
         "why=root_not_on_pc -> accepted credentials=sent", "onex=success outcome=connected"},
        {"11, the server's own thumbprint in the profile", v11, "", learned,
         "why=server_cert_in_profile -> trusted (learned) credentials=sent", "onex=success outcome=connected"},
        {"11, the thumbprint as Windows writes it", v11, "", learnedSpaced,
         "why=server_cert_in_profile -> trusted (learned) credentials=sent", "onex=success"},
        {"11, TOD-STRICT never lets Windows ask", v11, "server_tod = strict\ntrust_answer = accept\n", always,
         "why=root_not_on_pc no_prompt=tod_strict -> untrusted_root credentials=not_sent",
         "onex=server_cert_untrusted"},
        {"default is 11", "", "", alone, "why=root_not_on_pc no_prompt=ca_not_found -> untrusted_root", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connect(Scenario(c.windows, c.network), Profile(c.checks));
        const std::string journal = Journal();
        const std::string server = Line(journal, "server {");
        const std::string version = c.windows.find("version = 10") != std::string::npos ? "version=10 " : "version=11 ";
        EXPECT_NE(std::string::npos, server.find(version)) << server;
        EXPECT_NE(std::string::npos, server.find(std::string("cert=") + kCert + " ")) << server;
        EXPECT_TRUE(EndsWith(server, c.verdict) || server.find(std::string(c.verdict) + " ") != std::string::npos)
            << server;
        EXPECT_NE(std::string::npos, Line(journal, "timeline {").find(c.timeline)) << journal;
        Close();
    }
}

// A declined question ends the attempt like a cancelled UI: the network's
// connection_complete carries ONEX_UI_CANCELLED and the interface ends
// disconnected.
TEST_F(TrustTest, ADeclinedQuestionEndsTheAttempt)
{
    Checks always;
    always.promptCaNotFound = true;
    Connect(Scenario("version = 10\n", "trust_answer = decline\n"), Profile(always));
    EXPECT_EQ(static_cast<DWORD>(wlan_interface_state_disconnected),
              WaitForState(wlan_interface_state_disconnected, 3000));
    EXPECT_NE(std::string::npos, Journal().find("reason=327697")) << Journal();
}

// Windows 11 keeps the server the user accepted: WlanGetProfile returns the
// certificate's thumbprint in the PEAP ServerValidation, the profile still
// passes WlanSetProfile, and the next attempt trusts the server without
// asking. Windows 10 keeps nothing. A profile rewritten by WlanSetProfile
// loses what Windows learned.
TEST_F(TrustTest, Windows11KeepsTheAcceptedServerInTheProfile)
{
    Checks always;
    always.promptCaNotFound = true;
    Checks withRoot = always;
    withRoot.roots = {Wide(kOtherRoot)};
    const std::wstring noValidation =
        Replaced(Replaced(Profile(always),
                          L"<DisableUserPromptForServerValidation>false"
                          L"</DisableUserPromptForServerValidation><ServerNames></ServerNames>",
                          L""),
                 L"<ServerValidation></ServerValidation>", L"");
    const std::wstring emptyValidation =
        Replaced(noValidation, L"<FastReconnect>", L"<ServerValidation/><FastReconnect>");
    struct Case {
        const char* what;
        std::wstring profile;
    };
    const Case cases[] = {
        {"checks of its own", Profile(withRoot)},
        {"no ServerValidation", noValidation},
        {"an empty ServerValidation", emptyValidation},
    };
    const std::wstring spaced = L"c0 ff ee 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff 00";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connect(Scenario("version = 11\n", "trust_answer = accept\n"), c.profile);
        EXPECT_NE(std::string::npos, Line(Journal(), "server {").find("-> accepted credentials=sent")) << Journal();
        EXPECT_NE(std::string::npos, Journal().find(std::string("learned {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7} "
                                                                "profile=\"eduroam\" server_cert=") +
                                                    kCert))
            << Journal();
        const std::wstring xml = StoredXml();
        const std::wstring entry =
            L"<TrustedRootCA xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\">" + spaced +
            L"</TrustedRootCA>";
        const size_t at = xml.find(entry);
        ASSERT_NE(std::wstring::npos, at) << std::string(xml.begin(), xml.end());
        EXPECT_EQ(std::wstring::npos, xml.find(entry, at + 1)) << "learned once";
        EXPECT_LT(at, xml.find(L"ServerValidation>", at)) << "inside ServerValidation";
        EXPECT_GT(at, xml.find(L"ServerValidation")) << "inside ServerValidation";
        if (c.profile == cases[0].profile) {
            EXPECT_LT(xml.find(Wide(kOtherRoot)), at) << "after the profile's own roots";
        }

        ASSERT_EQ(0u, WlanDisconnect(m_client, &kIfGuid, nullptr));
        ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
        EXPECT_NE(std::string::npos, Line(Journal(), "server {", 2).find("-> trusted (learned) credentials=sent"))
            << Journal();
        EXPECT_EQ(static_cast<DWORD>(wlan_interface_state_connected),
                  WaitForState(wlan_interface_state_connected, 3000));

        // What Windows returns is a profile WlanSetProfile takes back as it is.
        DWORD reason = 1;
        EXPECT_EQ(0u, SetProfile(xml, &reason));
        EXPECT_EQ(0u, reason);

        // The tool's own rewrite, without the entry, asks again.
        ASSERT_EQ(0u, SetProfile(c.profile));
        StoreCredentials();
        ASSERT_EQ(0u, WlanDisconnect(m_client, &kIfGuid, nullptr));
        ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
        EXPECT_NE(std::string::npos, Line(Journal(), "server {", 3).find("-> accepted")) << Journal();
        Close();
    }

    Connect(Scenario("version = 10\n", "trust_answer = accept\n"), Profile(always));
    EXPECT_EQ(std::string::npos, Journal().find("\nlearned ")) << Journal();
    EXPECT_EQ(Profile(always), StoredXml());
}

// TOD-TOFU: Windows asks at the profile's first attempt only; once the user
// declined, a later attempt fails without asking.
TEST_F(TrustTest, TrustOnFirstUseAsksOnce)
{
    Checks always;
    always.promptCaNotFound = true;
    Connect(Scenario("version = 11\n", "server_tod = tofu\ntrust_answer = decline\n"), Profile(always));
    EXPECT_NE(std::string::npos, Line(Journal(), "server {").find("-> declined")) << Journal();
    EXPECT_EQ(static_cast<DWORD>(wlan_interface_state_disconnected),
              WaitForState(wlan_interface_state_disconnected, 3000));
    ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
    EXPECT_NE(std::string::npos,
              Line(Journal(), "server {", 2).find("no_prompt=tod_tofu -> untrusted_root credentials=not_sent"))
        << Journal();
}

// ServerNames as "Connect to these servers" reads them: ";" separates names;
// a name without "*" is literal and whole; a "*" makes the name a regular
// expression for the whole server name. Windows 10 compares without regard
// to case, Windows 11 (21H2) with it.
TEST_F(TrustTest, ServerNamesAreLiteralUnlessTheyHoldAStar)
{
    struct Case {
        const wchar_t* names;
        const char* server;
        bool on10;
        bool on11;
    };
    const Case cases[] = {
        {L"radius.example.edu", "radius.example.edu", true, true},
        {L"RADIUS.example.edu", "radius.example.edu", true, false},
        {L"nps.example.edu; radius.example.edu", "radius.example.edu", true, true},
        {L"nps.example.edu;;radius2.example.edu", "radius.example.edu", false, false},
        {L"radius.example", "radius.example.edu", false, false},
        {L"example.edu", "radius.example.edu", false, false},
        {L"radius.example.edu", "radiusXexample.edu", false, false},  // a literal dot is a dot
        {L".*\\.example\\.edu", "radius.example.edu", true, true},
        {L"^radius[0-9]*\\.example\\.edu$", "radius2.example.edu", true, true},
        {L".*\\.EXAMPLE\\.edu", "radius.example.edu", true, false},
        {L"nps.*\\.example\\.edu", "radius.example.edu", false, false},
        {L".*\\.example\\.edu", "radius.example.edu.evil.net", false, false},  // the whole name
        {L"*.example.edu", "radius.example.edu", false, false},                // not a valid expression
        {L"Radius Server 1", "Radius Server 1", true, true},                   // subject names may have blanks
        {L"Radius Server.*", "Radius Server 1", true, true},
        {L"Radius Server*", "Radius Server 1", false, false},  // an expression, not a wildcard
    };
    for (const Case& c : cases) {
        for (int version : {10, 11}) {
            SCOPED_TRACE(std::string(c.server) + " against " + std::string(c.names, c.names + wcslen(c.names)) +
                         " on " + std::to_string(version));
            Checks checks;
            checks.noPrompt = true;
            checks.names = c.names;
            checks.roots = {Wide(kRoot)};
            std::string scenario =
                Scenario("version = " + std::to_string(version) + "\nuser_roots = " + kRoot + "\n", "");
            scenario = scenario.replace(scenario.find(std::string("server_name = ") + kServer),
                                        std::string("server_name = ").size() + std::strlen(kServer),
                                        std::string("server_name = ") + c.server);
            Connect(scenario, Profile(checks));
            const bool listed = version == 10 ? c.on10 : c.on11;
            EXPECT_NE(std::string::npos,
                      Line(Journal(), "server {")
                          .find(listed ? "-> trusted credentials=sent" : "-> name_mismatch credentials=not_sent"))
                << Journal();
            Close();
        }
    }
}

// The trust keys of a scenario: the version, the two stores, the server's
// certificate, the answer and the policy take only their own values.
TEST(SimTrustScenario, TheTrustKeysTakeOnlyTheirValues)
{
    const std::string head = "[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\n[network]\nssid = x\n";
    struct Case {
        std::string text;
        bool ok;
    };
    const std::string root = kRoot;
    const Case cases[] = {
        {head + "[windows]\nversion = 10\n", true},
        {head + "[windows]\nversion = 11\nuser_roots =\nmachine_roots = " + root + " , " + kOtherRoot + "\n", true},
        {head + "[windows]\nversion = 12\n", false},
        {head + "[windows]\nversion = 10\n[windows]\nversion = 11\n", false},
        {head + "[windows]\nuser_roots = " + root + ",\n", false},
        {head + "[windows]\nmachine_roots = " + root.substr(2) + "\n", false},
        {head + "[windows]\nmachine_roots = " + root.substr(2) + "ZZ\n", false},
        {head + "server_cert = " + root + "\ntrust_answer = accept\nserver_tod = tofu\n", true},
        {head + "trust_answer = decline\nserver_tod = strict\n", true},
        {head + "trust_answer = none\nserver_tod = none\n", true},
        {head + "trust_answer = yes\n", false},
        {head + "server_tod = loose\n", false},
        {head + "server_cert = 12:34\n", false},
        {head + "[windows]\ncredentials = none\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ok, WlanSimLoadScenarioText(c.text.c_str()) != FALSE) << c.text;
    }
    WlanSimReset();
}

// AllowPromptingWhenServerCANotFound has one place: the V3 element first in
// PEAP's PeapExtensionsV2 ("AllowPromptingWhenServerCANotFound Element",
// "PeapExtensionsTypeV2 Complex Type", the sample LAN profile of "WinPE:
// Network drivers"), a boolean, once. Anywhere else the profile breaks the
// schema.
TEST_F(SimTest, AllowPromptingHasOnePlaceInTheProfile)
{
    const std::wstring base = EnterpriseProfile(L"eduroam");
    const std::wstring inV2Ns =
        L"<AllowPromptingWhenServerCANotFound xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">"
        L"true</AllowPromptingWhenServerCANotFound>";
    const std::wstring v3Extensions =
        L"<PeapExtensionsV3 xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV3\"/>";
    struct Case {
        const char* what;
        std::wstring xml;
        DWORD result;
        const char* journal;  // what the stored profile's line says
    };
    const std::wstring end = L"</AcceptServerName>";
    const Case cases[] = {
        {"its place", Replaced(base, end, end + ExtensionsV2(AllowPrompting(L"true"))), 0, "prompt_ca_not_found=1"},
        {"its place, false", Replaced(base, end, end + ExtensionsV2(AllowPrompting(L"0"))), 0, "prompt_ca_not_found=0"},
        {"before PeapExtensionsV3", Replaced(base, end, end + ExtensionsV2(AllowPrompting(L"1") + v3Extensions)), 0,
         "prompt_ca_not_found=1"},
        {"absent", base, 0, "prompt_ca_not_found=0"},
        {"after PeapExtensionsV3", Replaced(base, end, end + ExtensionsV2(v3Extensions + AllowPrompting(L"true"))),
         ERROR_BAD_PROFILE, nullptr},
        {"twice", Replaced(base, end, end + ExtensionsV2(AllowPrompting(L"true") + AllowPrompting(L"true"))),
         ERROR_BAD_PROFILE, nullptr},
        {"not a boolean", Replaced(base, end, end + ExtensionsV2(AllowPrompting(L"yes"))), ERROR_BAD_PROFILE, nullptr},
        {"the V2 namespace", Replaced(base, end, end + ExtensionsV2(inV2Ns)), ERROR_BAD_PROFILE, nullptr},
        {"straight in PeapExtensions", Replaced(base, end, end + AllowPrompting(L"true")), ERROR_BAD_PROFILE, nullptr},
        {"in ServerValidation", Replaced(base, L"</ServerNames>", L"</ServerNames>" + AllowPrompting(L"true")),
         ERROR_BAD_PROFILE, nullptr},
        {"in the inner method",
         Replaced(base, L"</UseWinLogonCredentials>", L"</UseWinLogonCredentials>" + AllowPrompting(L"true")),
         ERROR_BAD_PROFILE, nullptr},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD reason = 0;
        EXPECT_EQ(c.result, SetProfile(c.xml, &reason));
        if (c.result == ERROR_BAD_PROFILE) {
            EXPECT_EQ(0x80001u, reason);
        }
        if (c.journal) {
            const std::string journal = Journal();
            const std::string last = journal.substr(journal.rfind("\nWlanSetProfile ") + 1);
            EXPECT_NE(std::string::npos, last.substr(0, last.find('\n')).find(c.journal)) << last;
        }
    }
}
