#include "wlan/WlanManager.h"

#include <objbase.h>

#include <cstring>
#include <cwchar>

#include "win/CodePage.h"
#include "wlan/NetworkList.h"

CWlanManager::CWlanManager(std::shared_ptr<CDiagLog> log)
    : m_logFile(log ? std::move(log) : std::make_shared<CDiagLog>())
{
}

CWlanManager::~CWlanManager()
{
    // The worker must be gone before the lists go away.
    StopConnection();
}

void CWlanManager::ReportConnectResult(int success, int code)
{
    ++m_callerReports;
    if (m_pListener != nullptr) m_pListener->OnConnectResult(success, code);
}

void CWlanManager::ReportDisconnectResult(int success, int code)
{
    ++m_callerReports;
    if (m_pListener != nullptr) m_pListener->OnDisconnectResult(success, code);
}

void CWlanManager::ReportServiceError(WlanCall call, DWORD error)
{
    ++m_callerReports;
    if (m_pListener != nullptr) m_pListener->OnConnectServiceError(call, static_cast<int>(error));
}

void CWlanManager::ReportDisconnectServiceError(WlanCall call, DWORD error)
{
    ++m_callerReports;
    if (m_pListener != nullptr) m_pListener->OnDisconnectServiceError(call, static_cast<int>(error));
}

// --- interfaces ---------------------------------------------------------------

BOOL CWlanManager::GetInterfaceList(std::vector<std::wstring>& list)
{
    CWlanClientHandle client;
    if (client.Open() != ERROR_SUCCESS) {
        m_logFile->Write({L"打开无线网卡句柄失败\n", L"GetInterfaceList 打开无线网卡句柄失败"});
        return FALSE;
    }
    CWlanMemory<WLAN_INTERFACE_INFO_LIST> interfaces;
    if (WlanEnumInterfaces(client.Get(), nullptr, interfaces.Receive()) != ERROR_SUCCESS) {
        m_logFile->Write({L"查找无线网卡失败\n", L"GetInterfaceList 查找无线网卡失败"});
        return FALSE;
    }
    if (interfaces) {
        for (DWORD i = 0; i < interfaces->dwNumberOfItems; ++i)
            list.push_back(InterfaceDescription(interfaces->InterfaceInfo[i]));
    }
    return TRUE;
}

InterfaceQueryOutput CWlanManager::QueryOutput()
{
    InterfaceQueryOutput out;
    out.log = [this](const LogEvent& event) { m_logFile->Write(event); };
    out.reportServiceError = [this](WlanCall call, int code) { ReportServiceError(call, static_cast<DWORD>(code)); };
    return out;
}

BOOL CWlanManager::GetGUIDFromString(HANDLE hClient, const std::wstring& text, GUID* guid)
{
    return LookupInterfaceGuid(QueryOutput(), hClient, text, guid) ? TRUE : FALSE;
}

int CWlanManager::GetNetStatus(const std::wstring& text)
{
    return QueryInterfaceState(QueryOutput(), text);
}

DWORD CWlanManager::MakeDot11Ssid(const wchar_t* text, PDOT11_SSID ssid)
{
    if (text == nullptr || ssid == nullptr) return ERROR_INVALID_PARAMETER;
    ssid->uSSIDLength = 0;
    ZeroMemory(ssid->ucSSID, sizeof(ssid->ucSSID));
    std::string utf8;
    // A name that does not fit a DOT11_SSID's 32 bytes: cutting it would name
    // some other network, so nothing is copied.
    if (!WideToCodePage(CP_UTF8, text, wcslen(text), utf8) || utf8.size() > DOT11_SSID_MAX_LENGTH)
        return ERROR_INVALID_PARAMETER;
    const ULONG length = static_cast<ULONG>(utf8.size());
    memcpy(ssid->ucSSID, utf8.data(), length);
    ssid->uSSIDLength = length;
    return ERROR_SUCCESS;
}

std::wstring CWlanManager::GuidToString(const GUID& guid)
{
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// --- available networks ---------------------------------------------------------

BOOL CWlanManager::GetSSIDList(std::wstring description, std::vector<NetworkEntry>& list)
{
    CWlanClientHandle client;
    if (client.Open() != ERROR_SUCCESS) {
        m_logFile->Write({L"打开无线网失败\n", L"GetSSIDList 打开无线网失败"});
        return FALSE;
    }
    GUID guid = {};
    if (!GetGUIDFromString(client.Get(), description, &guid)) {
        m_logFile->Write({L"get guid from ssid failed\n", L"GetGUIDFromString : guid from ssid failed"});
        return FALSE;
    }
    m_networks.clear();
    {
        CWlanMemory<WLAN_AVAILABLE_NETWORK_LIST> networks;
        const DWORD rc = WlanGetAvailableNetworkList(client.Get(), &guid, 0, nullptr, networks.Receive());
        if (rc != ERROR_SUCCESS) {
            m_logFile->Write({L"获取无线网络列表失败\n", L"GetSSIDList 获取无线网线列表失败:" + std::to_wstring(rc)});
            ReportServiceError(WlanCall::GetAvailableNetworkList, rc);
            return FALSE;
        }
        if (networks) {
            for (DWORD i = 0; i < networks->dwNumberOfItems; ++i)
                m_networks.push_back(NetworkRowFromRecord(networks->Network[i]));
        }
    }
    std::vector<std::wstring> profileNames;
    {
        CWlanMemory<WLAN_PROFILE_INFO_LIST> profiles;
        const DWORD rc = WlanGetProfileList(client.Get(), &guid, nullptr, profiles.Receive());
        if (rc != ERROR_SUCCESS) {
            m_logFile->Write({L"获取profilelist失败\n", L"GetSSIDList 获取profilelist失败:" + std::to_wstring(rc)});
            ReportServiceError(WlanCall::GetProfileList, rc);
            return FALSE;
        }
        if (profiles) {
            for (DWORD i = 0; i < profiles->dwNumberOfItems; ++i) {
                const WCHAR* name = profiles->ProfileInfo[i].strProfileName;
                profileNames.emplace_back(name, wcsnlen(name, WLAN_MAX_NAME_LENGTH));
            }
        }
    }
    DropRowsShownByProfile(m_networks, profileNames);
    if (&list != &m_networks) list = m_networks;
    return TRUE;
}

void CWlanManager::AddUnlistedEnterpriseNetwork(const std::wstring& ssid)
{
    m_networks.push_back(UnlistedEnterpriseRow(ssid));
}

const NetworkEntry* CWlanManager::NetworkRow(const std::wstring& ssidText) const
{
    return FindNetworkRow(m_networks, ssidText);
}
