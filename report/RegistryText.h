#pragma once

#include <windows.h>

#include <string>

// A text value of an open registry key (REG_SZ or REG_EXPAND_SZ, not
// expanded); empty when it is missing, of another type or too long for a
// report's line.
std::wstring RegistryText(HKEY key, const wchar_t* name);
