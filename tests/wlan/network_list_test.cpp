// The available-network list against the simulated wireless service: rows and
// their texts, the two SSID readings, the dedupe against stored profiles, and
// every failure with what it leaves behind. Runs twice: system ANSI code page
// 1252 and 936 (see CMakeLists.txt).

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "tests/wlan/wlan_sim_fixture.h"
#include "wlan/NetworkList.h"
#include "wlan/ProfileChoice.h"
#include "wlan/ProfileTemplates.h"

using namespace wlantest;

namespace {

const GUID kGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const char kAdapter[] = "Intel(R) Wi-Fi 6 AX201 160MHz";
const wchar_t kAdapterW[] = L"Intel(R) Wi-Fi 6 AX201 160MHz";

std::string Scenario(const std::string& body)
{
    return std::string("[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
                       "description = ") +
           kAdapter + "\nstate = disconnected\n" + body;
}

bool Cp936()
{
    return GetACP() == 936;
}

// "无线网络" sent as UTF-8 and read in the ANSI code page.
std::wstring Utf8ChineseInAnsi()
{
    return Cp936() ? L"鏃犵嚎缃戠粶" : L"\u00E6\u2014\u00A0\u00E7\u00BA\u00BF\u00E7\u00BD\u2018\u00E7\u00BB\u0153";
}

// "中文" sent as GBK bytes D6 D0 CE C4 and read in the ANSI code page.
std::wstring GbkChineseInAnsi()
{
    return Cp936() ? L"中文" : L"\u00D6\u00D0\u00CE\u00C4";
}

std::vector<std::wstring> Ssids(const std::vector<NetworkEntry>& rows)
{
    std::vector<std::wstring> out;
    for (const NetworkEntry& r : rows) out.push_back(r.ssid);
    return out;
}

std::vector<std::wstring> AnsiSsids(const std::vector<NetworkEntry>& rows)
{
    std::vector<std::wstring> out;
    for (const NetworkEntry& r : rows) out.push_back(r.ansiSsid);
    return out;
}

// Each row carries both readings of its own bytes.
void ExpectParallel(const CWlanManager& m)
{
    for (const NetworkEntry& row : m.m_networks) {
        EXPECT_EQ(FromCodePage(CP_ACP, std::string(reinterpret_cast<const char*>(row.ssidBytes), row.ssidLength)),
                  row.ansiSsid);
    }
}

NetworkEntry Sentinel()
{
    NetworkEntry e;
    e.ssid = L"caller's own row";
    return e;
}

}  // namespace

// The second run of this program must really see code page 936.
TEST(CodePage, MatchesTheLocaleTheProgramRunsIn)
{
    const char* lcAll = getenv("LC_ALL");
    if (lcAll != nullptr && std::string(lcAll).compare(0, 5, "zh_CN") == 0) {
        EXPECT_EQ(936u, GetACP());
    } else {
        EXPECT_EQ(1252u, GetACP());
    }
}

// ---- name tables ---------------------------------------------------------

TEST(NetworkNames, BssTypes)
{
    EXPECT_STREQ(L"Infrastructure", BssTypeName(1));
    EXPECT_STREQ(L"Ad hoc", BssTypeName(2));
    EXPECT_STREQ(L"Any", BssTypeName(3));
    EXPECT_STREQ(L"Unknown BSS type", BssTypeName(0));
    EXPECT_STREQ(L"Unknown BSS type", BssTypeName(4));
}

TEST(NetworkNames, AuthenticationAlgorithms)
{
    struct Case {
        DWORD code;
        const wchar_t* name;
    } cases[] = {
        {1, L"open"},
        {2, L"shared"},
        {3, L"WPA"},
        {4, L"WPAPSK"},
        {5, L"WPA-NONE"},
        {6, L"WPA2"},
        {7, L"WPA2PSK"},
        {0, L"Unknown algorithm"},
        // WPA3 and OWE under their profiles' names.
        {8, L"WPA3ENT192"},
        {9, L"WPA3SAE"},
        {10, L"OWE"},
        {11, L"WPA3ENT"},
        {12, L"Unknown algorithm"},
        {0x7FFFFFFF, L"Unknown algorithm"},
        {0x80000000, L"Vendor-specific algorithm"},
        {0x80000001, L"Vendor-specific algorithm"},
        {0xFFFFFFFF, L"Vendor-specific algorithm"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.name, AuthAlgorithmName(c.code)) << c.code;
}

TEST(NetworkNames, CipherAlgorithms)
{
    struct Case {
        DWORD code;
        const wchar_t* name;
    } cases[] = {
        {0, L"none"},
        {1, L"WEP40"},
        {2, L"TKIP"},
        {3, L"Unknown algorithm"},
        {4, L"AES"},
        {5, L"WEP104"},
        {6, L"Unknown algorithm"},
        {255, L"Unknown algorithm"},
        {256, L"USE-GROUP"},
        {257, L"WEP"},
        {258, L"Unknown algorithm"},
        {0x7FFFFFFF, L"Unknown algorithm"},
        {0x80000000, L"Vendor-specific algorithm"},
        {0x80000100, L"Vendor-specific algorithm"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.name, CipherAlgorithmName(c.code)) << c.code;
}

TEST(NetworkNames, AuthTextSuffixOnlyOnInfrastructure)
{
    struct Case {
        DWORD bss;
        DWORD auth;
        BOOL security;
        const wchar_t* text;
    } cases[] = {
        {1, 1, TRUE, L"open-8021X"},
        {1, 1, FALSE, L"open"},
        {1, 2, TRUE, L"shared"},
        {1, 3, TRUE, L"WPA-企业"},
        {1, 6, TRUE, L"WPA2-企业"},
        {1, 4, TRUE, L"WPAPSK-个人"},
        {1, 7, TRUE, L"WPA2PSK-个人"},
        {1, 5, TRUE, L"WPA-NONE"},
        {1, 0, TRUE, L"Unknown algorithm"},
        {1, 0x80000006, TRUE, L"Vendor-specific algorithm"},
        {1, 8, TRUE, L"WPA3ENT192-企业"},
        {1, 11, TRUE, L"WPA3ENT-企业"},
        {1, 9, TRUE, L"WPA3SAE-个人"},
        {1, 10, TRUE, L"OWE"},
        {2, 9, TRUE, L"WPA3SAE"},
        {2, 6, TRUE, L"WPA2"},
        {2, 7, TRUE, L"WPA2PSK"},
        {2, 1, TRUE, L"open"},
        {3, 6, TRUE, L"WPA2"},
        {0, 7, TRUE, L"WPA2PSK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, AuthText(c.bss, c.auth, c.security))
            << c.bss << "/" << c.auth << "/" << c.security;
}

// ---- rows from the service's records --------------------------------------

TEST_F(ManagerTest, RowsCarryEveryFieldOfTheRecord)
{
    Load(Scenario("[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\nsignal = 88\n"
                  "bss_count = 3\nconnected = yes\n"
                  "[network]\nssid = HomeNet\nauth = WPA2PSK\ncipher = TKIP\nsecurity = yes\n"
                  "[network]\nssid =\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                  "[network]\nssid = 无线网络\nauth = open\ncipher = none\nsecurity = no\n"
                  "[network]\nssid_hex = d6d0cec4\nauth = WPAPSK\ncipher = TKIP\nsecurity = yes\n"
                  "[network]\nssid = abcdefghijklmnopqrstuvwxyz012345\nauth = open\ncipher = WEP\n"
                  "security = yes\n"
                  "[network]\nssid = adhoc-wpa2\nbss_type = adhoc\nauth = WPA2PSK\ncipher = AES\n"
                  "security = yes\n"
                  "[network]\nssid = any\nbss_type = 3\nauth = WPA2\ncipher = 3\nsecurity = yes\n"
                  "[network]\nssid = odd\nbss_type = 9\nauth = 0x80000001\ncipher = 0x80000002\n"
                  "security = yes\n"
                  "[network]\nssid = blocked\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                  "connectable = no\nnot_connectable_reason = 0x20001\n"
                  "[network]\nssid = Stored\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
                  "profile = Stored\n")
             .c_str());
    std::vector<NetworkEntry> list{Sentinel()};
    ASSERT_TRUE(Manager().GetSSIDList(kAdapterW, list));
    const CWlanManager& m = Manager();
    ExpectParallel(m);

    // Bytes that are not UTF-8 are shown in the ANSI reading.
    const std::wstring gbkShown = GbkChineseInAnsi();
    struct Row {
        const wchar_t* ssid;
        const wchar_t* bss;
        const wchar_t* auth;
        const wchar_t* cipher;
        int security, hasProfile, connectable, connected;
        const wchar_t* profile;
        const wchar_t* reason;
    } rows[] = {
        {L"eduroam", L"Infrastructure", L"WPA2-企业", L"AES", 1, 0, 1, 1, L"", L""},
        {L"HomeNet", L"Infrastructure", L"WPA2PSK-个人", L"TKIP", 1, 0, 1, 0, L"", L""},
        {L"", L"Infrastructure", L"WPA2-企业", L"AES", 1, 0, 1, 0, L"", L""},
        {L"无线网络", L"Infrastructure", L"open", L"none", 0, 0, 1, 0, L"", L""},
        {gbkShown.c_str(), L"Infrastructure", L"WPAPSK-个人", L"TKIP", 1, 0, 1, 0, L"", L""},
        {L"abcdefghijklmnopqrstuvwxyz012345", L"Infrastructure", L"open-8021X", L"WEP", 1, 0, 1, 0, L"", L""},
        {L"adhoc-wpa2", L"Ad hoc", L"WPA2PSK", L"AES", 1, 0, 1, 0, L"", L""},
        {L"any", L"Any", L"WPA2", L"Unknown algorithm", 1, 0, 1, 0, L"", L""},
        {L"odd", L"Unknown BSS type", L"Vendor-specific algorithm", L"Vendor-specific algorithm", 1, 0, 1, 0, L"", L""},
        {L"blocked", L"Infrastructure", L"WPA2-企业", L"AES", 1, 0, 0, 0, L"", L"The network is not compatible."},
        {L"Stored", L"Infrastructure", L"WPA2PSK-个人", L"AES", 1, 1, 1, 0, L"Stored", L""},
    };
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), m.m_networks.size());
    for (size_t i = 0; i < m.m_networks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        const NetworkEntry& e = m.m_networks[i];
        if (rows[i].ssid != nullptr) {
            EXPECT_EQ(rows[i].ssid, e.ssid);
        }
        EXPECT_EQ(rows[i].bss, e.bssTypeText);
        EXPECT_EQ(rows[i].auth, e.authText);
        EXPECT_EQ(rows[i].cipher, e.cipherText);
        EXPECT_EQ(rows[i].security, e.securityEnabled);
        EXPECT_EQ(rows[i].hasProfile, e.hasProfile);
        EXPECT_EQ(rows[i].connectable, e.connectable);
        EXPECT_EQ(rows[i].connected, e.connected);
        EXPECT_EQ(rows[i].profile, e.profileName);
        EXPECT_EQ(rows[i].reason, e.reasonText);
    }
    EXPECT_EQ(88u, m.m_networks[0].signalQuality);
    EXPECT_EQ(3u, m.m_networks[0].bssCount);

    // Raw SSID bytes, whatever the decodings made of them.
    EXPECT_EQ(0u, m.m_networks[2].ssidLength);
    EXPECT_EQ(std::string("\xD6\xD0\xCE\xC4"),
              std::string(reinterpret_cast<const char*>(m.m_networks[4].ssidBytes), m.m_networks[4].ssidLength));
    EXPECT_EQ(32u, m.m_networks[5].ssidLength);
    EXPECT_EQ(12u, m.m_networks[3].ssidLength);

    // The ANSI reading.
    EXPECT_EQ(L"eduroam", m.m_networks[0].ansiSsid);
    EXPECT_EQ(L"", m.m_networks[2].ansiSsid);
    EXPECT_EQ(Utf8ChineseInAnsi(), m.m_networks[3].ansiSsid);
    EXPECT_EQ(GbkChineseInAnsi(), m.m_networks[4].ansiSsid);
    // GBK bytes are not UTF-8: the picker shows them in the ANSI reading.
    EXPECT_EQ(m.m_networks[4].ansiSsid, m.m_networks[4].ssid);
    EXPECT_EQ(L"abcdefghijklmnopqrstuvwxyz012345", m.m_networks[5].ansiSsid);

    // The caller gets a copy of the UTF-8 list, its own row gone.
    EXPECT_EQ(Ssids(m.m_networks), Ssids(list));
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(ConsoleLines().empty());
    EXPECT_EQ(L"", FinishAndReadLog());
}

TEST_F(ManagerTest, NoNetworkInRangeGivesAnEmptyListAndSuccess)
{
    Load(Scenario("").c_str());
    std::vector<NetworkEntry> list{Sentinel()};
    EXPECT_TRUE(Manager().GetSSIDList(kAdapterW, list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(Manager().m_networks.empty());
}

TEST_F(ManagerTest, PassingTheManagersOwnListWorks)
{
    Load(Scenario("[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n").c_str());
    EXPECT_TRUE(Manager().GetSSIDList(kAdapterW, Manager().m_networks));
    EXPECT_EQ(std::vector<std::wstring>{L"eduroam"}, Ssids(Manager().m_networks));
    EXPECT_EQ(1u, Manager().m_networks.size());
}

TEST_F(ManagerTest, EachCallRebuildsTheListsFromNothing)
{
    Load(Scenario("[network]\nssid = first\n[network]\nssid = second\n").c_str());
    std::vector<NetworkEntry> list;
    ASSERT_TRUE(Manager().GetSSIDList(kAdapterW, list));
    Load(Scenario("[network]\nssid = third\n").c_str());
    ASSERT_TRUE(Manager().GetSSIDList(kAdapterW, list));
    EXPECT_EQ(std::vector<std::wstring>{L"third"}, Ssids(Manager().m_networks));
    EXPECT_EQ(std::vector<std::wstring>{L"third"}, AnsiSsids(Manager().m_networks));
    EXPECT_EQ(std::vector<std::wstring>{L"third"}, Ssids(list));
}

// ---- dedupe against stored profiles ---------------------------------------

TEST_F(ManagerTest, ProfileRowsReplaceTheRowsOfTheirNetwork)
{
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::wstring> ssids;
        std::vector<int> hasProfile;
    } cases[] = {
        {"profile named like the SSID: one row, the profile's",
         "[network]\nssid = eduroam\nauth = WPA2\nsecurity = yes\n"
         "[profile]\nname = eduroam\nssid = eduroam\n",
         {L"eduroam"},
         {1}},
        {"name differing by case removes nothing",
         "[network]\nssid = eduroam\n[profile]\nname = Eduroam\nssid = eduroam\n",
         {L"eduroam", L"eduroam"},
         {1, 0}},
        {"every plain row of that SSID goes",
         "[network]\nssid = dup\n[network]\nssid = dup\n[network]\nssid = other\n"
         "[profile]\nname = dup\nssid = dup\n",
         {L"dup", L"dup", L"other"},
         {1, 1, 0}},
        {"neighbouring plain rows of one name both go",
         "[network]\nssid = dup\n[network]\nssid = dup\n[network]\nssid = keep\n"
         "[profile]\nname = dup\nssid = out-of-range\n",
         {L"keep"},
         {0}},
        {"no stored profiles: nothing dropped", "[network]\nssid = a\n[network]\nssid = a\n", {L"a", L"a"}, {0, 0}},
        {"profile of a network out of range: nothing dropped",
         "[network]\nssid = a\n[profile]\nname = elsewhere\nssid = elsewhere\n",
         {L"a"},
         {0}},
        {"a hidden network is never dropped", "[network]\nssid =\n[profile]\nname = x\nssid = x\n", {L""}, {0}},
        {"profile stored under the network's UTF-8 name, in any code page",
         "[network]\nssid_hex = e6a0a1e59bade7bd91\n[profile]\nname = 校园网\nssid_hex = e6a0a1e59bade7bd91\n",
         {L"校园网"},
         {1}},
        {"a has-profile row is kept even when another profile has its SSID",
         "[network]\nssid = lab\nprofile = lab-old\n[profile]\nname = lab\nssid = other\n",
         {L"lab"},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(Scenario(c.body).c_str());
        std::vector<NetworkEntry> list;
        ASSERT_TRUE(Manager().GetSSIDList(kAdapterW, list));
        EXPECT_EQ(c.ssids, Ssids(list));
        std::vector<int> flags;
        for (const NetworkEntry& e : list) flags.push_back(e.hasProfile);
        EXPECT_EQ(c.hasProfile, flags);
        ExpectParallel(Manager());
    }
}

// The dedupe compares the ANSI reading: GBK bytes match a profile named "中文"
// only when the system code page is 936.
TEST_F(ManagerTest, DedupeUsesTheAnsiReading)
{
    Load(Scenario("[network]\nssid_hex = d6d0cec4\nauth = WPA2PSK\nsecurity = yes\n"
                  "[profile]\nname = 中文\nssid_hex = d6d0cec4\n")
             .c_str());
    std::vector<NetworkEntry> list;
    ASSERT_TRUE(Manager().GetSSIDList(kAdapterW, list));
    const CWlanManager& m = Manager();
    if (Cp936()) {
        ASSERT_EQ(1u, m.m_networks.size());
        EXPECT_EQ(1, m.m_networks[0].hasProfile);
        EXPECT_EQ(L"中文", m.m_networks[0].ansiSsid);
    } else {
        ASSERT_EQ(2u, m.m_networks.size());
        EXPECT_EQ(GbkChineseInAnsi(), m.m_networks[1].ansiSsid);
        EXPECT_EQ(0, m.m_networks[1].hasProfile);
    }
    EXPECT_EQ(L"中文", m.m_networks[0].profileName);
    ExpectParallel(m);
}

// ---- failures ---------------------------------------------------------------

namespace {

const char kOneNetworkWithProfile[] = "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                                      "[profile]\nname = eduroam\nssid = eduroam\n";

}  // namespace

// Failures before the lists are touched leave everything as it was.
TEST_F(ManagerTest, ListFailuresBeforeTheNetworksLeaveEverything)
{
    struct Case {
        const char* name;
        const wchar_t* call;  // fault, or null
        const wchar_t* description;
        std::vector<std::wstring> console;
        const wchar_t* file;
    } cases[] = {
        {"no client handle", L"WlanOpenHandle", kAdapterW, {L"GetSSIDList 打开无线网失败"}, L"打开无线网失败\n"},
        {"unknown description",
         nullptr,
         L"intel(r) wi-fi 6 ax201 160mhz",
         {L"GetGUIDFromString : guid from ssid failed"},
         L"get guid from ssid failed\n"},
        {"empty description",
         nullptr,
         L"",
         {L"GetGUIDFromString : guid from ssid failed"},
         L"get guid from ssid failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Load(Scenario(std::string(kOneNetworkWithProfile) + "[network]\nssid = other\n").c_str());
        std::vector<NetworkEntry> first;
        ASSERT_TRUE(Manager().GetSSIDList(kAdapterW, first));
        if (c.call != nullptr) WlanSimSetFault(c.call, ERROR_SERVICE_NOT_ACTIVE, 0);

        std::vector<NetworkEntry> list{Sentinel()};
        EXPECT_FALSE(Manager().GetSSIDList(c.description, list));
        EXPECT_EQ(std::vector<std::wstring>{L"caller's own row"}, Ssids(list));
        EXPECT_EQ(Ssids(first), Ssids(Manager().m_networks));
        EXPECT_EQ(first.size(), Manager().m_networks.size());
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(c.console, ConsoleLines());
        EXPECT_EQ(c.file, FinishAndReadLog());
    }
}

TEST_F(ManagerTest, ListGuidLookupThatCannotEnumerateLogsItsOwnLineFirst)
{
    Load(Scenario(kOneNetworkWithProfile).c_str());
    WlanSimSetFault(L"WlanEnumInterfaces", ERROR_SERVICE_NOT_ACTIVE, 0);
    std::vector<NetworkEntry> list{Sentinel()};
    EXPECT_FALSE(Manager().GetSSIDList(kAdapterW, list));
    std::vector<std::wstring> lines = ConsoleLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"GetGUIDFromString error:", lines[0].substr(0, 24));
    EXPECT_EQ(L"GetGUIDFromString : guid from ssid failed", lines[1]);
    EXPECT_EQ(1u, list.size());
    EXPECT_EQ(L"get guid from ssid failed\n", FinishAndReadLog());
}

TEST_F(ManagerTest, AvailableNetworksFailureEmptiesTheListsAndReports)
{
    Load(Scenario(kOneNetworkWithProfile).c_str());
    std::vector<NetworkEntry> first;
    ASSERT_TRUE(Manager().GetSSIDList(kAdapterW, first));
    WlanSimSetFault(L"WlanGetAvailableNetworkList", ERROR_ACCESS_DENIED, 0);

    std::vector<NetworkEntry> list{Sentinel()};
    EXPECT_FALSE(Manager().GetSSIDList(kAdapterW, list));
    EXPECT_EQ(1u, list.size());
    EXPECT_EQ(L"caller's own row", list[0].ssid);
    EXPECT_TRUE(Manager().m_networks.empty());
    EXPECT_TRUE(Manager().m_networks.empty());
    EXPECT_EQ(std::vector<Report>{ListErrorReport(WlanCall::GetAvailableNetworkList, 5)}, Reports());
    EXPECT_EQ(std::vector<std::wstring>{L"GetSSIDList 获取无线网线列表失败:5"}, ConsoleLines());
    EXPECT_EQ(L"获取无线网络列表失败\n", FinishAndReadLog());
}

TEST_F(ManagerTest, ProfileListFailureKeepsTheUnfilteredRowsAndReports)
{
    Load(Scenario(kOneNetworkWithProfile).c_str());
    WlanSimSetFault(L"WlanGetProfileList", ERROR_SERVICE_NOT_ACTIVE, 0);

    std::vector<NetworkEntry> list{Sentinel()};
    EXPECT_FALSE(Manager().GetSSIDList(kAdapterW, list));
    EXPECT_EQ(1u, list.size());
    EXPECT_EQ(L"caller's own row", list[0].ssid);
    // The profile's row and the network's own row, not filtered.
    EXPECT_EQ((std::vector<std::wstring>{L"eduroam", L"eduroam"}), Ssids(Manager().m_networks));
    ExpectParallel(Manager());
    EXPECT_EQ(std::vector<Report>{ListErrorReport(WlanCall::GetProfileList, 1062)}, Reports());
    EXPECT_EQ(std::vector<std::wstring>{L"GetSSIDList 获取profilelist失败:1062"}, ConsoleLines());
    EXPECT_EQ(L"获取profilelist失败\n", FinishAndReadLog());
}

TEST_F(ManagerTest, ListFailureWithoutListenerOnlyLogs)
{
    Load(Scenario(kOneNetworkWithProfile).c_str());
    Manager().m_pListener = nullptr;
    WlanSimSetFault(L"WlanGetProfileList", ERROR_SERVICE_NOT_ACTIVE, 0);
    std::vector<NetworkEntry> list;
    EXPECT_FALSE(Manager().GetSSIDList(kAdapterW, list));
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(1u, ConsoleLines().size());
}

// A large list from the service: every row read, every block released.
TEST_F(ManagerTest, LargeListsAreReadAndReleased)
{
    Load(Scenario("").c_str());
    WlanSimSetListFault(L"WlanGetAvailableNetworkList", WLANSIM_LIST_HUGE, 500, 0);
    WlanSimSetListFault(L"WlanGetProfileList", WLANSIM_LIST_HUGE, 300, 0);
    std::vector<NetworkEntry> list;
    ASSERT_TRUE(Manager().GetSSIDList(kAdapterW, list));
    EXPECT_EQ(500u, list.size());
    EXPECT_EQ(L"net-499", list.back().ssid);
}

// ---- debugger output ---------------------------------------------------------

namespace {

// OutputDebugString raises a continuable exception that a vectored handler
// sees before the system's own handler swallows it.
std::mutex g_debugLock;
std::vector<std::wstring>* g_debugLines = nullptr;

LONG CALLBACK CaptureDebugString(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    const DWORD kWide = 0x4001000A;    // DBG_PRINTEXCEPTION_WIDE_C
    const DWORD kNarrow = 0x40010006;  // DBG_PRINTEXCEPTION_C
    if ((r->ExceptionCode == kWide || r->ExceptionCode == kNarrow) && r->NumberParameters >= 2) {
        std::lock_guard<std::mutex> guard(g_debugLock);
        if (g_debugLines != nullptr) {
            if (r->ExceptionCode == kWide) {
                g_debugLines->push_back(reinterpret_cast<const wchar_t*>(r->ExceptionInformation[1]));
            } else {
                g_debugLines->push_back(
                    FromCodePage(CP_ACP, reinterpret_cast<const char*>(r->ExceptionInformation[1])));
            }
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

TEST_F(ManagerTest, OneDebuggerLinePerNetwork)
{
    Load(Scenario("[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                  "[network]\nssid = cafe\nauth = open\nsecurity = no\n"
                  "[network]\nssid = eduroam\nauth = WPA2\nsecurity = yes\n"
                  "[profile]\nname = eduroam\nssid = eduroam\n")
             .c_str());
    std::vector<std::wstring> lines;
    {
        std::lock_guard<std::mutex> guard(g_debugLock);
        g_debugLines = &lines;
    }
    PVOID handler = AddVectoredExceptionHandler(1, CaptureDebugString);
    std::vector<NetworkEntry> list;
    BOOL ok = Manager().GetSSIDList(kAdapterW, list);
    RemoveVectoredExceptionHandler(handler);
    {
        std::lock_guard<std::mutex> guard(g_debugLock);
        g_debugLines = nullptr;
    }
    ASSERT_TRUE(ok);
    // Wine and older Windows pass the text on in the ANSI code page, where
    // the Chinese suffix may not survive: compare in that form.
    auto ansi = [](const std::wstring& s) { return FromCodePage(CP_ACP, ToCodePage(CP_ACP, s)); };
    // One line per record the service gave, dropped rows included (the
    // service lists eduroam once for its profile and once on its own, twice).
    std::vector<std::wstring> expected = {L"SSID: \teduroam---WPA2-企业\r\n", L"SSID: \teduroam---WPA2-企业\r\n",
                                          L"SSID: \tcafe---open\r\n", L"SSID: \teduroam---WPA2-企业\r\n",
                                          L"SSID: \teduroam---WPA2-企业\r\n"};
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != expected[i]) {
            EXPECT_EQ(ansi(expected[i]), ansi(lines[i])) << i;
        }
    }
}

TEST(NetworkNames, EachAlgorithmGetsItsProfileOrNone)
{
    struct Case {
        DWORD bss;
        DWORD auth;
        int kind;
        const wchar_t* authentication;
        const wchar_t* encryption;
    } cases[] = {
        {1, 6, kProfileEnterprise, L"", L""},
        {1, 7, kProfilePersonal, L"", L""},
        {1, 1, kProfileOpen, L"", L""},
        {2, 6, kProfileOpen, L"", L""},
        // 192-bit mode allows EAP-TLS only ("EAP for network access").
        {1, 8, kProfileUnsupported, L"", L""},
        {2, 8, kProfileUnsupported, L"", L""},
        {1, 9, kProfilePersonal, L"WPA3SAE", L"AES"},
        {1, 10, kProfileOpen, L"OWE", L"AES"},
        {1, 11, kProfileEnterprise, L"WPA3ENT", L"AES"},
        {1, 0, kProfileUnsupported, L"", L""},
        {1, 12, kProfileUnsupported, L"", L""},
        {1, 0x80000001, kProfileUnsupported, L"", L""},
        {2, 0x80000001, kProfileUnsupported, L"", L""},
    };
    for (const Case& c : cases) {
        NetworkEntry row;
        row.bssType = c.bss;
        row.authAlgorithm = c.auth;
        row.authText = AuthText(c.bss, c.auth, TRUE);
        const ProfileChoice choice = ChooseProfile(row);
        EXPECT_EQ(c.kind, choice.kind) << c.bss << "/" << c.auth;
        EXPECT_EQ(c.authentication, choice.authentication) << c.bss << "/" << c.auth;
        EXPECT_EQ(c.encryption, choice.encryption) << c.bss << "/" << c.auth;
        EXPECT_EQ(c.kind == kProfilePersonal && c.auth == 9, choice.passPhraseOnly) << c.bss << "/" << c.auth;
    }
}
