#include "simwlan/ProfileMatch.h"

namespace wlansim {

namespace {

const wchar_t* AuthName(DWORD code)
{
    switch (code) {
    case 1: return L"open";
    case 2: return L"shared";
    case 3: return L"WPA";
    case 4: return L"WPAPSK";
    case 6: return L"WPA2";
    case 7: return L"WPA2PSK";
    default: return L"";
    }
}

bool CipherFits(DWORD cipher, const std::wstring& encryption)
{
    switch (cipher) {
    case 0: return encryption == L"none";
    case 2: return encryption == L"TKIP";
    case 4: return encryption == L"AES";
    case 1: case 5: case 257: return encryption == L"WEP";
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
    return p.authentication == AuthName(n.auth) && CipherFits(n.cipher, p.encryption);
}

bool KeyFits(const SimNetwork& n, const StoredProfile& p)
{
    if (n.acceptPassphrase.empty()) return true;
    return p.hasKey && !p.keyProtected && n.acceptPassphrase == p.key;
}

bool EapFits(const SimNetwork& n, const StoredProfile& p)
{
    return p.hasEapUserData && (n.acceptUser.empty() || n.acceptUser == p.eapUsername) &&
           (n.acceptPassword.empty() || n.acceptPassword == p.eapPassword);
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
