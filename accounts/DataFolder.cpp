#include "accounts/DataFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "accounts/ConfigPath.h"
#include "win/ModulePath.h"
#include "win/ScopedOwner.h"

namespace {

const wchar_t kConfigName[] = L"\\config.ini";
const wchar_t kAppFolder[] = L"\\Orvane";

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The config path must stay within what the profile functions are given.
bool FitsConfigPath(const std::wstring& folder)
{
    return !folder.empty() && IsUsableConfigPath(folder + kConfigName);
}

}  // namespace

bool IsWritableDataFolder(const std::wstring& folder)
{
    if (!FitsConfigPath(folder)) return false;
    const std::wstring probe = folder + L"\\~orvane-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount64()) + L".tmp";
    const CWin32Handle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                        nullptr));
    if (!file) return false;
    // A config.ini that is there but cannot be written (read-only) would
    // lose every save just the same. Shared fully: another copy of the tool
    // may be reading it.
    const std::wstring config = folder + kConfigName;
    const CWin32Handle existing(CreateFileW(config.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    if (!existing) return GetLastError() == ERROR_FILE_NOT_FOUND;
    return true;
}

std::wstring ExecutableFolder()
{
    const std::wstring module = ModulePath();
    const size_t slash = module.find_last_of(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    return module.substr(0, slash);
}

std::wstring LocalAppDataFolder()
{
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH * 2);
    if (length > 0 && length < MAX_PATH * 2) return std::wstring(buffer, length);
    wchar_t shell[MAX_PATH] = {};
    if (SUCCEEDED(
            SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, shell))) {
        return shell;
    }
    return std::wstring();
}

DataFolder ChooseDataFolderFor(const std::wstring& exeFolder, const std::wstring& localAppData)
{
    DataFolder chosen;
    if (IsWritableDataFolder(exeFolder)) {
        chosen.folder = exeFolder;
        return chosen;
    }
    std::wstring fallback = localAppData;
    while (!fallback.empty() && fallback.back() == L'\\') fallback.pop_back();
    if (!fallback.empty()) {
        fallback += kAppFolder;
        // Creates the missing parents too; an existing folder is fine.
        SHCreateDirectoryExW(nullptr, fallback.c_str(), nullptr);
    }
    if (FitsConfigPath(fallback)) {
        chosen.folder = fallback;
    } else if (FitsConfigPath(exeFolder)) {
        // Nowhere better: the files stay beside the executable, and a save
        // that fails there says so.
        chosen.folder = exeFolder;
        return chosen;
    }
    if (FitsConfigPath(exeFolder) && FileExists(exeFolder + kConfigName)) {
        chosen.configToCarryOver = exeFolder + kConfigName;
    }
    return chosen;
}

DataFolder ChooseDataFolder()
{
    return ChooseDataFolderFor(ExecutableFolder(), LocalAppDataFolder());
}
