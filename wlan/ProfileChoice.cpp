#include "wlan/ProfileChoice.h"

#include <wlanapi.h>

#include "win/WlanSdkNames.h"
#include "wlan/ProfileTemplates.h"

namespace {

// Whether the profile depends on the network being an access point's
// (infrastructure): WPA and WPA2 only mean their enterprise or personal
// profile there; elsewhere the open one is written.
enum class Where {
    Anywhere,
    InfrastructureOnly
};

struct ProfileRow {
    DWORD algorithm;
    Where where;
    int kind;
    const wchar_t* authentication;  // null: the template's own
    const wchar_t* encryption;
};

// The table of the README ("The profiles Orvane writes"). The WPA3 profiles
// use CCMP (AES) ("authEncryption (security) element"). The 192-bit mode
// (DOT11_AUTH_ALGO_WPA3) is not in the table: Windows allows only EAP-TLS
// there ("EAP for network access"), and the tool writes PEAP alone.
const ProfileRow kProfiles[] = {
    {DOT11_AUTH_ALGO_80211_OPEN, Where::Anywhere, kProfileOpen, nullptr, nullptr},
    {DOT11_AUTH_ALGO_80211_SHARED_KEY, Where::Anywhere, kProfileOpen, nullptr, nullptr},
    {DOT11_AUTH_ALGO_WPA_NONE, Where::Anywhere, kProfileOpen, nullptr, nullptr},
    {DOT11_AUTH_ALGO_WPA, Where::InfrastructureOnly, kProfileEnterprise, nullptr, nullptr},
    {DOT11_AUTH_ALGO_RSNA, Where::InfrastructureOnly, kProfileEnterprise, nullptr, nullptr},
    {DOT11_AUTH_ALGO_WPA_PSK, Where::InfrastructureOnly, kProfilePersonal, nullptr, nullptr},
    {DOT11_AUTH_ALGO_RSNA_PSK, Where::InfrastructureOnly, kProfilePersonal, nullptr, nullptr},
    {DOT11_AUTH_ALGO_WPA3_ENT, Where::Anywhere, kProfileEnterprise, L"WPA3ENT", L"AES"},
    {DOT11_AUTH_ALGO_WPA3_SAE, Where::Anywhere, kProfilePersonal, L"WPA3SAE", L"AES"},
    {DOT11_AUTH_ALGO_OWE, Where::Anywhere, kProfileOpen, L"OWE", L"AES"},
};

}  // namespace

ProfileChoice ChooseProfile(DWORD bssType, DWORD authAlgorithm)
{
    ProfileChoice choice;
    for (const ProfileRow& row : kProfiles) {
        if (row.algorithm != authAlgorithm) continue;
        const bool applies = row.where == Where::Anywhere || bssType == dot11_BSS_type_infrastructure;
        choice.kind = applies ? row.kind : kProfileOpen;
        if (applies && row.authentication != nullptr) choice.authentication = row.authentication;
        if (applies && row.encryption != nullptr) choice.encryption = row.encryption;
        choice.passPhraseOnly = applies && authAlgorithm == DOT11_AUTH_ALGO_WPA3_SAE;
        return choice;
    }
    // An unknown or vendor-specific algorithm, or the 192-bit mode: an open
    // or a PEAP profile would only fail after the time-out.
    choice.kind = kProfileUnsupported;
    return choice;
}

ProfileChoice ChooseProfile(const NetworkEntry& row)
{
    return ChooseProfile(row.bssType, row.authAlgorithm);
}
