#include "report/WlanSnapshot.h"

#include "report/SecretScrub.h"
#include "wlan/NetworkList.h"
#include "wlan/WlanHandles.h"

namespace {

// The stored profile as any desktop program reads it: no
// WLAN_PROFILE_GET_PLAINTEXT_KEY, so the key stays encrypted, and out it goes
// all the same.
StoredProfileCopy CopyProfile(HANDLE client, const GUID& guid, const std::wstring& name)
{
    StoredProfileCopy copy;
    copy.name = name;
    CWlanMemory<WCHAR> xml;
    DWORD flags = 0;
    DWORD access = 0;
    copy.error = WlanGetProfile(client, &guid, name.c_str(), nullptr, xml.Receive(), &flags, &access);
    if (copy.error != ERROR_SUCCESS) return copy;
    copy.flags = flags;
    if (xml) copy.xml = ScrubSecrets(xml.Get());
    return copy;
}

void AddProfileName(std::vector<std::wstring>& names, const std::wstring& name)
{
    for (const std::wstring& known : names)
        if (known == name) return;
    names.push_back(name);
}

// The names of the profiles of the networks in range; with no network list,
// every profile of the interface.
std::vector<std::wstring> ProfileNames(HANDLE client, InterfaceSnapshot& snapshot)
{
    std::vector<std::wstring> names;
    if (snapshot.networksError == ERROR_SUCCESS) {
        for (const NetworkEntry& row : snapshot.networks)
            if (row.hasProfile && !row.profileName.empty()) AddProfileName(names, row.profileName);
        return names;
    }
    CWlanMemory<WLAN_PROFILE_INFO_LIST> list;
    snapshot.profileListError = WlanGetProfileList(client, &snapshot.guid, nullptr, list.Receive());
    if (snapshot.profileListError != ERROR_SUCCESS || !list) return names;
    for (DWORD i = 0; i < list->dwNumberOfItems; ++i) AddProfileName(names, list->ProfileInfo[i].strProfileName);
    return names;
}

InterfaceSnapshot ReadInterface(HANDLE client, const WLAN_INTERFACE_INFO& info)
{
    InterfaceSnapshot snapshot;
    snapshot.guid = info.InterfaceGuid;
    snapshot.description = info.strInterfaceDescription;
    snapshot.state = info.isState;
    CWlanMemory<WLAN_AVAILABLE_NETWORK_LIST> networks;
    snapshot.networksError = WlanGetAvailableNetworkList(client, &snapshot.guid, 0, nullptr, networks.Receive());
    if (snapshot.networksError == ERROR_SUCCESS && networks) {
        for (DWORD i = 0; i < networks->dwNumberOfItems; ++i)
            snapshot.networks.push_back(NetworkRowFromRecord(networks->Network[i]));
    }
    for (const std::wstring& name : ProfileNames(client, snapshot))
        snapshot.profiles.push_back(CopyProfile(client, snapshot.guid, name));
    return snapshot;
}

}  // namespace

WlanSnapshot TakeWlanSnapshot()
{
    WlanSnapshot snapshot;
    CWlanClientHandle client;
    snapshot.openError = client.Open();
    if (snapshot.openError != ERROR_SUCCESS) return snapshot;
    CWlanMemory<WLAN_INTERFACE_INFO_LIST> interfaces;
    snapshot.enumError = WlanEnumInterfaces(client.Get(), nullptr, interfaces.Receive());
    if (snapshot.enumError != ERROR_SUCCESS || !interfaces) return snapshot;
    for (DWORD i = 0; i < interfaces->dwNumberOfItems; ++i)
        snapshot.interfaces.push_back(ReadInterface(client.Get(), interfaces->InterfaceInfo[i]));
    return snapshot;
}

const wchar_t* InterfaceStateName(WLAN_INTERFACE_STATE state)
{
    switch (state) {
    case wlan_interface_state_not_ready: return L"not ready";
    case wlan_interface_state_connected: return L"connected";
    case wlan_interface_state_ad_hoc_network_formed: return L"ad hoc network formed";
    case wlan_interface_state_disconnecting: return L"disconnecting";
    case wlan_interface_state_disconnected: return L"disconnected";
    case wlan_interface_state_associating: return L"associating";
    case wlan_interface_state_discovering: return L"discovering";
    case wlan_interface_state_authenticating: return L"authenticating";
    }
    return L"unknown";
}
