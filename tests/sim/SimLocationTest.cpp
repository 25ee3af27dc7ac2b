// Location consent (Windows 11 24H2 and later): the network list is refused
// with ERROR_ACCESS_DENIED until desktop apps may use location, while profiles
// and connect requests are not gated ("Changes to API behavior for Wi-Fi
// access and location").
#include "SimTestSupport.h"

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
