#include "config/PasswordCodec.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <vector>

#include "config/Base64.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Clears a buffer that held a password before its memory is given back.
class WipedBytes {
public:
    WipedBytes() = default;
    ~WipedBytes() { Wipe(); }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    Bytes& get() { return m_bytes; }
    void Wipe()
    {
        if (!m_bytes.empty()) SecureZeroMemory(m_bytes.data(), m_bytes.size());
    }

private:
    Bytes m_bytes;
};

class WipedWide {
public:
    ~WipedWide()
    {
        if (!m_text.empty()) SecureZeroMemory(&m_text[0], m_text.size() * sizeof(wchar_t));
    }
    std::wstring& get() { return m_text; }

private:
    std::wstring m_text;
};

// Output of the DPAPI calls, which the caller frees with LocalFree.
class LocalBlob {
public:
    LocalBlob() { m_blob.cbData = 0; m_blob.pbData = nullptr; }
    ~LocalBlob()
    {
        if (m_blob.pbData) {
            SecureZeroMemory(m_blob.pbData, m_blob.cbData);
            LocalFree(m_blob.pbData);
        }
    }
    LocalBlob(const LocalBlob&) = delete;
    LocalBlob& operator=(const LocalBlob&) = delete;
    DATA_BLOB* out() { return &m_blob; }
    Bytes ToBytes() const { return Bytes(m_blob.pbData, m_blob.pbData + m_blob.cbData); }
    void CopyTo(Bytes& target) const { target.assign(m_blob.pbData, m_blob.pbData + m_blob.cbData); }

private:
    DATA_BLOB m_blob;
};

bool ToCodePage(const std::wstring& text, Bytes& bytes)
{
    bytes.clear();
    if (text.empty()) return true;
    if (text.size() > 0x3FFFFFFF) return false;
    int wideLen = static_cast<int>(text.size());
    int len = WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), wideLen, nullptr, 0, nullptr, nullptr);
    if (len <= 0) return false;
    bytes.resize(static_cast<size_t>(len));
    len = WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), wideLen,
                              reinterpret_cast<char*>(bytes.data()), len, nullptr, nullptr);
    if (len <= 0) return false;
    bytes.resize(static_cast<size_t>(len));
    return true;
}

bool FromCodePage(const unsigned char* data, size_t size, std::wstring& text)
{
    text.clear();
    if (size == 0) return true;
    if (size > 0x3FFFFFFF) return false;
    const char* chars = reinterpret_cast<const char*>(data);
    int len = MultiByteToWideChar(CP_THREAD_ACP, 0, chars, static_cast<int>(size), nullptr, 0);
    if (len <= 0) return false;
    text.resize(static_cast<size_t>(len));
    len = MultiByteToWideChar(CP_THREAD_ACP, 0, chars, static_cast<int>(size), &text[0], len);
    if (len <= 0) return false;
    text.resize(static_cast<size_t>(len));
    return true;
}

}  // namespace

std::wstring EncodePassword(const std::wstring& password)
{
    if (password.empty()) return std::wstring();

    WipedBytes plain;
    if (!ToCodePage(password, plain.get()) || plain.get().empty()) return std::wstring();
    {
        // A character the code page lacks would be saved as "?" or a look-alike,
        // and the password read back would be wrong: save none instead.
        WipedWide back;
        if (!FromCodePage(plain.get().data(), plain.get().size(), back.get()) || back.get() != password)
            return std::wstring();
    }

    DATA_BLOB in;
    in.cbData = static_cast<DWORD>(plain.get().size());
    in.pbData = plain.get().data();
    LocalBlob sealed;
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, sealed.out()))
        return std::wstring();

    std::string text = Base64Encode(sealed.ToBytes());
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
    WipedBytes decoded;
    decoded.get() = Base64Decode(std::string(valueBytes.begin(), valueBytes.end()));

    WipedBytes plain;
    if (!decoded.get().empty()) {
        DATA_BLOB in;
        in.cbData = static_cast<DWORD>(decoded.get().size());
        in.pbData = decoded.get().data();
        LocalBlob opened;
        if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, opened.out()))
            opened.CopyTo(plain.get());
        else if (IsProtectedBlob(decoded.get()))
            // Protected, but not for this user or machine (a copied config.ini,
            // a changed key): read as plain Base64 it would "load" as junk and
            // fail every login, so it loads as no password at all.
            return std::wstring();
        else
            plain.get() = decoded.get();
    }

    size_t used = 0;
    while (used < plain.get().size() && plain.get()[used] != 0) ++used;
    std::wstring password;
    if (!FromCodePage(plain.get().data(), used, password)) return std::wstring();
    return password;
}
