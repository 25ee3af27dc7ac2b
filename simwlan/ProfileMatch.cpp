#include "simwlan/ProfileMatch.h"

#include "win/WlanSdkNames.h"

namespace wlansim {

namespace {

const DWORD kEapTls = 13;
const DWORD kEapPeap = 25;

const wchar_t* AuthName(DWORD code)
{
    switch (code) {
    case DOT11_AUTH_ALGO_80211_OPEN: return L"open";
    case DOT11_AUTH_ALGO_80211_SHARED_KEY: return L"shared";
    case DOT11_AUTH_ALGO_WPA: return L"WPA";
    case DOT11_AUTH_ALGO_WPA_PSK: return L"WPAPSK";
    case DOT11_AUTH_ALGO_RSNA: return L"WPA2";
    case DOT11_AUTH_ALGO_RSNA_PSK: return L"WPA2PSK";
    case DOT11_AUTH_ALGO_WPA3: return L"WPA3ENT192";
    case DOT11_AUTH_ALGO_WPA3_SAE: return L"WPA3SAE";
    case DOT11_AUTH_ALGO_OWE: return L"OWE";
    case DOT11_AUTH_ALGO_WPA3_ENT: return L"WPA3ENT";
    default: return L"";
    }
}

// "WPA3" is the deprecated synonym of "WPA3ENT192" ("authEncryption
// (security) element").
bool AuthFits(DWORD auth, const std::wstring& authentication)
{
    if (auth == DOT11_AUTH_ALGO_WPA3 && authentication == L"WPA3") return true;
    return authentication == AuthName(auth);
}

bool CipherFits(DWORD cipher, const std::wstring& encryption)
{
    switch (cipher) {
    case DOT11_CIPHER_ALGO_NONE: return encryption == L"none";
    case DOT11_CIPHER_ALGO_TKIP: return encryption == L"TKIP";
    case DOT11_CIPHER_ALGO_CCMP: return encryption == L"AES";
    case DOT11_CIPHER_ALGO_GCMP_256: return encryption == L"GCMP256";
    case DOT11_CIPHER_ALGO_WEP40:
    case DOT11_CIPHER_ALGO_WEP104:
    case DOT11_CIPHER_ALGO_WEP: return encryption == L"WEP";
    default: return false;
    }
}

const SimNetwork* NetworkForProfile(const SimInterface& iface, const StoredProfile& p)
{
    for (const SimNetwork& n : iface.networks) {
        if (n.ssid == p.ssid) return &n;
    }
    return nullptr;
}

}  // namespace

bool SecurityFits(const SimNetwork& n, const StoredProfile& p)
{
    return AuthFits(n.auth, p.authentication) && CipherFits(n.cipher, p.encryption);
}

bool KeyFits(const SimNetwork& n, const StoredProfile& p)
{
    if (n.acceptPassphrase.empty()) return true;
    return p.hasKey && !p.keyProtected && n.acceptPassphrase == p.key;
}

bool EapFits(const SimNetwork& n, const StoredProfile& p)
{
    // "EAP for network access": WPA3-Enterprise 192-bit mode allows EAP-TLS
    // alone; any other method fails as a refused EAP exchange.
    const bool certificate = p.eapType == kEapTls || (p.eapType == kEapPeap && p.innerEapType == kEapTls);
    if (n.auth == DOT11_AUTH_ALGO_WPA3) return p.eapType == kEapTls;
    // A certificate method needs no user name or password: the user's
    // store is taken to hold the certificate.
    if (certificate) return true;
    return p.hasEapUserData && (n.acceptUser.empty() || n.acceptUser == p.eapUsername) &&
           (n.acceptPassword.empty() || n.acceptPassword == p.eapPassword);
}

bool NeedsEapUserData(const StoredProfile& p)
{
    return !(p.eapType == kEapTls || (p.eapType == kEapPeap && p.innerEapType == kEapTls));
}

bool KeyMatches(const SimInterface& iface, const StoredProfile& p)
{
    const SimNetwork* n = NetworkForProfile(iface, p);
    return p.hasKey && n && KeyFits(*n, p);
}

bool EapMatches(const SimInterface& iface, const StoredProfile& p)
{
    const SimNetwork* n = NetworkForProfile(iface, p);
    return n && EapFits(*n, p);
}

}  // namespace wlansim
