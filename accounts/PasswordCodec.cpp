#include "accounts/PasswordCodec.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <vector>

#include "accounts/Base64.h"
#include "win/CodePage.h"
#include "win/ScopedOwner.h"
#include "win/Secret.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Output of the DPAPI calls, which the caller frees with LocalFree; wiped
// first, since an unprotected blob is the password itself.
struct CWipedLocalBlobTraits {
    using Value = DATA_BLOB;
    static DATA_BLOB Empty() { return DATA_BLOB{0, nullptr}; }
    static bool Held(const DATA_BLOB& blob) { return blob.pbData != nullptr; }
    static bool Same(const DATA_BLOB& a, const DATA_BLOB& b) { return a.pbData == b.pbData; }
    static void Close(const DATA_BLOB& blob)
    {
        SecureZeroMemory(blob.pbData, blob.cbData);
        LocalFree(blob.pbData);
    }
};
using CLocalBlob = CScopedOwner<CWipedLocalBlobTraits>;

Bytes BlobBytes(const CLocalBlob& blob)
{
    return Bytes(blob.Get().pbData, blob.Get().pbData + blob.Get().cbData);
}

bool ToCodePage(const std::wstring& text, Bytes& bytes)
{
    return WideToCodePage(CP_THREAD_ACP, text.data(), text.size(), bytes);
}

bool FromCodePage(const unsigned char* data, size_t size, std::wstring& text)
{
    return CodePageToWide(CP_THREAD_ACP, reinterpret_cast<const char*>(data), size, text);
}

}  // namespace

std::wstring EncodePassword(const std::wstring& password)
{
    if (password.empty()) return std::wstring();

    CSecretBytes plain;
    if (!ToCodePage(password, plain.Buffer()) || plain.empty()) return std::wstring();
    {
        // A character the code page lacks would be saved as "?" or a look-alike,
        // and the password read back would be wrong: save none instead.
        CSecretString back;
        if (!FromCodePage(plain.data(), plain.size(), back.Buffer()) || back.str() != password) return std::wstring();
    }

    DATA_BLOB in;
    in.cbData = static_cast<DWORD>(plain.size());
    in.pbData = plain.data();
    CLocalBlob sealed;
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, sealed.Receive()))
        return std::wstring();

    std::string text = Base64Encode(BlobBytes(sealed));
    // Base64 is ASCII, the same in every ANSI code page.
    return std::wstring(text.begin(), text.end());
}

namespace {

// Every blob of the per-user data protection begins with its version, the
// 32-bit number 1 (followed on Windows by the provider's GUID; Wine puts a
// text of its own there). No password read as plain bytes starts like that:
// it would end at the first zero byte and be the one character U+0001.
bool IsProtectedBlob(const Bytes& bytes)
{
    static const unsigned char kVersion[] = {0x01, 0x00, 0x00, 0x00};
    return bytes.size() > sizeof(kVersion) && memcmp(bytes.data(), kVersion, sizeof(kVersion)) == 0;
}

}  // namespace

std::wstring DecodePassword(const std::wstring& value)
{
    if (value.empty()) return std::wstring();

    Bytes valueBytes;
    if (!ToCodePage(value, valueBytes)) return std::wstring();
    CSecretBytes decoded(Base64Decode(std::string(valueBytes.begin(), valueBytes.end())));

    CSecretBytes plain;
    if (!decoded.empty()) {
        DATA_BLOB in;
        in.cbData = static_cast<DWORD>(decoded.size());
        in.pbData = decoded.data();
        CLocalBlob opened;
        if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, opened.Receive()))
            plain.Buffer().assign(opened.Get().pbData, opened.Get().pbData + opened.Get().cbData);
        else if (IsProtectedBlob(decoded.str()))
            // Protected, but not for this user or machine (a copied config.ini,
            // a changed key): read as plain Base64 it would "load" as junk and
            // fail every login, so it loads as no password at all.
            return std::wstring();
        else
            plain = std::move(decoded);
    }

    size_t used = 0;
    while (used < plain.size() && plain.str()[used] != 0) ++used;
    std::wstring password;
    if (!FromCodePage(plain.data(), used, password)) return std::wstring();
    return password;
}
