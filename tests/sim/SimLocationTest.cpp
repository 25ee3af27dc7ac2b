// Location consent (Windows 11 24H2 and later): the network list is refused
// with ERROR_ACCESS_DENIED until desktop apps may use location, while profiles
// and connect requests are not gated ("Changes to API behavior for Wi-Fi
// access and location").
#include "SimTestSupport.h"

#include "win/WlanSdkNames.h"

namespace {

DWORD ListNetworks(HANDLE client, DWORD* items = nullptr)
{
    PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
    const DWORD rc = WlanGetAvailableNetworkList(client, &kIfGuid, 0, nullptr, &list);
    if (items != nullptr) *items = list != nullptr ? list->dwNumberOfItems : 0;
    if (list != nullptr) WlanFreeMemory(list);
    return rc;
}

std::wstring TempFile(const wchar_t* name)
{
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name + std::to_wstring(GetCurrentProcessId()) + L".txt";
}

void WriteText(const std::wstring& path, const char* text)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    DWORD wrote = 0;
    WriteFile(f, text, static_cast<DWORD>(strlen(text)), &wrote, nullptr);
    CloseHandle(f);
}

}  // namespace

TEST_F(SimTest, DeniedLocationRefusesTheListButNotProfilesOrConnecting)
{
    WlanSimSetLocationAccess(FALSE);
    Open();
    DWORD items = 7;
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ListNetworks(m_client, &items));
    EXPECT_EQ(0u, items);
    EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
    EXPECT_NE(std::string::npos, Journal().find("-> 5 location=denied"));

    // Not gated: the stored profiles, writing a profile, its credentials and
    // the connect request.
    PWLAN_PROFILE_INFO_LIST profiles = nullptr;
    EXPECT_EQ(0u, WlanGetProfileList(m_client, &kIfGuid, nullptr, &profiles));
    WlanFreeMemory(profiles);
    ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
    std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", L"orvane-demo");
    ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
    ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
    EXPECT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 2000));

    WlanSimSetLocationAccess(TRUE);
    EXPECT_EQ(0u, ListNetworks(m_client, &items));
    EXPECT_EQ(6u, items);  // five networks, eduroam once more for its stored profile
}

TEST_F(SimTest, DeniedLocationComesBeforeTheFaultCountAndAfterTheHandleChecks)
{
    WlanSimSetLocationAccess(FALSE);
    Open();
    PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
    EXPECT_EQ(87u, WlanGetAvailableNetworkList(m_client, &kIfGuid, 0, nullptr, nullptr));
    EXPECT_EQ(6u, WlanGetAvailableNetworkList(reinterpret_cast<HANDLE>(0x77), &kIfGuid, 0, nullptr, &list));
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND), WlanGetAvailableNetworkList(m_client, &other, 0, nullptr, &list));
    // A refused call is not a use: the fault set on the first use still fires
    // once access is allowed.
    ASSERT_TRUE(WlanSimSetFault(L"WlanGetAvailableNetworkList", 1722, 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ListNetworks(m_client));
    WlanSimSetLocationAccess(TRUE);
    EXPECT_EQ(1722u, ListNetworks(m_client));
    EXPECT_EQ(0u, ListNetworks(m_client));
}

TEST(SimLocation, ScenarioSettingAndTheAccessFileReadAtEveryCall)
{
    const std::wstring file = TempFile(L"wlansim-location-");
    DeleteFileW(file.c_str());
    std::string text = std::string(kBaseScenario) +
                       "[location]\naccess = denied\naccess_file = " + std::string(file.begin(), file.end()) + "\n";
    ASSERT_TRUE(WlanSimLoadScenarioText(text.c_str()));
    HANDLE client = nullptr;
    DWORD negotiated = 0;
    ASSERT_EQ(0u, WlanOpenHandle(2, nullptr, &negotiated, &client));

    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ListNetworks(client));  // no file: the scenario's value
    WriteText(file, "allowed\r\n");
    EXPECT_EQ(0u, ListNetworks(client));
    WriteText(file, "denied");
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ListNetworks(client));
    WriteText(file, "whatever");
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ListNetworks(client));
    DeleteFileW(file.c_str());

    WlanCloseHandle(client, nullptr);
    // Allowed unless a scenario says otherwise; unknown values are errors.
    ASSERT_TRUE(WlanSimLoadScenarioText(kBaseScenario));
    ASSERT_EQ(0u, WlanOpenHandle(2, nullptr, &negotiated, &client));
    EXPECT_EQ(0u, ListNetworks(client));
    WlanCloseHandle(client, nullptr);
    EXPECT_FALSE(WlanSimLoadScenarioText("[location]\naccess = maybe\n"));
    EXPECT_FALSE(WlanSimLoadScenarioText("[location]\ncolour = blue\n"));
    WlanSimReset();
}

namespace {

VOID WINAPI IgnoreNotification(PWLAN_NOTIFICATION_DATA, PVOID) {}

// Every call the location consent gates, or not, on one interface: 0 or the
// call's error. Blocks handed out are freed at once.
struct Gated {
    const char* name;
    DWORD (*call)(HANDLE client);
    bool gated;
};

DWORD QueryCurrentConnection(HANDLE client)
{
    DWORD size = 0;
    PVOID data = nullptr;
    const DWORD rc =
        WlanQueryInterface(client, &kIfGuid, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr);
    if (data != nullptr) WlanFreeMemory(data);
    return rc;
}

DWORD QueryInterfaceState(HANDLE client)
{
    DWORD size = 0;
    PVOID data = nullptr;
    const DWORD rc =
        WlanQueryInterface(client, &kIfGuid, wlan_intf_opcode_interface_state, nullptr, &size, &data, nullptr);
    if (data != nullptr) WlanFreeMemory(data);
    return rc;
}

DWORD BssList(HANDLE client)
{
    PWLAN_BSS_LIST list = nullptr;
    const DWORD rc = WlanGetNetworkBssList(client, &kIfGuid, nullptr, dot11_BSS_type_any, FALSE, nullptr, &list);
    if (list != nullptr) WlanFreeMemory(list);
    return rc;
}

DWORD Scan(HANDLE client)
{
    return WlanScan(client, &kIfGuid, nullptr, nullptr, nullptr);
}

DWORD RegisterSource(HANDLE client, DWORD source)
{
    const DWORD rc = WlanRegisterNotification(client, source, FALSE, &IgnoreNotification, nullptr, nullptr, nullptr);
    WlanRegisterNotification(client, WLAN_NOTIFICATION_SOURCE_NONE, FALSE, nullptr, nullptr, nullptr, nullptr);
    return rc;
}

const Gated kGated[] = {
    {"WlanGetAvailableNetworkList", [](HANDLE c) { return ListNetworks(c); }, true},
    {"WlanQueryInterface current_connection", &QueryCurrentConnection, true},
    {"WlanGetNetworkBssList", &BssList, true},
    {"WlanScan", &Scan, true},
    {"WlanRegisterNotification MSM", [](HANDLE c) { return RegisterSource(c, WLAN_NOTIFICATION_SOURCE_MSM); }, true},
    {"WlanRegisterNotification ALL", [](HANDLE c) { return RegisterSource(c, WLAN_NOTIFICATION_SOURCE_ALL); }, true},
    {"WlanQueryInterface interface_state", &QueryInterfaceState, false},
    {"WlanRegisterNotification ACM", [](HANDLE c) { return RegisterSource(c, WLAN_NOTIFICATION_SOURCE_ACM); }, false},
    {"WlanRegisterNotification ONEX", [](HANDLE c) { return RegisterSource(c, WLAN_NOTIFICATION_SOURCE_ONEX); }, false},
    {"WlanRegisterNotification ACM|ONEX",
     [](HANDLE c) { return RegisterSource(c, WLAN_NOTIFICATION_SOURCE_ACM | WLAN_NOTIFICATION_SOURCE_ONEX); }, false},
};

const char kConnectedScenario[] = "[interface]\n"
                                  "guid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\n"
                                  "description = Test Adapter\n"
                                  "state = connected\n"
                                  "[network]\nssid = Cafe\nauth = open\ncipher = none\nconnected = yes\nbss_count = 2\n"
                                  "[profile]\nname = Cafe\nssid = Cafe\nauthentication = open\nencryption = none\n";

}  // namespace

// The calls that reveal BSSIDs ("Changes to API behavior for Wi-Fi access and
// location"): refused with 5 while location is denied, on a connected
// interface so that each would succeed otherwise; the rest never refused.
TEST(SimLocation, EveryCallThatRevealsBssidsIsRefusedAndNoOther)
{
    for (const Gated& g : kGated) {
        SCOPED_TRACE(g.name);
        ASSERT_TRUE(WlanSimLoadScenarioText(kConnectedScenario));
        HANDLE client = nullptr;
        DWORD negotiated = 0;
        ASSERT_EQ(0u, WlanOpenHandle(2, nullptr, &negotiated, &client));
        EXPECT_EQ(0u, g.call(client)) << Journal();
        WlanSimSetLocationAccess(FALSE);
        EXPECT_EQ(g.gated ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : 0u, g.call(client)) << Journal();
        EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
        WlanSimSetLocationAccess(TRUE);
        EXPECT_EQ(0u, g.call(client));
        WlanCloseHandle(client, nullptr);
    }
    WlanSimReset();
}

// As for the network list: the argument, handle and interface checks come
// first, and a refused call is no use for the faults.
TEST(SimLocation, TheNewGatesComeAfterTheChecksAndBeforeTheFaultCount)
{
    ASSERT_TRUE(WlanSimLoadScenarioText(kConnectedScenario));
    WlanSimSetLocationAccess(FALSE);
    HANDLE client = nullptr;
    DWORD negotiated = 0;
    ASSERT_EQ(0u, WlanOpenHandle(2, nullptr, &negotiated, &client));
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    PWLAN_BSS_LIST list = nullptr;
    DOT11_SSID tooLong = {};
    tooLong.uSSIDLength = 33;
    EXPECT_EQ(87u, WlanGetNetworkBssList(client, &kIfGuid, nullptr, dot11_BSS_type_any, FALSE, nullptr, nullptr));
    EXPECT_EQ(87u,
              WlanGetNetworkBssList(client, &kIfGuid, &tooLong, dot11_BSS_type_infrastructure, FALSE, nullptr, &list));
    DOT11_SSID cafe = {4, {'C', 'a', 'f', 'e'}};
    EXPECT_EQ(87u, WlanGetNetworkBssList(client, &kIfGuid, &cafe, dot11_BSS_type_any, FALSE, nullptr, &list))
        << "an SSID needs an infrastructure or independent BSS type";
    EXPECT_EQ(6u, WlanGetNetworkBssList(reinterpret_cast<HANDLE>(0x77), &kIfGuid, nullptr, dot11_BSS_type_any, FALSE,
                                        nullptr, &list));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND),
              WlanGetNetworkBssList(client, &other, nullptr, dot11_BSS_type_any, FALSE, nullptr, &list));
    int reserved = 0;
    EXPECT_EQ(87u, WlanScan(client, &kIfGuid, nullptr, nullptr, &reserved));
    EXPECT_EQ(87u, WlanScan(client, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(6u, WlanScan(reinterpret_cast<HANDLE>(0x77), &kIfGuid, nullptr, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND), WlanScan(client, &other, nullptr, nullptr, nullptr));
    EXPECT_EQ(
        87u, WlanRegisterNotification(client, WLAN_NOTIFICATION_SOURCE_MSM, FALSE, nullptr, nullptr, nullptr, nullptr));
    DWORD size = 0;
    PVOID data = nullptr;
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND),
              WlanQueryInterface(client, &other, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr));
    EXPECT_EQ(nullptr, list);

    for (const wchar_t* name : {L"WlanGetNetworkBssList", L"WlanScan", L"WlanQueryInterface"}) {
        ASSERT_TRUE(WlanSimSetFault(name, 1722, 1)) << "no fault for " << std::string(name, name + wcslen(name));
    }
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), BssList(client));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), Scan(client));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), QueryCurrentConnection(client));
    WlanSimSetLocationAccess(TRUE);
    EXPECT_EQ(1722u, BssList(client));
    EXPECT_EQ(1722u, Scan(client));
    EXPECT_EQ(1722u, QueryCurrentConnection(client));
    EXPECT_EQ(0u, QueryCurrentConnection(client));
    WlanCloseHandle(client, nullptr);
    WlanSimReset();
}

// The BSS list: one entry per access point of each network in range (or of
// the one SSID asked for), in a block for WlanFreeMemory.
TEST(SimLocation, TheBssListHasAnEntryPerAccessPoint)
{
    ASSERT_TRUE(WlanSimLoadScenarioText(
        (std::string(kConnectedScenario) + "[network]\nssid = Lab\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n")
            .c_str()));
    HANDLE client = nullptr;
    DWORD negotiated = 0;
    ASSERT_EQ(0u, WlanOpenHandle(2, nullptr, &negotiated, &client));
    PWLAN_BSS_LIST list = nullptr;
    ASSERT_EQ(0u, WlanGetNetworkBssList(client, &kIfGuid, nullptr, dot11_BSS_type_any, FALSE, nullptr, &list));
    ASSERT_EQ(3u, list->dwNumberOfItems);
    EXPECT_EQ(std::string("Cafe"), std::string(reinterpret_cast<const char*>(list->wlanBssEntries[0].dot11Ssid.ucSSID),
                                               list->wlanBssEntries[0].dot11Ssid.uSSIDLength));
    EXPECT_NE(0, memcmp(list->wlanBssEntries[0].dot11Bssid, list->wlanBssEntries[1].dot11Bssid, 6))
        << "two access points with one BSSID";
    EXPECT_EQ(3u, list->wlanBssEntries[2].dot11Ssid.uSSIDLength);
    EXPECT_GE(list->dwTotalSize, sizeof(WLAN_BSS_LIST) + 2 * sizeof(WLAN_BSS_ENTRY));
    WlanFreeMemory(list);
    list = nullptr;
    DOT11_SSID lab = {3, {'L', 'a', 'b'}};
    ASSERT_EQ(0u, WlanGetNetworkBssList(client, &kIfGuid, &lab, dot11_BSS_type_infrastructure, TRUE, nullptr, &list));
    EXPECT_EQ(1u, list->dwNumberOfItems);
    WlanFreeMemory(list);
    EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
    WlanCloseHandle(client, nullptr);
    WlanSimReset();
}
