#include "simwlan/TrustStore.h"

#include "win/CertHandles.h"
#include "win/Thumbprint.h"

namespace wlansim {

namespace {

bool Listed(const std::vector<std::wstring>& roots, const std::wstring& thumbprint)
{
    for (const std::wstring& r : roots) {
        if (NormalizeThumbprint(r) == thumbprint) return true;
    }
    return false;
}

bool InSystemStore(DWORD location, const BYTE (&hash)[20])
{
    CCertStore store(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                   location | CERT_STORE_OPEN_EXISTING_FLAG | CERT_STORE_READONLY_FLAG, L"ROOT"));
    if (!store) return false;
    CRYPT_HASH_BLOB blob = {20, const_cast<BYTE*>(hash)};
    CCertContext found(
        CertFindCertificateInStore(store.Get(), X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob, nullptr));
    return found.IsValid();
}

int HexValue(wchar_t c)
{
    return c <= L'9' ? c - L'0' : c - L'A' + 10;
}

}  // namespace

bool RootOnPc(const WindowsSetting& windows, const std::wstring& thumbprint)
{
    const std::wstring hex = NormalizeThumbprint(thumbprint);
    if (hex.empty()) return false;
    if (Listed(windows.userRoots, hex) || Listed(windows.machineRoots, hex)) return true;
    BYTE hash[20];
    for (size_t i = 0; i < 20; ++i) hash[i] = static_cast<BYTE>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
    return InSystemStore(CERT_SYSTEM_STORE_CURRENT_USER, hash) || InSystemStore(CERT_SYSTEM_STORE_LOCAL_MACHINE, hash);
}

}  // namespace wlansim
