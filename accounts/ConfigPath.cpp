#include "accounts/ConfigPath.h"

#include <windows.h>
#include <shlwapi.h>

#include "win/ModulePath.h"

std::wstring ConfigPathBesideExecutable()
{
    const std::wstring module = ModulePath();
    if (module.empty()) return std::wstring();
    return ConfigPathBeside(module);
}

std::wstring ConfigPathBeside(const std::wstring& modulePath)
{
    if (modulePath.empty() || modulePath.size() > kMaxConfigPathLength) return std::wstring();
    if (modulePath.find(L'\0') != std::wstring::npos) return std::wstring();
    wchar_t folder[MAX_PATH] = {};
    modulePath.copy(folder, modulePath.size());
    PathRemoveFileSpecW(folder);
    std::wstring path(folder);
    if (path.empty()) return std::wstring();
    if (path.back() != L'\\') path += L'\\';
    path += L"config.ini";
    return IsUsableConfigPath(path) ? path : std::wstring();
}

bool IsUsableConfigPath(const std::wstring& path)
{
    return !path.empty() && path.size() <= kMaxConfigPathLength && path.find(L'\0') == std::wstring::npos;
}
