#include "wlan/WlanManager.h"

#include "wlan/InterfaceQuery.h"

#include <cstring>
#include <cwchar>

#include "win/CodePage.h"
#include "win/ModulePath.h"


std::wstring LogPathForModule(const std::wstring& modulePath)
{
    size_t slash = modulePath.find_last_of(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    return modulePath.substr(0, slash) + L"\\log.txt";
}

CWlanManager::CWlanManager() : m_logFile(std::make_shared<CDiagLog>())
{
    // No path, no log: a cut one would name some other folder.
    const std::wstring path = ModulePath();
    if (path.empty()) return;
    OpenLog(path);
}

CWlanManager::CWlanManager(const std::wstring& modulePath) : m_logFile(std::make_shared<CDiagLog>())
{
    OpenLog(modulePath);
}

CWlanManager::CWlanManager(const LogFileAt& log) : m_logFile(std::make_shared<CDiagLog>())
{
    if (!log.path.empty()) m_logFile->Open(log.path);
}

void CWlanManager::OpenLog(const std::wstring& modulePath)
{
    std::wstring logPath = LogPathForModule(modulePath);
    if (logPath.empty()) return;
    m_logFile->Open(logPath);  // no file side when it cannot be opened
}

CWlanManager::~CWlanManager()
{
    if (m_consoleOpen) FreeConsole();
    // The worker must be gone before the lists and the log go away.
    StopConnection();
    m_networks.clear();
    m_ansiNetworks.clear();
    m_logFile->Close();
}

void CWlanManager::ReportConnectResult(int success, int code)
{
    if (m_pListener != nullptr) m_pListener->OnConnectResult(success, code);
}

void CWlanManager::ReportDisconnectResult(int success, int code)
{
    if (m_pListener != nullptr) m_pListener->OnDisconnectResult(success, code);
}

void CWlanManager::ReportConnectServiceError(WlanCall call, DWORD error)
{
    if (m_pListener != nullptr) m_pListener->OnConnectServiceError(call, static_cast<int>(error));
}

void CWlanManager::ReportDisconnectServiceError(WlanCall call, DWORD error)
{
    if (m_pListener != nullptr) m_pListener->OnDisconnectServiceError(call, static_cast<int>(error));
}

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
    out.reportServiceError = [this](WlanCall call, int code) { ReportConnectServiceError(call, code); };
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
    ULONG length = static_cast<ULONG>(utf8.size());
    memcpy(ssid->ucSSID, utf8.data(), length);
    ssid->uSSIDLength = length;
    return ERROR_SUCCESS;
}
