#pragma once

#include <windows.h>

#include <string>

// The driver of a network adapter, from its driver key under the network
// class (HKLM\SYSTEM\CurrentControlSet\Control\Class\{4d36e972-...}\NNNN),
// the one whose NetCfgInstanceId is the interface's GUID.
struct InterfaceDriver {
    bool found = false;
    DWORD error = ERROR_SUCCESS;  // why it was not found (ERROR_NOT_FOUND: no key names the GUID)
    std::wstring description;     // DriverDesc
    std::wstring provider;        // ProviderName
    std::wstring version;         // DriverVersion
    std::wstring date;            // DriverDate
};

InterfaceDriver ReadInterfaceDriver(const GUID& interfaceGuid);

// The same under any root and class key (tests give their own).
InterfaceDriver ReadInterfaceDriver(HKEY root, const wchar_t* classKey, const GUID& interfaceGuid);
