// Starting a login attempt, and the connect worker with its watch.

#include <iphlpapi.h>
#include <objbase.h>
#include <sensapi.h>

#include <cstring>
#include <vector>

#include "wlan/ConnectAttempt.h"
#include "wlan/ProfileTemplates.h"
#include "wlan/WlanManager.h"
#include "win/CodePage.h"

// --- dialog's thread ----------------------------------------------------------------

int CWlanManager::FindNetworkRow(const std::wstring& ssidText) const
{
    for (size_t i = 0; i < m_networks.size() && i < m_ansiNetworks.size(); ++i) {
        if (m_networks[i].ssid == ssidText) return static_cast<int>(i);
    }
    return -1;
}

std::wstring CWlanManager::FindAnsiSsid(const std::wstring& ssidText) const
{
    const int row = FindNetworkRow(ssidText);
    return row < 0 ? std::wstring() : m_ansiNetworks[static_cast<size_t>(row)].ssid;
}

ConnectRequest CWlanManager::MakeConnectRequest() const
{
    ConnectRequest request;
    request.interfaceName = m_interfaceName;
    request.ssid = m_ssid;
    request.account = m_account;
    request.password = m_password.Copy();
    request.ansiNetworks = m_ansiNetworks;
    request.serverValidation = m_serverValidation;
    request.timing = m_timing;
    if (m_pickedRow >= 0 && static_cast<size_t>(m_pickedRow) < m_ansiNetworks.size()) {
        const NetworkEntry& row = m_ansiNetworks[static_cast<size_t>(m_pickedRow)];
        if (row.ssid == m_ssid && row.ssidLength <= sizeof(request.ssidBytes)) {
            request.ssidLength = row.ssidLength;
            memcpy(request.ssidBytes, row.ssidBytes, row.ssidLength);
        }
    }
    return request;
}

BOOL CWlanManager::Connect(const wchar_t* account, const wchar_t* interfaceName,
                           const wchar_t* ssidText, const wchar_t* password)
{
    if (account == nullptr || interfaceName == nullptr || ssidText == nullptr || password == nullptr)
        return FALSE;
    // The request of a running worker never changes under it: an earlier
    // attempt is ended (and its thread handle released) before the new one.
    EndAttempt(true);

    m_interfaceName = interfaceName;
    m_pickedRow = FindNetworkRow(ssidText);
    m_ssid = FindAnsiSsid(ssidText);
    m_logFile->Write(ConsoleOnly(L"连接的wifi:" + m_ssid));
    m_account = account;
    m_password = password;
    m_logFile->Write(ConsoleOnly(L"帐号：" + m_account));
    m_logFile->Write(ConsoleOnly(L"密码：" + MaskPassword(m_password.str())));

    auto attempt = std::make_shared<CConnectAttempt>(MakeConnectRequest(), m_pListener, m_logFile);
    // The thread owns one reference of its own, handed over with the start.
    auto* threadRef = new std::shared_ptr<CConnectAttempt>(attempt);
    HANDLE thread = m_startWorker ? m_startWorker(&CWlanManager::ConnectThreadProc, threadRef) : nullptr;
    if (thread == nullptr) {
        const DWORD error = GetLastError();
        delete threadRef;
        // Without a worker no report would ever come and the dialog would
        // wait with its inputs disabled: say so, as for any failed start.
        m_logFile->Write({L"创建连接线程失败\n", L"Connect 创建连接线程失败:" + std::to_wstring(error)});
        m_interfaceName.clear();
        m_ssid.clear();
        m_account.clear();
        m_password.clear();
        m_pickedRow = -1;
        ReportConnectResult(FALSE, kStatusClientOpenFailed);
        return FALSE;
    }
    m_hWorker.Reset(thread);
    m_attempt = attempt;
    return TRUE;
}

DWORD WINAPI CWlanManager::ConnectThreadProc(LPVOID param)
{
    std::shared_ptr<CConnectAttempt> attempt = std::move(*static_cast<std::shared_ptr<CConnectAttempt>*>(param));
    delete static_cast<std::shared_ptr<CConnectAttempt>*>(param);
    attempt->SSIDConnection();
    return 0;
}

std::wstring CWlanManager::GuidToString(const GUID& guid)
{
    wchar_t text[260] = {};
    StringFromGUID2(guid, text, 260);
    return text;
}

// The manager's own forms of the worker's steps run them on the calling
// thread for the request held in the manager.
void CWlanManager::SSIDConnection()
{
    CConnectAttempt(MakeConnectRequest(), m_pListener, m_logFile).SSIDConnection();
}

void CWlanManager::WaitForConnected()
{
    CConnectAttempt(MakeConnectRequest(), m_pListener, m_logFile).WaitForConnected();
}

std::wstring CWlanManager::GetAdapterIpAddress()
{
    return CConnectAttempt(MakeConnectRequest(), m_pListener, m_logFile).GetAdapterIpAddress();
}

// --- worker thread --------------------------------------------------------------------

void CConnectAttempt::SSIDConnection()
{
    if (StopRequested()) return;
    Log(ConsoleOnly(L"无线网卡：" + m_request.interfaceName));
    const int state = GetNetStatus();
    if (StopRequested()) return;
    if (state == -1) {
        Log({L"检测网卡状态错误\n", L"SSIDConnection 检测网卡状态错误" + std::to_wstring(state)});
        ReportConnect(FALSE, kStatusStateUnknown);
        return;
    }
    if (state == wlan_interface_state_not_ready) {
        Log({L"网卡被禁用\n", L"SSIDConnection 网卡被禁用"});
        ReportConnect(FALSE, kStatusAdapterStopped);
        return;
    }

    HANDLE h = nullptr;
    DWORD negotiated = 0;
    DWORD rc = WlanOpenHandle(1, nullptr, &negotiated, &h);
    if (rc != ERROR_SUCCESS) {
        Log({L"打开无线网失败\n", L"SSIDConnection 打开无线网失败... " + std::to_wstring(rc)});
        ReportConnect(FALSE, kStatusClientOpenFailed);
        return;
    }
    // From here on the handle sits where a stopper can close it should this
    // worker be left behind inside a call.
    m_clientSlot.store(h);

    GUID guid = {};
    if (!FindInterfaceGuid(h, &guid)) {
        Log({m_request.interfaceName + L"ssid connection get guid from string faild\n",
             L"ssid connection get guid from string faild"});
        CloseClient();
        // The interface went away since the state check: end the wait of
        // the dialog with "no usable wireless adapter found".
        ReportConnect(FALSE, kStatusNoAdapter);
        return;
    }
    Log(ConsoleOnly(L"GUID:" + CWlanManager::GuidToString(guid)));
    m_interfaceGuid = guid;
    if (StopRequested()) return;

    ConnectionFromTemp();
    if (StopRequested()) return;

    Log(ConsoleOnly(L"WlanConnect..."));
    DOT11_SSID dot11 = {};
    if (m_request.ssidLength > 0) {
        // The network's own bytes: a name that is not ASCII does not survive
        // the round trip through the ANSI decoding and UTF-8.
        dot11.uSSIDLength = m_request.ssidLength;
        memcpy(dot11.ucSSID, m_request.ssidBytes, m_request.ssidLength);
    } else if (CWlanManager::MakeDot11Ssid(m_request.ssid.c_str(), &dot11) != ERROR_SUCCESS) {
        // Longer than a DOT11_SSID holds: cutting it would name another network.
        Log({L"ssid过长,无法连接\n", L"SSIDConnection ssid过长:" + std::to_wstring(ERROR_INVALID_PARAMETER)});
        ReportConnect(FALSE, ERROR_INVALID_PARAMETER);
        CloseClient();
        return;
    }
    WLAN_CONNECTION_PARAMETERS params = {};
    params.wlanConnectionMode = wlan_connection_mode_profile;
    const std::wstring profileName = ProfileNameFor(m_request.ssid);  // as the profile step stored it
    params.strProfile = profileName.c_str();
    params.pDot11Ssid = &dot11;
    params.pDesiredBssidList = nullptr;
    params.dot11BssType = dot11_BSS_type_any;
    params.dwFlags = 0;
    // A stopper may have taken and closed the handle while this worker was
    // held up in a log line: no request after a stop.
    if (StopRequested()) return;
    rc = WlanConnect(h, &guid, &params, nullptr);
    if (!Pause(m_request.timing.afterRequestMs)) return;

    if (rc != ERROR_SUCCESS) {
        wchar_t reasonText[261] = {};
        WlanReasonCodeToString(rc, 261, reasonText, nullptr);
        reasonText[260] = L'\0';
        Log(ConsoleOnly(L"SSIDConnection 连接网络失败:" + std::wstring(reasonText)));
        Log(ConsoleOnly(L"SSIDConnection 连接网络失败码:" + std::to_wstring(rc)));
        ReportConnectServiceError(WlanCall::Connect, static_cast<int>(rc));
        // The file lines follow the report, so the user's message is not held
        // up by them.
        Log(FileOnly(L"连接网络失败-\n" + std::wstring(reasonText)));
        CloseClient();
        return;
    }
    CloseClient();
    if (!Pause(m_request.timing.beforeWatchMs)) return;
    WaitForConnected();
}

void CConnectAttempt::WaitForConnected()
{
    Log(ConsoleOnly(L"检查wifi连接状态..."));
    const int polls = m_request.timing.polls;
    for (int poll = 1; poll <= polls; ++poll) {
        if (StopRequested()) return;
        const int state = GetNetStatus();
        if (StopRequested()) return;
        if (state == wlan_interface_state_connected) {
            DWORD flags = 0;
            // Only the call's own last error counts, not one left over.
            SetLastError(0);
            const BOOL alive = IsNetworkAlive(&flags);
            const DWORD error = GetLastError();
            if (alive && error == 0) {
                Log(SameOnBoth(L"wifi已经连接成功\n"));
                ReportConnect(TRUE, kStatusSuccess);
                const std::wstring ip = GetAdapterIpAddress();
                if (ip.compare(0, 3, L"169") != 0 && ip != L"0.0.0.0" && ip != L"255.255.255.255") {
                    Log({ip, L"连接地址 ：" + ip});
                }
                return;
            }
            Log(ConsoleOnly(L"网络未连通...失败:" + std::to_wstring(static_cast<long>(error))));
        } else if (state == wlan_interface_state_disconnected || state == wlan_interface_state_not_ready) {
            Log(SameOnBoth(L"wifi连接断开...\n"));
            ReportDisconnect(TRUE, kStatusSuccess);
            break;
        }
        if (state != wlan_interface_state_disconnected && state != wlan_interface_state_not_ready &&
            !Pause(m_request.timing.pollIntervalMs)) return;
    }
    if (StopRequested()) return;
    Log({L"connected time out\n", L"wifi连接超时..."});
    ReportConnect(FALSE, kStatusConnectTimeout);
}

namespace {

// Adapter texts of the IP Helper are in code page 936 here. Decoded with an
// explicit code page rather than by switching the C run-time locale, which is
// process-wide and may be in use by the dialog's thread at the same moment.
std::wstring FromCp936(const char* text, size_t capacity)
{
    std::wstring wide;
    CodePageToWide(936, text, strnlen(text, capacity), wide);
    return wide;
}

}  // namespace

std::wstring CConnectAttempt::GetAdapterIpAddress() const
{
    ULONG size = 648;
    std::vector<unsigned char> buffer(size);
    ULONG rc = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    if (rc != ERROR_SUCCESS) {
        buffer.assign(size > 0 ? size : 1, 0);
        rc = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
        if (rc != ERROR_SUCCESS) return std::wstring();
    }
    for (auto* adapter = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        if (FromCp936(adapter->Description, sizeof(adapter->Description)) == m_request.interfaceName) {
            return FromCp936(adapter->IpAddressList.IpAddress.String,
                             sizeof(adapter->IpAddressList.IpAddress.String));
        }
    }
    return std::wstring();
}
