#include "report/InterfaceDriver.h"

#include <objbase.h>

#include "win/ScopedOwner.h"

namespace {

constexpr wchar_t kNetClassKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}";

std::wstring StringValue(HKEY key, const wchar_t* name)
{
    wchar_t text[512] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    return std::wstring(text, wcsnlen(text, size / sizeof(wchar_t)));
}

std::wstring GuidText(const GUID& guid)
{
    wchar_t text[40] = {};
    return StringFromGUID2(guid, text, 40) > 0 ? std::wstring(text) : std::wstring();
}

}  // namespace

InterfaceDriver ReadInterfaceDriver(HKEY root, const wchar_t* classKey, const GUID& interfaceGuid)
{
    InterfaceDriver driver;
    CRegKeyHandle netClass;
    driver.error = RegOpenKeyExW(root, classKey, 0, KEY_READ | KEY_WOW64_64KEY, netClass.Receive());
    if (driver.error != ERROR_SUCCESS) return driver;
    const std::wstring wanted = GuidText(interfaceGuid);
    wchar_t name[256] = {};
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        const LONG rc = RegEnumKeyExW(netClass.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) continue;
        CRegKeyHandle adapter;
        if (RegOpenKeyExW(netClass.Get(), name, 0, KEY_READ | KEY_WOW64_64KEY, adapter.Receive()) != ERROR_SUCCESS)
            continue;
        if (CompareStringOrdinal(StringValue(adapter.Get(), L"NetCfgInstanceId").c_str(), -1, wanted.c_str(), -1,
                                 TRUE) != CSTR_EQUAL)
            continue;
        driver.found = true;
        driver.error = ERROR_SUCCESS;
        driver.description = StringValue(adapter.Get(), L"DriverDesc");
        driver.provider = StringValue(adapter.Get(), L"ProviderName");
        driver.version = StringValue(adapter.Get(), L"DriverVersion");
        driver.date = StringValue(adapter.Get(), L"DriverDate");
        return driver;
    }
    driver.error = ERROR_NOT_FOUND;
    return driver;
}

InterfaceDriver ReadInterfaceDriver(const GUID& interfaceGuid)
{
    return ReadInterfaceDriver(HKEY_LOCAL_MACHINE, kNetClassKey, interfaceGuid);
}
