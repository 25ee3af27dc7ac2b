#pragma once

// What the tool reads from a profile the service has stored under the name it
// is about to write.

#include <windows.h>

#include <string>

#include "wlan/ProfileTemplates.h"

// EAP types of the methods the tool names ("EAP Method Types" of IANA, as
// EapMethod/Type carries them).
enum : DWORD {
    kEapTypeTls = 13,
    kEapTypeTtls = 21,
    kEapTypePeap = 25,
    kEapTypeMsChapV2 = 26,
};

// The EAP method of a stored 802.1X profile: EapMethod/Type and, for PEAP,
// the type of its inner Eap (0 when there is none).
struct EapMethodId {
    DWORD type = 0;
    DWORD innerType = 0;
};

// What a stored profile is, as far as the profile step asks.
struct StoredProfileFacts {
    bool enterprise = false;  // useOneX true
    bool methodNamed = false;  // an EapMethod/Type was found
    EapMethodId method;
};

// Reads the facts of a profile the service returned, through the XML reader
// (elements by local name, whatever their prefix). A text that is not
// well-formed XML has none.
StoredProfileFacts ReadStoredProfileFacts(const std::wstring& xml);

// Whether the stored profile is the tool's own kind: PEAP with MS-CHAP v2
// inside, or an enterprise profile that names no method at all.
bool IsPeapMsChapV2(const StoredProfileFacts& facts);

// The method's name as users know it: "EAP-TTLS", "EAP-TLS", "PEAP (EAP-TLS)",
// "EAP 类型 18" for one the tool has no name for.
std::wstring EapMethodName(const EapMethodId& method);

// The server checks a stored enterprise profile carries, when it names
// servers or roots (an institution's installer may have written them).
// False, with `checks` emptied, when it names neither. Thumbprints come
// back as 40 hex digits, however the profile spaced them; one that is not a
// SHA-1 thumbprint is left out.
bool StoredServerChecks(const std::wstring& xml, ServerChecks& checks);
