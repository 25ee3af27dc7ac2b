// Connect timelines, disconnect and reachability.
#include "SimTestSupport.h"

#include <sensapi.h>

TEST_F(SimTest, ConnectValidatesParameters)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    WLAN_CONNECTION_PARAMETERS p = {};
    p.wlanConnectionMode = wlan_connection_mode_profile;
    p.dot11BssType = dot11_BSS_type_any;
    EXPECT_EQ(87u, WlanConnect(m_client, &kIfGuid, &p, nullptr));  // no profile name
    p.strProfile = L"Nope";
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND), WlanConnect(m_client, &kIfGuid, &p, nullptr));
    p.strProfile = L"Cafe";
    p.dwFlags = 0x100;
    EXPECT_EQ(87u, WlanConnect(m_client, &kIfGuid, &p, nullptr));
    p.dwFlags = 0;
    p.dot11BssType = static_cast<DOT11_BSS_TYPE>(9);
    EXPECT_EQ(87u, WlanConnect(m_client, &kIfGuid, &p, nullptr));
    p.dot11BssType = dot11_BSS_type_any;
    DOT11_SSID ssid = {};
    ssid.uSSIDLength = 4;
    memcpy(ssid.ucSSID, "Home", 4);
    p.pDot11Ssid = &ssid;
    EXPECT_EQ(87u, WlanConnect(m_client, &kIfGuid, &p, nullptr));  // SSID is not the profile's
    EXPECT_EQ(wlan_interface_state_disconnected, State());
}

TEST_F(SimTest, EnterpriseConnectsWithTheAcceptedAccount)
{
    Open();
    ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
    std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", L"orvane-demo");
    ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
    ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
    EXPECT_EQ(wlan_interface_state_associating, State());  // returns before the outcome
    EXPECT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 2000));
    DWORD flags = 0;
    SetLastError(1234);
    EXPECT_TRUE(IsNetworkAlive(&flags));
    EXPECT_EQ(0u, GetLastError());
    EXPECT_EQ(static_cast<DWORD>(NETWORK_ALIVE_LAN), flags);
    std::string j = Journal();
    EXPECT_NE(std::string::npos, j.find("associating -> authenticating"));
    EXPECT_NE(std::string::npos, j.find("authenticating -> connected"));
}

TEST_F(SimTest, WrongCredentialsEndDisconnected)
{
    Open();
    ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
    std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", L"wrong-password");
    ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
    ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
    EXPECT_EQ(wlan_interface_state_associating, State());
    EXPECT_EQ(wlan_interface_state_disconnected, WaitForState(wlan_interface_state_disconnected, 2000));
    Sleep(100);
    EXPECT_EQ(wlan_interface_state_disconnected, State());

    ASSERT_EQ(0u, SetProfile(PersonalProfile(L"Home", L"wrong-horse")));
    ASSERT_EQ(0u, ConnectProfile(L"Home"));
    EXPECT_EQ(wlan_interface_state_disconnected, WaitForState(wlan_interface_state_disconnected, 2000));
    EXPECT_NE(std::string::npos, Journal().find("reason=294932"));
}

TEST_F(SimTest, EnterpriseWithoutCredentialsFails)
{
    Open();
    ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
    ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
    Sleep(300);
    EXPECT_EQ(wlan_interface_state_disconnected, WaitForState(wlan_interface_state_disconnected, 2000));
}

TEST_F(SimTest, ConnectionDropsAfterItsTime)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Flaky")));
    ASSERT_EQ(0u, ConnectProfile(L"Flaky"));
    EXPECT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 1000));
    EXPECT_EQ(wlan_interface_state_disconnected, WaitForState(wlan_interface_state_disconnected, 2000));
    DWORD flags = 99;
    SetLastError(1234);
    EXPECT_FALSE(IsNetworkAlive(&flags));
    EXPECT_EQ(0u, GetLastError());
    EXPECT_NE(std::string::npos, Journal().find("(dropped)"));
}

TEST_F(SimTest, ConnectedButNotReachable)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Dead")));
    ASSERT_EQ(0u, ConnectProfile(L"Dead"));
    EXPECT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 1000));
    DWORD flags = 0;
    EXPECT_FALSE(IsNetworkAlive(&flags));
}

TEST_F(SimTest, DisconnectEndsTheConnection)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    ASSERT_EQ(0u, ConnectProfile(L"Cafe"));
    EXPECT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 1000));
    PWLAN_AVAILABLE_NETWORK_LIST nets = nullptr;
    ASSERT_EQ(0u, WlanGetAvailableNetworkList(m_client, &kIfGuid, 0, nullptr, &nets));
    EXPECT_EQ(1u, nets->Network[3].dwFlags & 1);  // the Cafe row
    WlanFreeMemory(nets);
    ASSERT_EQ(0u, WlanDisconnect(m_client, &kIfGuid, nullptr));
    EXPECT_EQ(wlan_interface_state_disconnected, State());
    DWORD flags = 0;
    EXPECT_FALSE(IsNetworkAlive(&flags));
}

TEST_F(SimTest, ControlSetsStateAndNotReadyRefusesConnect)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    ASSERT_TRUE(WlanSimSetInterfaceState(&kIfGuid, wlan_interface_state_not_ready));
    EXPECT_EQ(wlan_interface_state_not_ready, State());
    EXPECT_NE(0u, ConnectProfile(L"Cafe"));
    ASSERT_TRUE(WlanSimSetInterfaceState(&kIfGuid, wlan_interface_state_connected));
    DWORD flags = 0;
    EXPECT_TRUE(IsNetworkAlive(&flags));
}

TEST_F(SimTest, ConnectFaultIsReturnedAtOnce)
{
    Open();
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    ASSERT_TRUE(WlanSimSetFault(L"WlanConnect", 5023, 1));
    EXPECT_EQ(5023u, ConnectProfile(L"Cafe"));
    EXPECT_EQ(wlan_interface_state_disconnected, State());
    EXPECT_EQ(0u, ConnectProfile(L"Cafe"));
}

// A failed SENS query is FALSE with a non-zero last error, on exactly the use
// the fault names; the use before and after answers as usual.
TEST_F(SimTest, NetworkAliveFaultGivesFalseWithItsLastError)
{
    Open();
    ASSERT_TRUE(WlanSimSetInterfaceState(&kIfGuid, wlan_interface_state_connected));
    ASSERT_TRUE(WlanSimSetFault(L"IsNetworkAlive", RPC_S_SERVER_UNAVAILABLE, 2));
    DWORD flags = 0;
    EXPECT_TRUE(IsNetworkAlive(&flags));
    flags = 99;
    EXPECT_FALSE(IsNetworkAlive(&flags));
    EXPECT_EQ(static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE), GetLastError());
    EXPECT_EQ(0u, flags);
    SetLastError(1234);
    EXPECT_TRUE(IsNetworkAlive(&flags));
    EXPECT_EQ(0u, GetLastError());
    EXPECT_NE(std::string::npos, Journal().find("fault IsNetworkAlive use=2 error=1722"));
    EXPECT_FALSE(WlanSimSetListFault(L"IsNetworkAlive", WLANSIM_LIST_EMPTY, 0, 0));
}

// The bench times the manager's success report from this tick, so it must be
// the moment the interface really turns connected, not a later observation.
TEST_F(SimTest, ConnectedTickIsWhenTheTimelineReachesConnected)
{
    Open();
    DWORD tick = 0;
    EXPECT_FALSE(WlanSimConnectedTick(&kIfGuid, &tick));  // no connect yet
    ASSERT_EQ(0u, SetProfile(OpenProfile(L"Cafe")));
    const DWORD before = GetTickCount();
    ASSERT_EQ(0u, ConnectProfile(L"Cafe"));
    const DWORD after = GetTickCount();
    ASSERT_TRUE(WlanSimConnectedTick(&kIfGuid, &tick));
    EXPECT_GE(tick - before, 100u);  // associating:100
    EXPECT_LE(tick - after, 100u);
    ASSERT_EQ(wlan_interface_state_connected, WaitForState(wlan_interface_state_connected, 2000));
    const DWORD seen = GetTickCount();
    DWORD again = 0;
    ASSERT_TRUE(WlanSimConnectedTick(&kIfGuid, &again));  // unchanged by being observed
    EXPECT_EQ(tick, again);
    EXPECT_LE(static_cast<LONG>(tick - seen), 0);

    ASSERT_TRUE(WlanSimSetInterfaceState(&kIfGuid, wlan_interface_state_disconnected));
    EXPECT_FALSE(WlanSimConnectedTick(&kIfGuid, &again));  // a state change ends the timeline
    const GUID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_FALSE(WlanSimConnectedTick(&unknown, &again));
    EXPECT_FALSE(WlanSimConnectedTick(&kIfGuid, nullptr));
}

TEST_F(SimTest, ConnectedTickIsRefusedForATimelineThatFails)
{
    Open();
    ASSERT_EQ(0u, SetProfile(PersonalProfile(L"Home", L"wrong-horse")));
    ASSERT_EQ(0u, ConnectProfile(L"Home"));
    DWORD tick = 0;
    EXPECT_FALSE(WlanSimConnectedTick(&kIfGuid, &tick));
}
