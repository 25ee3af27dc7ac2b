#include "wlan/ProfileChoice.h"

#include "wlan/ProfileTemplates.h"
#include "wlan/WlanManager.h"

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, std::wstring(prefix).size(), prefix) == 0;
}

}  // namespace

ProfileChoice ChooseProfile(const NetworkEntry& row)
{
    ProfileChoice choice;
    const std::wstring& auth = row.authText;
    // The WPA3 names are the profile's own authentication values, so the
    // longer "WPA3ENT192" is tested before "WPA3ENT". The ciphers: CCMP
    // (AES) for SAE, WPA3-Enterprise and OWE, GCMP-256 for the 192-bit mode.
    if (StartsWith(auth, L"WPA3ENT192")) {
        choice.kind = kProfileEnterprise;
        choice.authentication = L"WPA3ENT192";
        choice.encryption = L"GCMP256";
    } else if (StartsWith(auth, L"WPA3ENT")) {
        choice.kind = kProfileEnterprise;
        choice.authentication = L"WPA3ENT";
        choice.encryption = L"AES";
    } else if (StartsWith(auth, L"WPA3SAE")) {
        choice.kind = kProfilePersonal;
        choice.authentication = L"WPA3SAE";
        choice.encryption = L"AES";
    } else if (StartsWith(auth, L"OWE")) {
        choice.kind = kProfileOpen;
        choice.authentication = L"OWE";
        choice.encryption = L"AES";
    } else if (auth == CWlanManager::AuthAlgorithmName(0) || auth == CWlanManager::AuthAlgorithmName(0x80000000u)) {
        // "Unknown algorithm", "Vendor-specific algorithm": an open profile
        // would only fail after the time-out.
        choice.kind = kProfileUnsupported;
    } else {
        choice.kind = CWlanManager::GetSsidType(row);
    }
    return choice;
}
