#include "win/HexText.h"

std::wstring HexText(const unsigned char* bytes, size_t length)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}
