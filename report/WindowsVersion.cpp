#include "report/WindowsVersion.h"

#include "win/ScopedOwner.h"

namespace {

constexpr wchar_t kCurrentVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr DWORD kFirstWindows11Build = 22000;

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);

std::wstring StringValue(HKEY key, const wchar_t* name)
{
    wchar_t text[256] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    return std::wstring(text, wcsnlen(text, size / sizeof(wchar_t)));
}

DWORD NumberValue(HKEY key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

}  // namespace

WindowsVersion ReadWindowsVersion()
{
    WindowsVersion version;
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto rtlGetVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    if (rtlGetVersion && rtlGetVersion(&info) == 0) {
        version.major = info.dwMajorVersion;
        version.minor = info.dwMinorVersion;
        version.build = info.dwBuildNumber;
    }
    CRegKeyHandle key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_READ | KEY_WOW64_64KEY, key.Receive()) !=
        ERROR_SUCCESS)
        return version;
    version.productName = StringValue(key.Get(), L"ProductName");
    version.editionId = StringValue(key.Get(), L"EditionID");
    version.displayVersion = StringValue(key.Get(), L"DisplayVersion");
    if (version.displayVersion.empty()) version.displayVersion = StringValue(key.Get(), L"ReleaseId");
    version.revision = NumberValue(key.Get(), L"UBR");
    return version;
}

std::wstring WindowsProductText(const WindowsVersion& version)
{
    std::wstring name = version.productName;
    const size_t ten = name.find(L"Windows 10");
    if (version.major == 10 && version.build >= kFirstWindows11Build && ten != std::wstring::npos)
        name.replace(ten, 10, L"Windows 11");
    return name;
}
