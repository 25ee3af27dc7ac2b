#include "accounts/AccountNameCodec.h"

#include <windows.h>

#include "accounts/ProfileBlank.h"
#include "win/CodePage.h"

namespace {

const wchar_t kPrefix[] = L"~~";
const size_t kPrefixLen = 2;

// "usr" under any case folding the platform may apply; U+017F (long s)
// upper-cases to "S".
bool IsListSectionName(const std::wstring& name)
{
    if (name.size() != 3) return false;
    wchar_t u = name[0], s = name[1], r = name[2];
    return (u == L'u' || u == L'U') && (s == L's' || s == L'S' || s == 0x017F) && (r == L'r' || r == L'R');
}

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// Whether the system ANSI code page, in which the profile functions keep a
// file without a byte-order mark, gives the same name back.
bool SystemCodePageCarries(const std::wstring& name)
{
    if (name.size() > 0x3FFFFFF) return false;
    std::string bytes;
    if (!WideToCodePage(CP_ACP, name.data(), name.size(), bytes) || bytes.empty()) return false;
    std::wstring back;
    return CodePageToWide(CP_ACP, bytes.data(), bytes.size(), back) && back == name;
}

}  // namespace

bool AccountNameNeedsEncoding(const std::wstring& name, bool ansiFile)
{
    if (name.empty()) return true;
    if (name.compare(0, kPrefixLen, kPrefix) == 0) return true;
    if (IsListSectionName(name)) return true;
    if (MayBeProfileBlank(name.front()) || MayBeProfileBlank(name.back())) return true;
    if (name.size() >= 2 && name.front() == name.back() && (name.front() == L'"' || name.front() == L'\'')) return true;
    for (wchar_t c : name) {
        if (c < 0x20 || c == 0x7F || c == L'[' || c == L']' || c == 0x2028 || c == 0x2029 || c == 0x85) return true;
    }
    return ansiFile && !SystemCodePageCarries(name);
}

std::wstring StoredAccountName(const std::wstring& name, bool ansiFile)
{
    if (!AccountNameNeedsEncoding(name, ansiFile)) return name;
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring stored(kPrefix);
    stored.reserve(kPrefixLen + name.size() * 4);
    for (wchar_t c : name) {
        unsigned v = static_cast<unsigned>(c) & 0xFFFF;
        stored += kDigits[(v >> 12) & 15];
        stored += kDigits[(v >> 8) & 15];
        stored += kDigits[(v >> 4) & 15];
        stored += kDigits[v & 15];
    }
    return stored;
}

std::wstring AccountNameFromStored(const std::wstring& stored)
{
    if (stored.size() <= kPrefixLen || stored.compare(0, kPrefixLen, kPrefix) != 0) return stored;
    size_t digits = stored.size() - kPrefixLen;
    if (digits % 4 != 0) return stored;
    std::wstring name;
    name.reserve(digits / 4);
    for (size_t i = kPrefixLen; i < stored.size(); i += 4) {
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) {
            int h = HexValue(stored[i + k]);
            if (h < 0) return stored;
            v = (v << 4) | static_cast<unsigned>(h);
        }
        name += static_cast<wchar_t>(v);
    }
    return name;
}
