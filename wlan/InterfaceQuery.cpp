#include "wlan/InterfaceQuery.h"

#include <cwchar>

#include "wlan/WlanHandles.h"

std::wstring InterfaceDescription(const WLAN_INTERFACE_INFO& info)
{
    // A fixed array in the record; the terminator is not trusted.
    const size_t cap = sizeof(info.strInterfaceDescription) / sizeof(info.strInterfaceDescription[0]);
    return std::wstring(info.strInterfaceDescription, wcsnlen(info.strInterfaceDescription, cap));
}

InterfaceStateRead QueryInterfaceState(const InterfaceQueryOutput& out, const std::wstring& description)
{
    InterfaceStateRead read;
    CWlanClientHandle client;
    DWORD rc = client.Open();
    if (rc != ERROR_SUCCESS) {
        out.log({L"打开无线网失败\n", L"GetNetStatus 打开无线网失败:" + std::to_wstring(rc)});
        read.result = InterfaceStateRead::Result::ServiceFailed;
        read.call = WlanCall::OpenHandle;
        read.error = rc;
        return read;
    }
    CWlanMemory<WLAN_INTERFACE_INFO_LIST> interfaces;
    rc = WlanEnumInterfaces(client.Get(), nullptr, interfaces.Receive());
    if (rc != ERROR_SUCCESS) {
        out.log({L"查找无线网卡失败\n", L"GetNetStatus 查找无线网卡失败:" + std::to_wstring(rc)});
        read.result = InterfaceStateRead::Result::ServiceFailed;
        read.call = WlanCall::EnumInterfaces;
        read.error = rc;
        return read;
    }
    if (interfaces) {
        for (DWORD i = 0; i < interfaces->dwNumberOfItems; ++i) {
            const WLAN_INTERFACE_INFO& info = interfaces->InterfaceInfo[i];
            if (InterfaceDescription(info) != description) continue;
            read.result = InterfaceStateRead::Result::Read;
            read.state = info.isState;
            return read;
        }
    }
    return read;
}

bool LookupInterfaceGuid(const InterfaceQueryOutput& out, HANDLE hClient, const std::wstring& description, GUID* guid)
{
    CWlanMemory<WLAN_INTERFACE_INFO_LIST> interfaces;
    if (WlanEnumInterfaces(hClient, nullptr, interfaces.Receive()) != ERROR_SUCCESS) {
        out.log(ConsoleOnly(L"GetGUIDFromString error:" + std::to_wstring(GetLastError())));
        return false;
    }
    if (!interfaces || guid == nullptr) return false;
    for (DWORD i = 0; i < interfaces->dwNumberOfItems; ++i) {
        const WLAN_INTERFACE_INFO& info = interfaces->InterfaceInfo[i];
        if (InterfaceDescription(info) == description) {
            *guid = info.InterfaceGuid;
            return true;
        }
    }
    return false;
}
