#include "institution/RootStore.h"

#include <wincrypt.h>

#include "win/CertHandles.h"

namespace {

bool HexToBytes(const std::wstring& hex, std::vector<BYTE>& bytes)
{
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const std::wstring pair = hex.substr(i, 2);
        wchar_t* end = nullptr;
        const unsigned long value = wcstoul(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) return false;
        bytes.push_back(static_cast<BYTE>(value));
    }
    return true;
}

}  // namespace

bool IsRootTrusted(const std::wstring& thumbprint)
{
    std::vector<BYTE> hash;
    if (!HexToBytes(thumbprint, hash) || hash.size() != 20) return false;
    CCertStore store(CertOpenSystemStoreW(0, L"ROOT"));
    if (!store) return false;
    CRYPT_HASH_BLOB blob = {static_cast<DWORD>(hash.size()), hash.data()};
    CCertContext found(CertFindCertificateInStore(store.Get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                  CERT_FIND_SHA1_HASH, &blob, nullptr));
    return found.IsValid();
}

DWORD RemoveUserRoot(const std::wstring& thumbprint)
{
    std::vector<BYTE> hash;
    if (!HexToBytes(thumbprint, hash) || hash.size() != 20) return ERROR_INVALID_DATA;
    // The user's own registry store alone, where AddUserRoot's certificate
    // went: never the machine's roots that "ROOT" also shows.
    CCertStore store(CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0,
                                   CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_OPEN_EXISTING_FLAG, L"ROOT"));
    if (!store) return GetLastError();
    CRYPT_HASH_BLOB blob = {static_cast<DWORD>(hash.size()), hash.data()};
    CCertContext found(CertFindCertificateInStore(store.Get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                  CERT_FIND_SHA1_HASH, &blob, nullptr));
    if (!found) return ERROR_NOT_FOUND;
    // The call frees the context whatever its result
    // ("CertDeleteCertificateFromStore function").
    if (!CertDeleteCertificateFromStore(found.Release())) {
        const DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_CANCELLED : error;
    }
    // A store provider that caches its changes writes them now ("CertControlStore
    // function", CERT_STORE_CTRL_COMMIT; ignored where changes persist at once).
    if (!CertControlStore(store.Get(), 0, CERT_STORE_CTRL_COMMIT, nullptr)) return GetLastError();
    return ERROR_SUCCESS;
}

DWORD AddUserRoot(const std::vector<unsigned char>& der)
{
    if (der.empty()) return ERROR_INVALID_DATA;
    CCertStore store(CertOpenSystemStoreW(0, L"ROOT"));
    if (!store) return GetLastError();
    if (!CertAddEncodedCertificateToStore(store.Get(), X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                          CERT_STORE_ADD_USE_EXISTING, nullptr)) {
        const DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_CANCELLED : error;
    }
    return ERROR_SUCCESS;
}
