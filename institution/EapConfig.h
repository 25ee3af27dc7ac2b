#pragma once

#include <string>
#include <vector>

#include "institution/CaCertificate.h"

// What Orvane takes from an institution's eap-config file: the one PEAP /
// MS-CHAP v2 method it can use and the institution's own details. Every
// value has been length-checked; none is ever a path.
struct EapConfigHelpdesk {
    std::wstring email;
    std::wstring phone;
    std::wstring web;
};

struct EapConfig {
    std::vector<std::wstring> ssids;           // the networks the file is for
    std::vector<std::wstring> serverIds;       // names the RADIUS server may have
    std::vector<std::wstring> rootThumbprints; // SHA-1 of each root CA, 40 upper-case hex digits
    std::vector<std::vector<unsigned char>> rootCertificates;  // the same roots, DER
    // The first end of validity among the roots that expire within
    // kRootExpiryWarningDays of the reading; 0 when none does.
    CertificateTime rootExpiresSoon = 0;
    std::wstring outerIdentity;                // e.g. anonymous@example.edu; empty when not given
    std::wstring innerIdentitySuffix;          // the realm accounts must carry, when the hint is set
    bool innerIdentityHint = false;
    std::wstring displayName;                  // in the user's language where the file has it
    EapConfigHelpdesk helpdesk;

    // The server names as the profile's ServerNames takes them.
    std::wstring ServerNames() const;
    // The institution's own realm: the inner identity's suffix, else the
    // realm of the outer identity; empty when the file names neither.
    std::wstring HomeRealm() const;
    // True when the file is for that network (exact, case-sensitive like an SSID).
    bool AppliesTo(const std::wstring& ssid) const;
};

enum class EapConfigStatus {
    Ok,
    Unreadable,           // could not be opened or read
    TooLarge,             // over kMaxEapConfigBytes
    Malformed,            // not well-formed XML, or a DTD
    NoPeapMethod,         // no PEAP with inner MS-CHAP v2
    NoServerCertificate,  // PEAP there, but no root CA or no server name with it
    RootExpired,          // every root CA of the method had expired (expiredOn)
};

struct EapConfigResult {
    EapConfigStatus status = EapConfigStatus::Unreadable;
    unsigned line = 0;  // for Malformed
    unsigned column = 0;
    CertificateTime expiredOn = 0;  // for RootExpired: the last of the roots' ends
    EapConfig config;
};

constexpr size_t kMaxEapConfigBytes = 1024 * 1024;
