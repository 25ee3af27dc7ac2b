#pragma once

#include <string>
#include <vector>

// A moment as FILETIME counts it (100 ns since 1601-01-01, UTC).
using CertificateTime = unsigned long long;

// A root that expires within this many days of loading is still used, and
// the log and the diagnostic report say when it expires.
constexpr unsigned kRootExpiryWarningDays = 60;
constexpr CertificateTime kTimeUnitsPerDay = 24ull * 60 * 60 * 10000000;

// The current time, as CertificateTime.
CertificateTime CurrentCertificateTime();

// The day of a moment in UTC, "2024-05-31".
std::wstring CertificateDateText(CertificateTime time);

// A CA certificate from an institution's settings file, read with CryptoAPI.
struct CaCertificate {
    std::vector<unsigned char> der;  // the encoded certificate
    std::wstring thumbprint;         // SHA-1, 40 upper-case hex digits
    bool selfSigned = false;         // a root: issued by itself and signed with its own key
    CertificateTime notAfter = 0;    // the last moment it is valid
};

// Longest base64 text taken for one certificate.
constexpr size_t kMaxCertificateText = 64 * 1024;

// Decodes base64 DER (line breaks and blanks allowed) and parses it as an
// X.509 certificate. False for anything else.
bool ParseCaCertificate(const std::wstring& base64, CaCertificate& certificate);
