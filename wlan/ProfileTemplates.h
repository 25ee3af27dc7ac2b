#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/Secret.h"
#include "wlan/NetworkChecks.h"

// Kinds of profile the tool writes, chosen from a network's security text.
enum : int {
    kProfileOpen = 0,
    kProfilePersonal = 1,
    kProfileEnterprise = 2,
};

// Room for a filled template, in UTF-16 characters, terminator included.
constexpr size_t kProfileTextChars = 20480;
constexpr size_t kCredentialsTextChars = 10240;

// Key types of the personal template's sharedKey.
constexpr const wchar_t* kKeyTypePassPhrase = L"passPhrase";
constexpr const wchar_t* kKeyTypeNetworkKey = L"networkKey";

// What goes into a profile. Texts are taken as they are and escaped here.
struct ProfileValues {
    std::wstring name;                                           // network name: profile name and SSID name
    std::wstring ssidHex;                                        // the SSID's own bytes as hex, or empty for none
    CSecretString password;                                      // pass phrase of a personal network
    // Enterprise only: how Windows checks the server; null for no checks.
    const ServerChecks* serverChecks = nullptr;
    // The authEncryption pair; empty: the template's own (open/none,
    // WPA2PSK/AES, WPA2/AES).
    std::wstring authentication;
    std::wstring encryption;
    std::wstring keyType;  // personal only; empty: passPhrase
    // Enterprise only: the PC asks for the network by name wherever it is
    // ("nonBroadcast (SSIDConfig)"); only for a network that is not seen
    // broadcasting its name.
    bool nonBroadcast = false;
    // Enterprise only: PEAP identity privacy, with the name sent in the
    // clear in place of the user's (no realm: Windows refuses one there).
    bool identityPrivacy = false;
    std::wstring anonymousUserName;
};

// Fills the template of `kind` (an unknown kind gets the open one) into
// `out`. Returns false, with `out` emptied, when the text and its terminator
// would need more than `capacity` characters.
bool FillProfileTemplate(int kind, const ProfileValues& values, size_t capacity, std::wstring& out);

// Fills the PEAP / MS-CHAP v2 user credentials: RoutingIdentity, Username,
// Password and an empty LogonDomain, so that a domain-joined PC does not put
// its own domain in front of "name@realm". Same size rule as above.
bool FillCredentialsTemplate(const std::wstring& routingIdentity, const std::wstring& account,
                             const std::wstring& password, size_t capacity, std::wstring& out);

// The outer identity for an account: "anonymous@realm" when the account is
// "name@realm" with a realm, so a visited site can route the request
// without learning the user's name; otherwise the network name.
std::wstring RoutingIdentityFor(const std::wstring& account, const std::wstring& networkName);

// Which key a personal network's password is: a pass phrase of 8 to 63
// characters U+0020 to U+007E, or exactly 64 hex digits as the network key
// ("sharedKey (security) element", keyMaterial); null for anything else.
// With passPhraseOnly (WPA3SAE, where "keyType must be set to passPhrase")
// only the pass phrase counts.
const wchar_t* KeyTypeForPassword(const std::wstring& password, bool passPhraseOnly = false);

// The name under which the profile of a network is stored and connected: the
// network name itself, except that control characters (U+0000 to U+001F),
// which XML 1.0 cannot carry even as character references (a carriage return
// would come back as a line feed), become their visible symbols U+2400 to
// U+241F. The network itself is then named by the SSID's hex form.
std::wstring ProfileNameFor(const std::wstring& networkName);

// The profile name of a network: the name the user sees in the picker (the
// UTF-8 decoding of its bytes) when they are valid UTF-8, otherwise the ANSI
// decoding, each made fit by ProfileNameFor. Decoding in the ANSI code page
// alone would store a Chinese network under a garbled name (1252) or one full of
// "?" (936), which two networks could share.
std::wstring ProfileNameForNetwork(const std::wstring& ansiName, const unsigned char* bytes, uint32_t length);

// The hex form the profile's SSID needs, or empty when the name alone names
// the network. The service reads a name without hex as ASCII, so any SSID
// whose bytes are not exactly that printable-ASCII name must travel as hex.
std::wstring SsidHexForProfile(const std::wstring& name, const unsigned char* bytes, uint32_t length);
