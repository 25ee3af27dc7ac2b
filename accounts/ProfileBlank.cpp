#include "accounts/ProfileBlank.h"

bool MayBeProfileBlank(wchar_t c)
{
    if (c <= L' ' || c == 0x7F) return true;
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: return c >= 0x2000 && c <= 0x200B;
    }
}
