#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "wlan/ServerValidation.h"
#include "win/Secret.h"

// Kinds of profile the tool writes, chosen from a network's security text.
enum : int {
    kProfileOpen = 0,
    kProfilePersonal = 1,
    kProfileEnterprise = 2,
};

// Room for a filled template, in UTF-16 characters, terminator included.
constexpr size_t kProfileTextChars = 20480;
constexpr size_t kCredentialsTextChars = 10240;

// What goes into a profile. Texts are taken as they are and escaped here.
struct ProfileValues {
    std::wstring name;       // network name: profile name and SSID name
    std::wstring ssidHex;    // the SSID's own bytes as hex, or empty for none
    CSecretString password;  // pass phrase of a personal network
    const ServerValidationSettings* serverValidation = nullptr;  // enterprise only
};

// Fills the template of `kind` (an unknown kind gets the open one) into
// `out`. Returns false, with `out` emptied, when the text and its terminator
// would need more than `capacity` characters.
bool FillProfileTemplate(int kind, const ProfileValues& values, size_t capacity, std::wstring& out);

// Fills the PEAP / MS-CHAP v2 user credentials. Same size rule as above.
bool FillCredentialsTemplate(const std::wstring& networkName, const std::wstring& account,
                             const std::wstring& password, size_t capacity, std::wstring& out);

// The name under which the profile of a network is stored and connected: the
// network name itself, except that control characters (U+0000 to U+001F),
// which XML 1.0 cannot carry even as character references (a carriage return
// would come back as a line feed), become their visible symbols U+2400 to
// U+241F. The network itself is then named by the SSID's hex form.
std::wstring ProfileNameFor(const std::wstring& networkName);

// The hex form the profile's SSID needs, or empty when the name alone names
// the network. The service reads a name without hex as ASCII, so any SSID
// whose bytes are not exactly that printable-ASCII name must travel as hex.
std::wstring SsidHexForProfile(const std::wstring& name, const unsigned char* bytes, uint32_t length);
