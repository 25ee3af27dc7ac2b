// Argument checks, handles, lists and their accounting, faults.
#include "SimTestSupport.h"

#include <vector>

TEST_F(SimTest, OpenHandleRejectsBadArguments)
{
    DWORD version = 0;
    HANDLE h = reinterpret_cast<HANDLE>(0x1234);
    EXPECT_EQ(87u, WlanOpenHandle(1, reinterpret_cast<PVOID>(1), &version, &h));
    EXPECT_EQ(87u, WlanOpenHandle(1, nullptr, nullptr, &h));
    EXPECT_EQ(87u, WlanOpenHandle(1, nullptr, &version, nullptr));
    EXPECT_EQ(87u, WlanOpenHandle(7, nullptr, &version, &h));
    EXPECT_EQ(reinterpret_cast<HANDLE>(0x1234), h);  // untouched on failure
    EXPECT_EQ(0u, WlanSimOpenHandleCount());
}

TEST_F(SimTest, ClosedHandleIsInvalidEverywhere)
{
    HANDLE h = Open();
    ASSERT_EQ(0u, WlanCloseHandle(h, nullptr));
    m_client = nullptr;
    PWLAN_INTERFACE_INFO_LIST list = reinterpret_cast<PWLAN_INTERFACE_INFO_LIST>(0x5555);
    EXPECT_EQ(6u, WlanEnumInterfaces(h, nullptr, &list));
    EXPECT_EQ(reinterpret_cast<PWLAN_INTERFACE_INFO_LIST>(0x5555), list);
    EXPECT_EQ(6u, WlanCloseHandle(h, nullptr));
    EXPECT_EQ(6u, WlanDisconnect(h, &kIfGuid, nullptr));
    EXPECT_EQ(87u, WlanCloseHandle(nullptr, nullptr));
    EXPECT_EQ(0u, WlanSimOpenHandleCount());
}

TEST_F(SimTest, NullArgumentsGive87)
{
    Open();
    DWORD reason = 0;
    PWLAN_AVAILABLE_NETWORK_LIST nets = nullptr;
    EXPECT_EQ(87u, WlanEnumInterfaces(m_client, nullptr, nullptr));
    EXPECT_EQ(87u, WlanGetAvailableNetworkList(m_client, nullptr, 0, nullptr, &nets));
    EXPECT_EQ(87u, WlanGetAvailableNetworkList(m_client, &kIfGuid, 0x100, nullptr, &nets));
    EXPECT_EQ(87u, WlanGetProfileList(m_client, &kIfGuid, nullptr, nullptr));
    EXPECT_EQ(87u, WlanSetProfile(m_client, &kIfGuid, 0, nullptr, nullptr, TRUE, nullptr, &reason));
    EXPECT_EQ(87u,
              WlanSetProfile(m_client, &kIfGuid, 0, OpenProfile(L"Cafe").c_str(), nullptr, TRUE, nullptr, nullptr));
    EXPECT_EQ(87u,
              WlanSetProfile(m_client, &kIfGuid, 0x8, OpenProfile(L"Cafe").c_str(), nullptr, TRUE, nullptr, &reason));
    EXPECT_EQ(87u, WlanConnect(m_client, &kIfGuid, nullptr, nullptr));
    EXPECT_EQ(87u, WlanDisconnect(m_client, nullptr, nullptr));
    EXPECT_EQ(87u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, nullptr, 0, L"<x/>", nullptr));
    EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
}

TEST_F(SimTest, UnknownInterfaceIsNotFound)
{
    Open();
    GUID other = kIfGuid;
    other.Data1 ^= 1;
    PWLAN_AVAILABLE_NETWORK_LIST nets = nullptr;
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND), WlanGetAvailableNetworkList(m_client, &other, 0, nullptr, &nets));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND), WlanDisconnect(m_client, &other, nullptr));
}

TEST_F(SimTest, ListsAreTrackedUntilFreed)
{
    Open();
    PWLAN_INTERFACE_INFO_LIST ifs = nullptr;
    ASSERT_EQ(0u, WlanEnumInterfaces(m_client, nullptr, &ifs));
    ASSERT_EQ(1u, ifs->dwNumberOfItems);
    EXPECT_STREQ(L"Test Adapter", ifs->InterfaceInfo[0].strInterfaceDescription);
    EXPECT_EQ(wlan_interface_state_disconnected, ifs->InterfaceInfo[0].isState);
    PWLAN_AVAILABLE_NETWORK_LIST nets = nullptr;
    ASSERT_EQ(0u, WlanGetAvailableNetworkList(m_client, &kIfGuid, 0, nullptr, &nets));
    ASSERT_EQ(5u, nets->dwNumberOfItems);
    EXPECT_EQ(7u, nets->Network[0].dot11Ssid.uSSIDLength);
    EXPECT_EQ(DOT11_AUTH_ALGO_RSNA, nets->Network[0].dot11DefaultAuthAlgorithm);
    EXPECT_EQ(2u, WlanSimOutstandingBlockCount());
    WlanFreeMemory(ifs);
    WlanFreeMemory(nets);
    EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
    EXPECT_EQ(0u, WlanSimFreeErrorCount());
    WlanFreeMemory(nets);  // double free: recorded, not performed
    int local = 0;
    WlanFreeMemory(&local);
    EXPECT_EQ(2u, WlanSimFreeErrorCount());
    std::string j = Journal();
    EXPECT_NE(std::string::npos, j.find("double-free"));
    EXPECT_NE(std::string::npos, j.find("foreign-pointer"));
}

TEST_F(SimTest, StoredProfileAddsHasProfileRow)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    PWLAN_AVAILABLE_NETWORK_LIST nets = nullptr;
    ASSERT_EQ(0u, WlanGetAvailableNetworkList(m_client, &kIfGuid, 0, nullptr, &nets));
    ASSERT_EQ(6u, nets->dwNumberOfItems);
    EXPECT_STREQ(L"Cafe", nets->Network[2].strProfileName);
    EXPECT_EQ(2u, nets->Network[2].dwFlags & 2);
    EXPECT_EQ(0u, nets->Network[3].dwFlags & 2);
    WlanFreeMemory(nets);
    PWLAN_PROFILE_INFO_LIST profiles = nullptr;
    ASSERT_EQ(0u, WlanGetProfileList(m_client, &kIfGuid, nullptr, &profiles));
    ASSERT_EQ(1u, profiles->dwNumberOfItems);
    EXPECT_STREQ(L"Cafe", profiles->ProfileInfo[0].strProfileName);
    WlanFreeMemory(profiles);
}

TEST_F(SimTest, FaultOnKthUseAndAlways)
{
    Open();
    ASSERT_TRUE(WlanSimSetFault(L"WlanEnumInterfaces", 1062, 2));
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    EXPECT_EQ(0u, WlanEnumInterfaces(m_client, nullptr, &list));
    WlanFreeMemory(list);
    EXPECT_EQ(1062u, WlanEnumInterfaces(m_client, nullptr, &list));
    EXPECT_EQ(0u, WlanEnumInterfaces(m_client, nullptr, &list));
    WlanFreeMemory(list);
    ASSERT_TRUE(WlanSimSetFault(L"WlanOpenHandle", 5, 0));
    HANDLE h = nullptr;
    DWORD v = 0;
    EXPECT_EQ(5u, WlanOpenHandle(1, nullptr, &v, &h));
    EXPECT_EQ(5u, WlanOpenHandle(1, nullptr, &v, &h));
    EXPECT_EQ(1u, WlanSimOpenHandleCount());
}

TEST_F(SimTest, ListFaultsGiveEmptyOrHugeLists)
{
    Open();
    ASSERT_TRUE(WlanSimSetListFault(L"WlanGetAvailableNetworkList", WLANSIM_LIST_EMPTY, 0, 1));
    ASSERT_TRUE(WlanSimSetListFault(L"WlanGetAvailableNetworkList", WLANSIM_LIST_HUGE, 3000, 2));
    PWLAN_AVAILABLE_NETWORK_LIST nets = nullptr;
    ASSERT_EQ(0u, WlanGetAvailableNetworkList(m_client, &kIfGuid, 0, nullptr, &nets));
    EXPECT_EQ(0u, nets->dwNumberOfItems);
    WlanFreeMemory(nets);
    ASSERT_EQ(0u, WlanGetAvailableNetworkList(m_client, &kIfGuid, 0, nullptr, &nets));
    ASSERT_EQ(3000u, nets->dwNumberOfItems);
    EXPECT_EQ(8u, nets->Network[2999].dot11Ssid.uSSIDLength);  // "net-2999"
    WlanFreeMemory(nets);
    EXPECT_EQ(0u, WlanSimOutstandingBlockCount());
}

TEST(SimScenario, DuplicateDescriptionsAndVanishingInterface)
{
    ASSERT_TRUE(WlanSimLoadScenarioFile(L"..\\sim\\scenarios\\two-adapters.ini"));
    HANDLE h = nullptr;
    DWORD v = 0;
    ASSERT_EQ(0u, WlanOpenHandle(2, nullptr, &v, &h));
    std::vector<DWORD> counts;
    for (int k = 0; k < 3; ++k) {
        PWLAN_INTERFACE_INFO_LIST list = nullptr;
        ASSERT_EQ(0u, WlanEnumInterfaces(h, nullptr, &list));
        counts.push_back(list->dwNumberOfItems);
        if (k == 0) {
            EXPECT_STREQ(list->InterfaceInfo[0].strInterfaceDescription,
                         list->InterfaceInfo[1].strInterfaceDescription);
            EXPECT_EQ(wlan_interface_state_not_ready, list->InterfaceInfo[1].isState);
            PWLAN_AVAILABLE_NETWORK_LIST nets = nullptr;
            ASSERT_EQ(0u, WlanGetAvailableNetworkList(h, &list->InterfaceInfo[0].InterfaceGuid, 0, nullptr, &nets));
            ASSERT_EQ(2u, nets->dwNumberOfItems);
            EXPECT_EQ(4u, nets->Network[0].dot11Ssid.uSSIDLength);
            EXPECT_EQ(0xC4, nets->Network[0].dot11Ssid.ucSSID[0]);
            EXPECT_EQ(0u, nets->Network[1].dot11Ssid.uSSIDLength);
            WlanFreeMemory(nets);
        }
        WlanFreeMemory(list);
    }
    EXPECT_EQ((std::vector<DWORD>{2, 2, 1}), counts);
    WlanCloseHandle(h, nullptr);
    WlanSimReset();
}

TEST(SimScenario, BadScenarioLeavesEmptyServiceAndSaysWhy)
{
    EXPECT_FALSE(WlanSimLoadScenarioText("[interface]\nguid = not-a-guid\n"));
    wchar_t msg[200];
    WlanSimLastScenarioError(msg, 200);
    EXPECT_NE(nullptr, wcsstr(msg, L"line 2"));
    HANDLE h = nullptr;
    DWORD v = 0;
    ASSERT_EQ(0u, WlanOpenHandle(1, nullptr, &v, &h));
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    ASSERT_EQ(0u, WlanEnumInterfaces(h, nullptr, &list));
    EXPECT_EQ(0u, list->dwNumberOfItems);
    WlanFreeMemory(list);
    WlanCloseHandle(h, nullptr);
}

TEST(SimScenario, DemoScenarioLoads)
{
    ASSERT_TRUE(WlanSimLoadScenarioFile(L"..\\sim\\scenarios\\demo.ini"));
    HANDLE h = nullptr;
    DWORD v = 0;
    ASSERT_EQ(0u, WlanOpenHandle(1, nullptr, &v, &h));
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    ASSERT_EQ(0u, WlanEnumInterfaces(h, nullptr, &list));
    ASSERT_EQ(1u, list->dwNumberOfItems);
    PWLAN_AVAILABLE_NETWORK_LIST nets = nullptr;
    ASSERT_EQ(0u, WlanGetAvailableNetworkList(h, &list->InterfaceInfo[0].InterfaceGuid, 0, nullptr, &nets));
    ASSERT_EQ(4u, nets->dwNumberOfItems);
    EXPECT_EQ(9u, nets->Network[3].dot11Ssid.uSSIDLength);  // three CJK characters in UTF-8
    WlanFreeMemory(nets);
    WlanFreeMemory(list);
    WlanCloseHandle(h, nullptr);
    WlanSimReset();
}

TEST_F(SimTest, ReasonCodeTextIsBoundedByTheBuffer)
{
    wchar_t buf[8];
    for (wchar_t& c : buf) c = L'#';
    EXPECT_EQ(0u, WlanReasonCodeToString(0x80001, 5, buf, nullptr));
    EXPECT_EQ(4u, wcslen(buf));
    EXPECT_EQ(L'#', buf[5]);
    EXPECT_EQ(87u, WlanReasonCodeToString(0x80001, 0, buf, nullptr));
    EXPECT_EQ(87u, WlanReasonCodeToString(0x80001, 5, nullptr, nullptr));
    wchar_t big[261];
    EXPECT_EQ(0u, WlanReasonCodeToString(0x12345678, 261, big, nullptr));
    EXPECT_GT(wcslen(big), 0u);
}
