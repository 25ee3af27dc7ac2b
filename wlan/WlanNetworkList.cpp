// The available-network list: the service's records turned into rows, kept in
// the manager twice (UTF-8 and ANSI readings of the SSID).

#include "wlan/WlanManager.h"
#include "wlan/ProfileTemplates.h"

#include <cstring>
#include <cwchar>

#include "win/CodePage.h"
#include "win/WlanSdkNames.h"

namespace {

std::wstring DecodeSsid(UINT codePage, const unsigned char* bytes, ULONG length)
{
    std::wstring text;
    CodePageToWide(codePage, reinterpret_cast<const char*>(bytes), length, text);
    // No more units than a record's name has room for.
    if (text.size() > DOT11_SSID_MAX_LENGTH) text.clear();
    return text;
}

template <size_t N>
std::wstring FixedText(const wchar_t (&text)[N])
{
    return std::wstring(text, wcsnlen(text, N));
}

}  // namespace

const wchar_t* CWlanManager::BssTypeName(DWORD bssType)
{
    switch (bssType) {
    case dot11_BSS_type_infrastructure: return L"Infrastructure";
    case dot11_BSS_type_independent: return L"Ad hoc";
    case dot11_BSS_type_any: return L"Any";
    default: return L"Unknown BSS type";
    }
}

const wchar_t* CWlanManager::AuthAlgorithmName(DWORD algorithm)
{
    // The top half of the range belongs to the hardware vendors.
    if (algorithm >= DOT11_AUTH_ALGO_IHV_START) return L"Vendor-specific algorithm";
    switch (algorithm) {
    case DOT11_AUTH_ALGO_80211_OPEN: return L"open";
    case DOT11_AUTH_ALGO_80211_SHARED_KEY: return L"shared";
    case DOT11_AUTH_ALGO_WPA: return L"WPA";
    case DOT11_AUTH_ALGO_WPA_PSK: return L"WPAPSK";
    case DOT11_AUTH_ALGO_WPA_NONE: return L"WPA-NONE";
    case DOT11_AUTH_ALGO_RSNA: return L"WPA2";
    case DOT11_AUTH_ALGO_RSNA_PSK: return L"WPA2PSK";
    // The WPA3 and OWE algorithms under the names their profiles use
    // ("authEncryption (security) element").
    case DOT11_AUTH_ALGO_WPA3: return L"WPA3ENT192";
    case DOT11_AUTH_ALGO_WPA3_SAE: return L"WPA3SAE";
    case DOT11_AUTH_ALGO_OWE: return L"OWE";
    case DOT11_AUTH_ALGO_WPA3_ENT: return L"WPA3ENT";
    default: return L"Unknown algorithm";
    }
}

const wchar_t* CWlanManager::CipherAlgorithmName(DWORD algorithm)
{
    if (algorithm >= DOT11_CIPHER_ALGO_IHV_START) return L"Vendor-specific algorithm";
    switch (algorithm) {
    case DOT11_CIPHER_ALGO_NONE: return L"none";
    case DOT11_CIPHER_ALGO_WEP40: return L"WEP40";
    case DOT11_CIPHER_ALGO_TKIP: return L"TKIP";
    case DOT11_CIPHER_ALGO_CCMP: return L"AES";
    case DOT11_CIPHER_ALGO_WEP104: return L"WEP104";
    case DOT11_CIPHER_ALGO_WPA_USE_GROUP: return L"USE-GROUP";  // also RSN_USE_GROUP
    case DOT11_CIPHER_ALGO_WEP: return L"WEP";
    default: return L"Unknown algorithm";
    }
}

std::wstring CWlanManager::AuthText(DWORD bssType, DWORD algorithm, BOOL securityEnabled)
{
    std::wstring text = AuthAlgorithmName(algorithm);
    // The suffix is what picks the profile template later; only
    // infrastructure networks get one.
    if (bssType != dot11_BSS_type_infrastructure) return text;
    switch (algorithm) {
    case DOT11_AUTH_ALGO_80211_OPEN:
        if (securityEnabled) text += L"-8021X";
        break;
    case DOT11_AUTH_ALGO_WPA:
    case DOT11_AUTH_ALGO_RSNA:
    case DOT11_AUTH_ALGO_WPA3:
    case DOT11_AUTH_ALGO_WPA3_ENT: text += L"-企业"; break;
    case DOT11_AUTH_ALGO_WPA_PSK:
    case DOT11_AUTH_ALGO_RSNA_PSK:
    case DOT11_AUTH_ALGO_WPA3_SAE: text += L"-个人"; break;
    default: break;
    }
    return text;
}

void CWlanManager::AddNetworkEntry(const WLAN_AVAILABLE_NETWORK& network)
{
    NetworkEntry row;

    // Never trust the byte count beyond the 32 bytes the record has room for.
    ULONG length = network.dot11Ssid.uSSIDLength;
    if (length > DOT11_SSID_MAX_LENGTH) length = DOT11_SSID_MAX_LENGTH;
    row.ssidLength = length;
    memcpy(row.ssidBytes, network.dot11Ssid.ucSSID, length);

    std::wstring utf8Ssid = DecodeSsid(CP_UTF8, network.dot11Ssid.ucSSID, length);
    std::wstring ansiSsid = DecodeSsid(CP_ACP, network.dot11Ssid.ucSSID, length);

    row.ssid = utf8Ssid;
    row.bssCount = network.uNumberOfBssids;
    row.signalQuality = network.wlanSignalQuality;
    row.securityEnabled = network.bSecurityEnabled ? 1 : 0;

    if (network.dwFlags & WLAN_AVAILABLE_NETWORK_HAS_PROFILE) {
        row.hasProfile = 1;
        row.profileName = FixedText(network.strProfileName);
    } else {
        row.hasProfile = 0;
    }
    row.connected = (network.dwFlags & WLAN_AVAILABLE_NETWORK_CONNECTED) ? 1 : 0;

    if (network.bNetworkConnectable) {
        row.connectable = 1;
    } else {
        row.connectable = 0;
        wchar_t reason[261] = {};
        WlanReasonCodeToString(network.wlanNotConnectableReason, 261, reason, nullptr);
        reason[260] = L'\0';
        row.reasonText = reason;
    }

    row.bssTypeText = BssTypeName(network.dot11BssType);
    row.authText = AuthText(network.dot11BssType, network.dot11DefaultAuthAlgorithm, network.bSecurityEnabled);
    row.cipherText = CipherAlgorithmName(network.dot11DefaultCipherAlgorithm);

    // One call, so that the line of one network never mixes with other output.
    std::wstring debugLine = L"SSID: \t" + row.ssid + L"---" + row.authText + L"\r\n";
    OutputDebugStringW(debugLine.c_str());

    m_networks.push_back(row);
    row.ssid = ansiSsid;
    m_ansiNetworks.push_back(row);
}

void CWlanManager::AddUnlistedEnterpriseNetwork(const std::wstring& ssid)
{
    NetworkEntry row;
    // A name that does not fit an SSID's 32 bytes is kept by its name only.
    const std::string utf8 = WideToUtf8(ssid);
    row.ssidLength = 0;
    if (utf8.size() <= DOT11_SSID_MAX_LENGTH) {
        memcpy(row.ssidBytes, utf8.data(), utf8.size());
        row.ssidLength = static_cast<uint32_t>(utf8.size());
    }
    row.ssid = ssid;
    row.bssCount = 0;
    row.signalQuality = 0;
    row.securityEnabled = 1;
    row.bssTypeText = BssTypeName(dot11_BSS_type_infrastructure);
    row.authText = AuthText(dot11_BSS_type_infrastructure, DOT11_AUTH_ALGO_RSNA, TRUE);
    row.cipherText = CipherAlgorithmName(DOT11_CIPHER_ALGO_CCMP);
    m_networks.push_back(row);
    // Both readings agree for the ASCII names this is used for.
    row.ssid = DecodeSsid(CP_ACP, row.ssidBytes, row.ssidLength);
    m_ansiNetworks.push_back(row);
}

BOOL CWlanManager::GetSSIDList(std::wstring description, std::vector<NetworkEntry>& list)
{
    CWlanClientHandle client;
    if (client.Open() != ERROR_SUCCESS) {
        m_logFile->Write({L"打开无线网失败\n", L"GetSSIDList 打开无线网失败"});
        return FALSE;
    }

    GUID guid = {};
    if (!GetGUIDFromString(client.Get(), description, &guid)) {
        m_logFile->Write({L"get guid from ssid failed\n", L"GetGUIDFromString : guid from ssid failed"});
        return FALSE;
    }
    m_interfaceGuid = guid;

    m_networks.clear();
    m_ansiNetworks.clear();

    {
        CWlanMemory<WLAN_AVAILABLE_NETWORK_LIST> networks;
        DWORD rc = WlanGetAvailableNetworkList(client.Get(), &guid, 0, nullptr, networks.Receive());
        if (rc != ERROR_SUCCESS) {
            m_logFile->Write({L"获取无线网络列表失败\n", L"GetSSIDList 获取无线网线列表失败:" + std::to_wstring(rc)});
            ReportConnectServiceError(WlanCall::GetAvailableNetworkList, rc);
            return FALSE;
        }
        if (networks) {
            for (DWORD i = 0; i < networks->dwNumberOfItems; ++i) AddNetworkEntry(networks->Network[i]);
        }
    }

    std::vector<std::wstring> profileNames;
    {
        CWlanMemory<WLAN_PROFILE_INFO_LIST> profiles;
        DWORD rc = WlanGetProfileList(client.Get(), &guid, nullptr, profiles.Receive());
        if (rc != ERROR_SUCCESS) {
            m_logFile->Write({L"获取profilelist失败\n", L"GetSSIDList 获取profilelist失败:" + std::to_wstring(rc)});
            ReportConnectServiceError(WlanCall::GetProfileList, rc);
            return FALSE;
        }
        if (profiles) {
            for (DWORD i = 0; i < profiles->dwNumberOfItems; ++i)
                profileNames.push_back(FixedText(profiles->ProfileInfo[i].strProfileName));
        }
    }

    // A network the service lists both for its stored profile and on its own
    // keeps only the profile's row: the profile named like its ANSI reading,
    // or the one this tool stores for it (under the UTF-8 name).
    for (const std::wstring& name : profileNames) {
        size_t i = 0;
        while (i < m_ansiNetworks.size()) {
            const NetworkEntry& row = m_ansiNetworks[i];
            if (row.hasProfile == 0 &&
                (row.ssid == name || ProfileNameForNetwork(row.ssid, row.ssidBytes, row.ssidLength) == name)) {
                m_ansiNetworks.erase(m_ansiNetworks.begin() + static_cast<std::ptrdiff_t>(i));
                m_networks.erase(m_networks.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

    client.Reset();
    if (&list != &m_networks) list = m_networks;
    return TRUE;
}
