#include "wlan/NetworkList.h"

#include <cstring>
#include <cwchar>

#include "win/CodePage.h"
#include "win/WlanSdkNames.h"
#include "wlan/ProfileTemplates.h"
#include "wlan/ReasonText.h"

namespace {

std::wstring DecodeSsid(UINT codePage, const unsigned char* bytes, ULONG length, DWORD flags = 0)
{
    std::wstring text;
    CodePageToWide(codePage, reinterpret_cast<const char*>(bytes), length, text, flags);
    // No more units than a record's name has room for.
    if (text.size() > DOT11_SSID_MAX_LENGTH) text.clear();
    return text;
}

// The name as its user knows it: the UTF-8 reading, or for bytes that are
// not UTF-8 (an older router's GBK name) the ANSI code page's.
std::wstring ShownSsid(const unsigned char* bytes, ULONG length)
{
    const std::wstring utf8 = DecodeSsid(CP_UTF8, bytes, length, MB_ERR_INVALID_CHARS);
    return utf8.empty() && length > 0 ? DecodeSsid(CP_ACP, bytes, length) : utf8;
}

template <size_t N>
std::wstring FixedText(const wchar_t (&text)[N])
{
    return std::wstring(text, wcsnlen(text, N));
}

}  // namespace

const wchar_t* BssTypeName(DWORD bssType)
{
    switch (bssType) {
    case dot11_BSS_type_infrastructure: return L"Infrastructure";
    case dot11_BSS_type_independent: return L"Ad hoc";
    case dot11_BSS_type_any: return L"Any";
    default: return L"Unknown BSS type";
    }
}

const wchar_t* AuthAlgorithmName(DWORD algorithm)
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

const wchar_t* CipherAlgorithmName(DWORD algorithm)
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

std::wstring AuthText(DWORD bssType, DWORD algorithm, BOOL securityEnabled)
{
    std::wstring text = AuthAlgorithmName(algorithm);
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

NetworkEntry NetworkRowFromRecord(const WLAN_AVAILABLE_NETWORK& network)
{
    NetworkEntry row;

    // Never trust the byte count beyond the 32 bytes the record has room for.
    ULONG length = network.dot11Ssid.uSSIDLength;
    if (length > DOT11_SSID_MAX_LENGTH) length = DOT11_SSID_MAX_LENGTH;
    row.ssidLength = length;
    memcpy(row.ssidBytes, network.dot11Ssid.ucSSID, length);
    row.ssid = ShownSsid(network.dot11Ssid.ucSSID, length);
    row.ansiSsid = DecodeSsid(CP_ACP, network.dot11Ssid.ucSSID, length);

    row.bssCount = network.uNumberOfBssids;
    row.signalQuality = network.wlanSignalQuality;
    row.securityEnabled = network.bSecurityEnabled ? 1 : 0;
    row.flags = network.dwFlags;
    row.hasProfile = (network.dwFlags & WLAN_AVAILABLE_NETWORK_HAS_PROFILE) ? 1 : 0;
    if (row.hasProfile) row.profileName = FixedText(network.strProfileName);
    row.connected = (network.dwFlags & WLAN_AVAILABLE_NETWORK_CONNECTED) ? 1 : 0;
    row.connectable = network.bNetworkConnectable ? 1 : 0;
    if (!row.connectable) row.reasonText = ReasonCodeText(network.wlanNotConnectableReason, 260);

    row.bssType = network.dot11BssType;
    row.authAlgorithm = network.dot11DefaultAuthAlgorithm;
    row.cipherAlgorithm = network.dot11DefaultCipherAlgorithm;
    row.bssTypeText = BssTypeName(network.dot11BssType);
    row.authText = AuthText(network.dot11BssType, network.dot11DefaultAuthAlgorithm, network.bSecurityEnabled);
    row.cipherText = CipherAlgorithmName(network.dot11DefaultCipherAlgorithm);

    // One call, so that the line of one network never mixes with other output.
    const std::wstring debugLine = L"SSID: \t" + row.ssid + L"---" + row.authText + L"\r\n";
    OutputDebugStringW(debugLine.c_str());
    return row;
}

NetworkEntry UnlistedEnterpriseRow(const std::wstring& ssid)
{
    NetworkEntry row;
    // A name that does not fit an SSID's 32 bytes is kept by its name only.
    const std::string utf8 = WideToUtf8(ssid);
    if (utf8.size() <= DOT11_SSID_MAX_LENGTH) {
        memcpy(row.ssidBytes, utf8.data(), utf8.size());
        row.ssidLength = static_cast<uint32_t>(utf8.size());
    }
    row.ssid = ssid;
    // Both readings agree for the ASCII names this is used for.
    row.ansiSsid = DecodeSsid(CP_ACP, row.ssidBytes, row.ssidLength);
    row.securityEnabled = 1;
    row.seenInRange = false;
    row.bssType = dot11_BSS_type_infrastructure;
    row.authAlgorithm = DOT11_AUTH_ALGO_RSNA;
    row.cipherAlgorithm = DOT11_CIPHER_ALGO_CCMP;
    row.bssTypeText = BssTypeName(row.bssType);
    row.authText = AuthText(row.bssType, row.authAlgorithm, TRUE);
    row.cipherText = CipherAlgorithmName(row.cipherAlgorithm);
    return row;
}

void DropRowsShownByProfile(std::vector<NetworkEntry>& rows, const std::vector<std::wstring>& profileNames)
{
    for (const std::wstring& name : profileNames) {
        size_t i = 0;
        while (i < rows.size()) {
            const NetworkEntry& row = rows[i];
            if (row.hasProfile == 0 &&
                (row.ansiSsid == name || ProfileNameForNetwork(row.ansiSsid, row.ssidBytes, row.ssidLength) == name)) {
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
}

const NetworkEntry* FindNetworkRow(const std::vector<NetworkEntry>& rows, const std::wstring& pickerText)
{
    for (const NetworkEntry& row : rows) {
        if (row.ssid == pickerText) return &row;
    }
    return nullptr;
}
