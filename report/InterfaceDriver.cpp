#include "report/InterfaceDriver.h"

#include <objbase.h>

#include "report/RegistryText.h"
#include "win/ScopedOwner.h"

namespace {

constexpr wchar_t kNetClassKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}";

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
        if (CompareStringOrdinal(RegistryText(adapter.Get(), L"NetCfgInstanceId").c_str(), -1, wanted.c_str(), -1,
                                 TRUE) != CSTR_EQUAL)
            continue;
        driver.found = true;
        driver.error = ERROR_SUCCESS;
        driver.description = RegistryText(adapter.Get(), L"DriverDesc");
        driver.provider = RegistryText(adapter.Get(), L"ProviderName");
        driver.version = RegistryText(adapter.Get(), L"DriverVersion");
        driver.date = RegistryText(adapter.Get(), L"DriverDate");
        return driver;
    }
    driver.error = ERROR_NOT_FOUND;
    return driver;
}

InterfaceDriver ReadInterfaceDriver(const GUID& interfaceGuid)
{
    return ReadInterfaceDriver(HKEY_LOCAL_MACHINE, kNetClassKey, interfaceGuid);
}
