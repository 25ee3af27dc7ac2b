// The manager object, its log file and the interface operations, against the
// simulated wireless service.

#include <gtest/gtest.h>

#include "tests/wlan/wlan_sim_fixture.h"

using namespace wlantest;

namespace {

const GUID kGuidA = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const GUID kGuidB = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {0xDD, 0xDD, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};

const char kTwoInterfaces[] = "[interface]\n"
                              "guid = {11111111-2222-3333-4444-555555555555}\n"
                              "description = Intel(R) Wi-Fi 6 AX201 160MHz\n"
                              "state = connected\n"
                              "[interface]\n"
                              "guid = {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\n"
                              "description = 无线网卡 USB\n"
                              "state = disconnected\n";

// Two interfaces with one description: the first in the service's order wins.
const char kSameDescription[] = "[interface]\n"
                                "guid = {11111111-2222-3333-4444-555555555555}\n"
                                "description = Twin Adapter\n"
                                "state = authenticating\n"
                                "[interface]\n"
                                "guid = {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}\n"
                                "description = Twin Adapter\n"
                                "state = connected\n";

}  // namespace

// ---- construction and the log file ---------------------------------------

TEST(LogPath, BesideTheExecutableOrNothing)
{
    struct Case {
        const wchar_t* module;
        const wchar_t* log;
    } cases[] = {
        {L"C:\\Program Files\\Orvane\\Orvane.exe", L"C:\\Program Files\\Orvane\\log.txt"},
        {L"C:\\Orvane.exe", L"C:\\log.txt"},
        {L"\\\\server\\share\\Orvane.exe", L"\\\\server\\share\\log.txt"},
        {L"Orvane.exe", L""},
        {L"C:/forward/slashes/Orvane.exe", L""},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.log, LogPathForModule(c.module)) << c.module;
}

TEST_F(ManagerTest, FreshLogHoldsOnlyTheByteOrderMark)
{
    EXPECT_TRUE(m_log->IsOpen());
    EndManager();
    EXPECT_EQ(std::string("\xFF\xFE"), ReadBytes(m_dir.File(L"log.txt")));
}

TEST_F(ManagerTest, ExistingLogIsEmptiedAtStart)
{
    EndManager();
    FILE* old = _wfopen(m_dir.File(L"log.txt").c_str(), L"wb");
    ASSERT_NE(nullptr, old);
    fputs("yesterday's lines", old);
    fclose(old);
    NewManager();
    EXPECT_EQ(L"", FinishAndReadLog());
    EXPECT_EQ(std::string("\xFF\xFE"), ReadBytes(m_dir.File(L"log.txt")));
}

TEST_F(ManagerTest, DefaultConstructionOpensTheLogBesideTheExecutable)
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::shared_ptr<CDiagLog> log = OpenDiagLog(LogPathForModule(exe));
    CWlanManager beside(log);
    EXPECT_TRUE(log->IsOpen());
    EXPECT_TRUE(FileExists(LogPathForModule(exe)));
}

// Without a log file every operation still runs and still writes its console
// lines.
TEST_F(ManagerTest, NoFolderOrUnwritableFolderMeansNoLogFileButConsoleLines)
{
    const std::wstring modules[] = {L"Orvane.exe", m_dir.File(L"no such folder\\Orvane.exe")};
    for (const std::wstring& module : modules) {
        WlanSimReset();
        Load(kTwoInterfaces);
        WlanSimSetFault(L"WlanEnumInterfaces", ERROR_SERVICE_NOT_ACTIVE, 0);
        ConsoleCapture console;
        const std::shared_ptr<CDiagLog> log = OpenDiagLog(LogPathForModule(module));
        CWlanManager manager(log);
        EXPECT_FALSE(log->IsOpen());
        std::vector<std::wstring> list;
        EXPECT_FALSE(manager.GetInterfaceList(list));
        EXPECT_EQ(std::vector<std::wstring>{L"GetInterfaceList 查找无线网卡失败"}, console.Lines());
    }
    EXPECT_FALSE(FileExists(m_dir.File(L"no such folder\\log.txt")));
}

// ---- GetInterfaceList ----------------------------------------------------

TEST_F(ManagerTest, InterfaceListAppendsDescriptionsInServiceOrder)
{
    Load(kTwoInterfaces);
    std::vector<std::wstring> list{L"already there"};
    EXPECT_TRUE(Manager().GetInterfaceList(list));
    std::vector<std::wstring> expected{L"already there", L"Intel(R) Wi-Fi 6 AX201 160MHz", L"无线网卡 USB"};
    EXPECT_EQ(expected, list);
    EXPECT_EQ(L"", FinishAndReadLog());
    EXPECT_TRUE(ConsoleLines().empty());
}

TEST_F(ManagerTest, NoInterfaceGivesSuccessAndNothingAppended)
{
    Load("# no interface\n");
    std::vector<std::wstring> list;
    EXPECT_TRUE(Manager().GetInterfaceList(list));
    EXPECT_TRUE(list.empty());
}

TEST_F(ManagerTest, InterfaceListFailures)
{
    struct Case {
        const wchar_t* call;
        const wchar_t* file;
        const wchar_t* console;
    } cases[] = {
        {L"WlanOpenHandle", L"打开无线网卡句柄失败\n", L"GetInterfaceList 打开无线网卡句柄失败"},
        {L"WlanEnumInterfaces", L"查找无线网卡失败\n", L"GetInterfaceList 查找无线网卡失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ToCodePage(CP_UTF8, c.call));
        TearDown();
        SetUp();
        Load(kTwoInterfaces);
        WlanSimSetFault(c.call, ERROR_SERVICE_NOT_ACTIVE, 0);
        std::vector<std::wstring> list{L"kept"};
        EXPECT_FALSE(Manager().GetInterfaceList(list));
        EXPECT_EQ(std::vector<std::wstring>{L"kept"}, list);
        EXPECT_EQ(std::vector<std::wstring>{c.console}, ConsoleLines());
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(c.file, FinishAndReadLog());
        EXPECT_EQ(0u, WlanSimOpenHandleCount());
    }
}

// ---- GetGUIDFromString ---------------------------------------------------

TEST_F(ManagerTest, GuidLookupIsExactAndTakesTheFirstMatch)
{
    struct Case {
        const char* scenario;
        const wchar_t* text;
        BOOL found;
        GUID guid;
    } cases[] = {
        {kTwoInterfaces, L"Intel(R) Wi-Fi 6 AX201 160MHz", TRUE, kGuidA},
        {kTwoInterfaces, L"无线网卡 USB", TRUE, kGuidB},
        {kTwoInterfaces, L"intel(r) wi-fi 6 ax201 160mhz", FALSE, {}},
        {kTwoInterfaces, L"Intel(R) Wi-Fi 6 AX201", FALSE, {}},
        {kTwoInterfaces, L"Intel(R) Wi-Fi 6 AX201 160MHz ", FALSE, {}},
        {kTwoInterfaces, L"", FALSE, {}},
        {kSameDescription, L"Twin Adapter", TRUE, kGuidA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ToCodePage(CP_UTF8, c.text));
        Load(c.scenario);
        CWlanClientHandle client;
        ASSERT_EQ(0u, client.Open());
        const GUID untouched = {0x5A5A5A5A, 0x5A5A, 0x5A5A, {1, 2, 3, 4, 5, 6, 7, 8}};
        GUID guid = untouched;
        EXPECT_EQ(c.found, Manager().GetGUIDFromString(client.Get(), c.text, &guid));
        EXPECT_TRUE(SameGuid(c.found ? c.guid : untouched, guid));
    }
    EXPECT_TRUE(ConsoleLines().empty());
    EXPECT_EQ(L"", FinishAndReadLog());
}

TEST_F(ManagerTest, GuidLookupEnumerationFailureWritesOnlyAConsoleLine)
{
    Load(kTwoInterfaces);
    CWlanClientHandle client;
    ASSERT_EQ(0u, client.Open());
    WlanSimSetFault(L"WlanEnumInterfaces", ERROR_SERVICE_NOT_ACTIVE, 0);
    GUID guid = {};
    EXPECT_FALSE(Manager().GetGUIDFromString(client.Get(), L"Intel(R) Wi-Fi 6 AX201 160MHz", &guid));
    std::vector<std::wstring> lines = ConsoleLines();
    ASSERT_EQ(1u, lines.size());
    const std::wstring prefix = L"GetGUIDFromString error:";
    EXPECT_EQ(prefix, lines[0].substr(0, prefix.size()));
    std::wstring code = lines[0].substr(prefix.size());
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(std::wstring::npos, code.find_first_not_of(L"0123456789")) << "unsigned decimal";
    EXPECT_TRUE(Reports().empty());
    client.Reset();
    EXPECT_EQ(L"", FinishAndReadLog());
}

// The handle belongs to the caller: the lookup must leave it open.
TEST_F(ManagerTest, GuidLookupLeavesTheCallersHandleOpen)
{
    Load(kTwoInterfaces);
    CWlanClientHandle client;
    ASSERT_EQ(0u, client.Open());
    GUID guid = {};
    EXPECT_TRUE(Manager().GetGUIDFromString(client.Get(), L"无线网卡 USB", &guid));
    EXPECT_EQ(1u, WlanSimOpenHandleCount());
    EXPECT_FALSE(Manager().GetGUIDFromString(client.Get(), L"无线网卡 USB", nullptr));
}

// ---- GetNetStatus --------------------------------------------------------

TEST_F(ManagerTest, NetStatusGivesTheServiceStateOfTheFirstMatch)
{
    const char* names[] = {"not_ready",    "connected",   "ad_hoc_network_formed", "disconnecting",
                           "disconnected", "associating", "discovering",           "authenticating"};
    for (int state = 0; state < 8; ++state) {
        std::string scenario = std::string("[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
                                           "description = Adapter\nstate = ") +
                               names[state] + "\n";
        Load(scenario.c_str());
        const InterfaceStateRead read = Manager().GetNetStatus(L"Adapter");
        EXPECT_EQ(InterfaceStateRead::Result::Read, read.result) << names[state];
        EXPECT_EQ(state, static_cast<int>(read.state)) << names[state];
    }
    Load(kSameDescription);
    EXPECT_TRUE(Manager().GetNetStatus(L"Twin Adapter").Is(wlan_interface_state_authenticating));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ManagerTest, NetStatusOfAnUnknownDescriptionIsNotFoundAndSilent)
{
    Load(kTwoInterfaces);
    EXPECT_EQ(InterfaceStateRead::Result::NotFound, Manager().GetNetStatus(L"INTEL(R) WI-FI 6 AX201 160MHZ").result);
    EXPECT_EQ(InterfaceStateRead::Result::NotFound, Manager().GetNetStatus(L"").result);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(ConsoleLines().empty());
    EXPECT_EQ(L"", FinishAndReadLog());
}

TEST_F(ManagerTest, NetStatusFailuresAreLoggedAndGiveTheCallAndItsError)
{
    struct Case {
        const wchar_t* call;
        DWORD error;
        WlanCall failed;
        const wchar_t* file;
        const wchar_t* console;
    } cases[] = {
        {L"WlanOpenHandle", ERROR_SERVICE_NOT_ACTIVE, WlanCall::OpenHandle, L"打开无线网失败\n",
         L"GetNetStatus 打开无线网失败:1062"},
        {L"WlanEnumInterfaces", ERROR_ACCESS_DENIED, WlanCall::EnumInterfaces, L"查找无线网卡失败\n",
         L"GetNetStatus 查找无线网卡失败:5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ToCodePage(CP_UTF8, c.call));
        TearDown();
        SetUp();
        Load(kTwoInterfaces);
        WlanSimSetFault(c.call, c.error, 0);
        const InterfaceStateRead read = Manager().GetNetStatus(L"Intel(R) Wi-Fi 6 AX201 160MHz");
        EXPECT_EQ(InterfaceStateRead::Result::ServiceFailed, read.result);
        EXPECT_EQ(c.failed, read.call);
        EXPECT_EQ(c.error, read.error);
        EXPECT_TRUE(Reports().empty()) << "the caller tells what a failed read means";
        EXPECT_EQ(std::vector<std::wstring>{c.console}, ConsoleLines());
        EXPECT_EQ(c.file, FinishAndReadLog());
    }
}

TEST_F(ManagerTest, NetStatusFailureWithoutListenerOnlyLogs)
{
    Load(kTwoInterfaces);
    Manager().m_pListener = nullptr;
    WlanSimSetFault(L"WlanOpenHandle", ERROR_SERVICE_NOT_ACTIVE, 0);
    EXPECT_EQ(InterfaceStateRead::Result::ServiceFailed, Manager().GetNetStatus(L"Intel(R) Wi-Fi 6 AX201 160MHz").result);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(1u, ConsoleLines().size());
}

// ---- MakeDot11Ssid -------------------------------------------------------

TEST(MakeDot11Ssid, Utf8BytesUpToThirtyTwo)
{
    struct Case {
        const wchar_t* text;
        DWORD result;
        std::string bytes;
    } cases[] = {
        {L"eduroam", 0, "eduroam"},
        {L"", 0, ""},
        {L"abcdefghijklmnopqrstuvwxyz012345", 0, "abcdefghijklmnopqrstuvwxyz012345"},
        {L"无线网络", 0, "\xE6\x97\xA0\xE7\xBA\xBF\xE7\xBD\x91\xE7\xBB\x9C"},
        // ten Chinese characters (30 bytes) and two letters: exactly 32
        {L"无线网络无线网络无线ab", 0,
         "\xE6\x97\xA0\xE7\xBA\xBF\xE7\xBD\x91\xE7\xBB\x9C\xE6\x97\xA0\xE7\xBA\xBF\xE7\xBD\x91"
         "\xE7\xBB\x9C\xE6\x97\xA0\xE7\xBA\xBF"
         "ab"},
        // too long for a DOT11_SSID: refused, nothing copied
        {L"abcdefghijklmnopqrstuvwxyz0123456", ERROR_INVALID_PARAMETER, ""},
        {L"无线网络无线网络无线abc", ERROR_INVALID_PARAMETER, ""},
        {L"无线网络无线网络无线网", ERROR_INVALID_PARAMETER, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ToCodePage(CP_UTF8, c.text));
        DOT11_SSID ssid;
        memset(&ssid, 0xCC, sizeof(ssid));
        EXPECT_EQ(c.result, CWlanManager::MakeDot11Ssid(c.text, &ssid));
        ASSERT_LE(ssid.uSSIDLength, 32u);
        EXPECT_EQ(c.bytes, std::string(reinterpret_cast<const char*>(ssid.ucSSID), ssid.uSSIDLength));
    }
}

TEST(MakeDot11Ssid, MissingArgumentGives87)
{
    DOT11_SSID ssid = {};
    EXPECT_EQ(87u, CWlanManager::MakeDot11Ssid(nullptr, &ssid));
    EXPECT_EQ(87u, CWlanManager::MakeDot11Ssid(L"eduroam", nullptr));
}
