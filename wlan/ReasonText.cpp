#include "wlan/ReasonText.h"

#include <wlanapi.h>

#include <vector>

std::wstring ReasonCodeText(DWORD reasonCode, size_t maxChars)
{
    // One more for the terminator, which is not trusted to be there.
    std::vector<wchar_t> text(maxChars + 1, L'\0');
    if (WlanReasonCodeToString(reasonCode, static_cast<DWORD>(text.size()), text.data(), nullptr) != ERROR_SUCCESS)
        return std::wstring();
    text[maxChars] = L'\0';
    return std::wstring(text.data());
}
