#include "win/Thumbprint.h"

#include <cwctype>

std::wstring NormalizeThumbprint(const std::wstring& text)
{
    std::wstring hex;
    for (wchar_t c : text) {
        if (c == L' ' || c == L':' || c == L'\t') continue;
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'))) return std::wstring();
        hex += static_cast<wchar_t>(std::towupper(c));
    }
    return hex.size() == 40 ? hex : std::wstring();
}
