// Starting a login attempt, and the connect worker with its watch.

#include <objbase.h>
#include <sensapi.h>

#include <cstring>
#include <vector>

#include "wlan/AdapterAddress.h"
#include "wlan/ConnectAttempt.h"
#include "wlan/FailureReason.h"
#include "wlan/ProfileTemplates.h"
#include "wlan/WlanManager.h"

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

BOOL CWlanManager::Connect(const wchar_t* account, const wchar_t* interfaceName, const wchar_t* ssidText,
                           const wchar_t* password)
{
    if (account == nullptr || interfaceName == nullptr || ssidText == nullptr || password == nullptr) return FALSE;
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
    CConnectAttempt attempt(MakeConnectRequest(), m_pListener, m_logFile);
    attempt.SetInterfaceGuid(m_interfaceGuid);
    attempt.WaitForConnected();
}

std::wstring CWlanManager::GetAdapterIpAddress()
{
    CConnectAttempt attempt(MakeConnectRequest(), m_pListener, m_logFile);
    attempt.SetInterfaceGuid(m_interfaceGuid);
    return attempt.GetAdapterIpAddress();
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

    if (WriteProfile() == ProfileStep::Refused) {
        CloseClient();
        return;
    }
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
    // As the profile step stored it; when that step failed before naming
    // it, the name it would have had.
    const std::wstring profileName =
        !m_profileName.empty() ? m_profileName
                               : ProfileNameForNetwork(m_request.ssid, m_request.ssidBytes, m_request.ssidLength);
    params.strProfile = profileName.c_str();
    params.pDot11Ssid = &dot11;
    params.pDesiredBssidList = nullptr;
    params.dot11BssType = dot11_BSS_type_any;
    params.dwFlags = 0;
    // A stopper may have taken and closed the handle while this worker was
    // held up in a log line: no request after a stop.
    if (StopRequested()) return;
    ReportPhase(ConnectPhase::Connecting);
    // Registered before the request, so that not even its first notification
    // is missed; it ends with the attempt, on every way out of this function.
    StartWatch();
    struct WatchEnd {
        CConnectAttempt* self;
        ~WatchEnd() { self->EndWatch(); }
    } watchEnd{this};
    rc = WlanConnect(h, &guid, &params, nullptr);
    if (!Pause(m_request.timing.afterRequestMs)) return;

    if (rc != ERROR_SUCCESS) {
        EndWatch();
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

void CConnectAttempt::StartWatch()
{
    m_watch.reset(new CAcmWatch(m_interfaceGuid, ProfileNameFor(m_request.ssid)));
    const DWORD rc = m_watch->Start();
    if (rc != ERROR_SUCCESS) {
        // Without notifications the watch polls, as it always did.
        Log({L"注册连接通知失败\n", L"SSIDConnection 注册连接通知失败:" + std::to_wstring(rc)});
        m_watch.reset();
    }
}

void CConnectAttempt::EndWatch()
{
    if (m_watch) m_watch->End();
}

bool CConnectAttempt::AttemptSsid(DOT11_SSID* ssid) const
{
    *ssid = DOT11_SSID();
    if (m_request.ssidLength > 0) {
        ssid->uSSIDLength = m_request.ssidLength;
        memcpy(ssid->ucSSID, m_request.ssidBytes, m_request.ssidLength);
        return true;
    }
    return !m_request.ssid.empty() && CWlanManager::MakeDot11Ssid(m_request.ssid.c_str(), ssid) == ERROR_SUCCESS;
}

// The interface may be connected to another network: the one it was on
// before the request, or the one the service fell back to after a refusal.
CConnectAttempt::Owner CConnectAttempt::CurrentConnectionOwner()
{
    CWlanClientHandle own;
    HANDLE h = m_watch && m_watch->Active() ? m_watch->Client() : nullptr;
    DWORD rc = ERROR_SUCCESS;
    if (h == nullptr) {
        rc = own.Open();
        h = own.Get();
    }
    DWORD size = 0;
    PVOID data = nullptr;
    if (rc == ERROR_SUCCESS) {
        rc = WlanQueryInterface(h, &m_interfaceGuid, wlan_intf_opcode_current_connection, nullptr, &size, &data,
                                nullptr);
    }
    CWlanMemory<WLAN_CONNECTION_ATTRIBUTES> attributes(static_cast<PWLAN_CONNECTION_ATTRIBUTES>(data));
    if (rc == ERROR_INVALID_STATE) return Owner::NotConnected;
    if (rc != ERROR_SUCCESS || !attributes || size < sizeof(WLAN_CONNECTION_ATTRIBUTES)) {
        const DWORD error = rc != ERROR_SUCCESS ? rc : static_cast<DWORD>(ERROR_INVALID_DATA);
        Log({L"读取当前连接失败\n", L"WaitForConnected 读取当前连接失败:" + std::to_wstring(error)});
        return Owner::Unknown;
    }
    const WLAN_CONNECTION_ATTRIBUTES& a = *attributes.Get();
    if (a.isState != wlan_interface_state_connected) return Owner::NotConnected;
    DOT11_SSID mine;
    const DOT11_SSID& theirs = a.wlanAssociationAttributes.dot11Ssid;
    if (AttemptSsid(&mine) && mine.uSSIDLength == theirs.uSSIDLength && theirs.uSSIDLength <= 32 &&
        memcmp(mine.ucSSID, theirs.ucSSID, mine.uSSIDLength) == 0) {
        return Owner::ThisAttempt;
    }
    const std::wstring profile(a.strProfileName, wcsnlen(a.strProfileName, WLAN_MAX_NAME_LENGTH));
    if (!profile.empty() && profile == ProfileNameFor(m_request.ssid)) return Owner::ThisAttempt;
    if (profile != m_lastOther) {
        m_lastOther = profile;
        Log(ConsoleOnly(L"WaitForConnected 已连接的是其他网络:" + profile));
    }
    return Owner::Other;
}

void CConnectAttempt::FailForReason(DWORD reason)
{
    EndWatch();
    wchar_t text[261] = {};
    if (WlanReasonCodeToString(reason, 261, text, nullptr) != ERROR_SUCCESS) text[0] = L'\0';
    text[260] = L'\0';
    std::wstring reasonText = text;
    wchar_t code[16];
    swprintf(code, 16, L"0x%lX", static_cast<unsigned long>(reason));
    if (reasonText.empty()) reasonText = code;
    Log({L"连接失败,原因码:" + std::wstring(code) + L" " + reasonText + L"\n",
         L"WaitForConnected 连接失败:" + reasonText});
    Log(ConsoleOnly(L"WaitForConnected 连接失败原因码:" + std::to_wstring(reason)));
    ReportFailed(IsCredentialsRefusal(reason) ? kStatusCredentialsRefused : kStatusConnectFailed, reasonText);
}

void CConnectAttempt::WaitForConnected()
{
    // How long a drop seen by polling waits for the notification that may
    // explain it: the service sends it on its own thread, a moment later.
    const DWORD kExplainDropMs = 500;
    Log(ConsoleOnly(L"检查wifi连接状态..."));
    const int polls = m_request.timing.polls;
    bool dropped = false;
    for (int poll = 1; poll <= polls; ++poll) {
        if (StopRequested()) return;
        const bool watching = m_watch && m_watch->Active();
        AcmFacts facts = watching ? m_watch->Facts() : AcmFacts();
        m_seenSequence = facts.sequence;
        if (facts.failed) {
            FailForReason(facts.failReason);
            return;
        }
        if (facts.dropped) {
            dropped = true;
            break;
        }
        if (facts.completed) ReportPhase(ConnectPhase::WaitingForNetwork);
        const int state = GetNetStatus();
        if (StopRequested()) return;
        if (state == wlan_interface_state_connected) {
            const Owner owner = CurrentConnectionOwner();
            if (StopRequested()) return;
            if (owner == Owner::ThisAttempt || owner == Owner::Unknown) {
                DWORD flags = 0;
                // Only the call's own last error counts, not one left over.
                SetLastError(0);
                const BOOL alive = IsNetworkAlive(&flags);
                const DWORD error = GetLastError();
                if (alive && error == 0) {
                    EndWatch();
                    Log(SameOnBoth(L"wifi已经连接成功\n"));
                    ReportConnect(TRUE, kStatusSuccess);
                    const std::wstring ip = GetAdapterIpAddress();
                    if (!ip.empty() && ip != L"0.0.0.0" && ip != L"255.255.255.255") {
                        Log({ip, L"连接地址 ：" + ip});
                    }
                    return;
                }
                ReportPhase(ConnectPhase::WaitingForNetwork);
                Log(ConsoleOnly(L"网络未连通...失败:" + std::to_wstring(static_cast<long>(error))));
            }
        } else if (state == wlan_interface_state_disconnected || state == wlan_interface_state_not_ready) {
            // Before this attempt's own start a disconnected interface is the
            // earlier connection being left, not a drop of this one.
            if (!watching || facts.started) {
                if (watching && PauseForNews(kExplainDropMs) == PauseEnd::Stopped) return;
                const AcmFacts later = watching ? m_watch->Facts() : AcmFacts();
                if (later.failed) {
                    FailForReason(later.failReason);
                    return;
                }
                dropped = true;
                break;
            }
        } else if (state == wlan_interface_state_authenticating) {
            ReportPhase(ConnectPhase::Authenticating);
        }
        const PauseEnd pause = PauseForNews(m_request.timing.pollIntervalMs);
        if (pause == PauseEnd::Stopped) return;
        // A notification ends the pause early; the poll it brings does not
        // count, so the watch still gives up no sooner than before.
        if (pause == PauseEnd::News) --poll;
    }
    EndWatch();
    if (StopRequested()) return;
    if (dropped) {
        Log(SameOnBoth(L"wifi连接断开...\n"));
        ReportDisconnect(TRUE, kStatusSuccess);
    }
    Log({L"connected time out\n", L"wifi连接超时..."});
    ReportConnect(FALSE, kStatusConnectTimeout);
}

std::wstring CConnectAttempt::GetAdapterIpAddress() const
{
    return AdapterIpv4Address(m_interfaceGuid);
}
