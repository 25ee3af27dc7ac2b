// The Native Wifi entry points of the simulated wlanapi.dll.
#include "simwlan/SimService.h"

#include <windows.h>
#include <wlanapi.h>

using wlansim::SimService;

extern "C" {

DWORD WINAPI WlanOpenHandle(DWORD dwClientVersion, PVOID pReserved, PDWORD pdwNegotiatedVersion, PHANDLE phClientHandle)
{
    return SimService::Instance().OpenHandle(dwClientVersion, pReserved, pdwNegotiatedVersion, phClientHandle);
}

DWORD WINAPI WlanCloseHandle(HANDLE hClientHandle, PVOID pReserved)
{
    return SimService::Instance().CloseHandle(hClientHandle, pReserved);
}

DWORD WINAPI WlanEnumInterfaces(HANDLE hClientHandle, PVOID pReserved, PWLAN_INTERFACE_INFO_LIST* ppInterfaceList)
{
    return SimService::Instance().EnumInterfaces(hClientHandle, pReserved, ppInterfaceList);
}

DWORD WINAPI WlanGetAvailableNetworkList(HANDLE hClientHandle, const GUID* pInterfaceGuid, DWORD dwFlags,
                                         PVOID pReserved, PWLAN_AVAILABLE_NETWORK_LIST* ppAvailableNetworkList)
{
    return SimService::Instance().GetAvailableNetworkList(hClientHandle, pInterfaceGuid, dwFlags, pReserved,
                                                          ppAvailableNetworkList);
}

DWORD WINAPI WlanGetProfileList(HANDLE hClientHandle, const GUID* pInterfaceGuid, PVOID pReserved,
                                PWLAN_PROFILE_INFO_LIST* ppProfileList)
{
    return SimService::Instance().GetProfileList(hClientHandle, pInterfaceGuid, pReserved, ppProfileList);
}

DWORD WINAPI WlanSetProfile(HANDLE hClientHandle, const GUID* pInterfaceGuid, DWORD dwFlags, LPCWSTR strProfileXml,
                            LPCWSTR strAllUserProfileSecurity, WINBOOL bOverwrite, PVOID pReserved,
                            DWORD* pdwReasonCode)
{
    return SimService::Instance().SetProfile(hClientHandle, pInterfaceGuid, dwFlags, strProfileXml,
                                             strAllUserProfileSecurity, bOverwrite, pReserved, pdwReasonCode);
}

DWORD WINAPI WlanGetProfile(HANDLE hClientHandle, const GUID* pInterfaceGuid, LPCWSTR strProfileName, PVOID pReserved,
                            LPWSTR* pstrProfileXml, DWORD* pdwFlags, DWORD* pdwGrantedAccess)
{
    return SimService::Instance().GetProfileXml(hClientHandle, pInterfaceGuid, strProfileName, pReserved,
                                                pstrProfileXml, pdwFlags, pdwGrantedAccess);
}

DWORD WINAPI WlanDeleteProfile(HANDLE hClientHandle, const GUID* pInterfaceGuid, LPCWSTR strProfileName,
                               PVOID pReserved)
{
    return SimService::Instance().DeleteProfile(hClientHandle, pInterfaceGuid, strProfileName, pReserved);
}

DWORD WINAPI WlanSetProfileEapXmlUserData(HANDLE hClientHandle, const GUID* pInterfaceGuid, LPCWSTR strProfileName,
                                          DWORD dwFlags, LPCWSTR strEapXmlUserData, PVOID pReserved)
{
    return SimService::Instance().SetProfileEapXmlUserData(hClientHandle, pInterfaceGuid, strProfileName, dwFlags,
                                                           strEapXmlUserData, pReserved);
}

DWORD WINAPI WlanConnect(HANDLE hClientHandle, const GUID* pInterfaceGuid,
                         const PWLAN_CONNECTION_PARAMETERS pConnectionParameters, PVOID pReserved)
{
    return SimService::Instance().Connect(hClientHandle, pInterfaceGuid, pConnectionParameters, pReserved);
}

DWORD WINAPI WlanDisconnect(HANDLE hClientHandle, const GUID* pInterfaceGuid, PVOID pReserved)
{
    return SimService::Instance().Disconnect(hClientHandle, pInterfaceGuid, pReserved);
}

DWORD WINAPI WlanScan(HANDLE hClientHandle, const GUID* pInterfaceGuid, const PDOT11_SSID pDot11Ssid,
                      const PWLAN_RAW_DATA pIeData, PVOID pReserved)
{
    return SimService::Instance().Scan(hClientHandle, pInterfaceGuid, pDot11Ssid, pIeData, pReserved);
}

DWORD WINAPI WlanGetNetworkBssList(HANDLE hClientHandle, const GUID* pInterfaceGuid, const PDOT11_SSID pDot11Ssid,
                                   DOT11_BSS_TYPE dot11BssType, BOOL bSecurityEnabled, PVOID pReserved,
                                   PWLAN_BSS_LIST* ppWlanBssList)
{
    return SimService::Instance().GetNetworkBssList(hClientHandle, pInterfaceGuid, pDot11Ssid,
                                                    static_cast<DWORD>(dot11BssType), bSecurityEnabled, pReserved,
                                                    ppWlanBssList);
}

DWORD WINAPI WlanReasonCodeToString(DWORD dwReasonCode, DWORD dwBufferSize, PWCHAR pStringBuffer, PVOID pReserved)
{
    return SimService::Instance().ReasonCodeToString(dwReasonCode, dwBufferSize, pStringBuffer, pReserved);
}

DWORD WINAPI WlanRegisterNotification(HANDLE hClientHandle, DWORD dwNotifSource, WINBOOL bIgnoreDuplicate,
                                      WLAN_NOTIFICATION_CALLBACK funcCallback, PVOID pCallbackContext, PVOID pReserved,
                                      PDWORD pdwPrevNotifSource)
{
    return SimService::Instance().RegisterNotification(hClientHandle, dwNotifSource, bIgnoreDuplicate, funcCallback,
                                                       pCallbackContext, pReserved, pdwPrevNotifSource);
}

DWORD WINAPI WlanQueryInterface(HANDLE hClientHandle, const GUID* pInterfaceGuid, WLAN_INTF_OPCODE OpCode,
                                PVOID pReserved, PDWORD pdwDataSize, PVOID* ppData,
                                PWLAN_OPCODE_VALUE_TYPE pWlanOpcodeValueType)
{
    return SimService::Instance().QueryInterface(hClientHandle, pInterfaceGuid, OpCode, pReserved, pdwDataSize, ppData,
                                                 pWlanOpcodeValueType);
}

VOID WINAPI WlanFreeMemory(PVOID pMemory)
{
    SimService::Instance().FreeMemory(pMemory);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH) SimService::Instance().Detach();
    return TRUE;
}

}  // extern "C"
