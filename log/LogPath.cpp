#include "log/LogPath.h"

std::wstring LogPathForModule(const std::wstring& modulePath)
{
    const size_t slash = modulePath.find_last_of(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    return modulePath.substr(0, slash) + L"\\log.txt";
}
