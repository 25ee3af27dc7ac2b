#pragma once

#include <string>
#include <vector>

// A CA certificate from an institution's settings file, read with CryptoAPI.
struct CaCertificate {
    std::vector<unsigned char> der;  // the encoded certificate
    std::wstring thumbprint;         // SHA-1, 40 upper-case hex digits
    bool selfSigned = false;         // a root: issued by itself and signed with its own key
};

// Longest base64 text taken for one certificate.
constexpr size_t kMaxCertificateText = 64 * 1024;

// Decodes base64 DER (line breaks and blanks allowed) and parses it as an
// X.509 certificate. False for anything else.
bool ParseCaCertificate(const std::wstring& base64, CaCertificate& certificate);
