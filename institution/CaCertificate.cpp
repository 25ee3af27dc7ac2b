#include "institution/CaCertificate.h"

#include <windows.h>
#include <wincrypt.h>

#include "win/CertHandles.h"
#include "win/HexText.h"

#include <cwchar>

namespace {

bool DecodeBase64(const std::wstring& text, std::vector<unsigned char>& bytes)
{
    DWORD size = 0;
    if (!CryptStringToBinaryW(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size,
                              nullptr, nullptr) ||
        size == 0)
        return false;
    bytes.assign(size, 0);
    if (!CryptStringToBinaryW(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, bytes.data(), &size,
                              nullptr, nullptr))
        return false;
    bytes.resize(size);
    return true;
}

bool IsSelfSigned(PCCERT_CONTEXT certificate)
{
    CERT_INFO* info = certificate->pCertInfo;
    if (!CertCompareCertificateName(X509_ASN_ENCODING, &info->Subject, &info->Issuer)) return false;
    return CryptVerifyCertificateSignatureEx(0, X509_ASN_ENCODING, CRYPT_VERIFY_CERT_SIGN_SUBJECT_CERT,
                                             const_cast<CERT_CONTEXT*>(certificate),
                                             CRYPT_VERIFY_CERT_SIGN_ISSUER_CERT,
                                             const_cast<CERT_CONTEXT*>(certificate), 0, nullptr) != FALSE;
}

CertificateTime FromFileTime(const FILETIME& time)
{
    return (static_cast<CertificateTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

CertificateTime CurrentCertificateTime()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return FromFileTime(now);
}

std::wstring CertificateDateText(CertificateTime time)
{
    FILETIME fileTime = {static_cast<DWORD>(time & 0xFFFFFFFFu), static_cast<DWORD>(time >> 32)};
    SYSTEMTIME day = {};
    if (!FileTimeToSystemTime(&fileTime, &day)) return std::wstring();
    wchar_t text[16] = {};
    swprintf(text, sizeof text / sizeof text[0], L"%04u-%02u-%02u", day.wYear, day.wMonth, day.wDay);
    return text;
}

bool ParseCaCertificate(const std::wstring& base64, CaCertificate& certificate)
{
    if (base64.empty() || base64.size() > kMaxCertificateText) return false;
    std::vector<unsigned char> der;
    if (!DecodeBase64(base64, der)) return false;
    CCertContext context(
        CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
    if (!context) return false;
    // Trailing bytes after the certificate are not a certificate.
    if (context->cbCertEncoded != der.size()) return false;

    unsigned char hash[20] = {};
    DWORD hashSize = sizeof hash;
    if (!CertGetCertificateContextProperty(context.Get(), CERT_SHA1_HASH_PROP_ID, hash, &hashSize) ||
        hashSize != sizeof hash)
        return false;

    certificate.der = std::move(der);
    certificate.thumbprint = HexText(hash, sizeof hash);
    certificate.selfSigned = IsSelfSigned(context.Get());
    certificate.notAfter = FromFileTime(context->pCertInfo->NotAfter);
    return true;
}
