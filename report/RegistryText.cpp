#include "report/RegistryText.h"

#include <cwchar>

std::wstring RegistryText(HKEY key, const wchar_t* name)
{
    wchar_t text[512] = {};
    // One character kept back: a stored value need not end in a NUL.
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    return std::wstring(text, wcsnlen(text, size / sizeof(wchar_t)));
}
