// Starting, stopping and ending login attempts, and logging out.

#include "wlan/NetworkList.h"
#include "wlan/WlanManager.h"

AttemptRequest CWlanManager::MakeRequest(const std::wstring& account, const std::wstring& interfaceName,
                                         const std::wstring& ssidText, const wchar_t* password,
                                         const NetworkChecks& checks)
{
    AttemptRequest request;
    request.number = ++m_lastAttemptNumber;
    request.interfaceName = interfaceName;
    if (const NetworkEntry* row = FindNetworkRow(m_networks, ssidText)) {
        request.network = *row;
        request.networkListed = true;
    }
    request.account = account;
    request.password = password;
    request.checks = checks;
    request.timing = m_timing;
    request.recorder = m_profileRecorder;
    return request;
}

BOOL CWlanManager::Connect(const wchar_t* account, const wchar_t* interfaceName, const wchar_t* ssidText,
                           const wchar_t* password, const NetworkChecks& checks)
{
    if (account == nullptr || interfaceName == nullptr || ssidText == nullptr || password == nullptr) return FALSE;
    // An earlier attempt is ended (and its thread handle released) first:
    // from now on its reports are dropped.
    EndAttempt(true);

    AttemptRequest request = MakeRequest(account, interfaceName, ssidText, password, checks);
    m_logFile->Write(ConsoleOnly(L"连接的wifi:" + request.network.ansiSsid));
    m_logFile->Write(ConsoleOnly(L"帐号：" + request.account));
    m_logFile->Write(ConsoleOnly(L"密码：" + MaskPassword(request.password.str())));

    auto attempt = std::make_shared<CConnectAttempt>(std::move(request), m_reportSink, m_logFile);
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
        if (m_pListener != nullptr)
            m_pListener->OnAttemptOutcome(AttemptOutcome::Of(AttemptOutcome::Kind::ClientOpenFailed));
        return FALSE;
    }
    m_interfaceName = interfaceName;
    m_hWorker.Reset(thread);
    m_attempt = attempt;
    return TRUE;
}

DWORD WINAPI CWlanManager::ConnectThreadProc(LPVOID param)
{
    auto* ref = static_cast<std::shared_ptr<CConnectAttempt>*>(param);
    std::shared_ptr<CConnectAttempt> attempt = std::move(*ref);
    delete ref;
    attempt->Run();
    return 0;
}

bool CWlanManager::IsCurrentAttempt(unsigned attempt) const
{
    return m_attempt && m_attempt->Number() == attempt && !m_attempt->StopRequested();
}

void CWlanManager::DisConnect()
{
    const LogoutOutcome outcome = LogOut();
    if (m_pListener != nullptr) m_pListener->OnLogoutOutcome(outcome);
}

LogoutOutcome CWlanManager::LogOut()
{
    if (m_interfaceName.empty()) {
        m_logFile->Write(SameOnBoth(L"未通过此程序连接上任何网络\n"));
        return LogoutOutcome::Of(LogoutOutcome::Kind::NothingToLogOut);
    }
    const InterfaceStateRead state = GetNetStatus(m_interfaceName);
    if (state.result == InterfaceStateRead::Result::ServiceFailed) {
        return LogoutOutcome::ServiceError(state.call, state.error);
    }
    if (state.Is(wlan_interface_state_disconnected)) {
        m_logFile->Write(SameOnBoth(L"该无线网卡没有连接任何网络\n"));
        return LogoutOutcome::Of(LogoutOutcome::Kind::NotConnected);
    }
    if (state.result == InterfaceStateRead::Result::NotFound) {
        m_logFile->Write({L"网络错误，未知错误\n", L"断开网络错误，未知错误"});
        return LogoutOutcome::Of(LogoutOutcome::Kind::NotConnected);
    }
    CWlanClientHandle client;
    DWORD rc = client.Open();
    if (rc != ERROR_SUCCESS) {
        m_logFile->Write({L"打开无线网失败\n", L"DisConnect error"});
        return LogoutOutcome::ServiceError(WlanCall::OpenHandle, rc);
    }
    GUID guid = {};
    if (!GetGUIDFromString(client.Get(), m_interfaceName, &guid)) {
        m_logFile->Write({L"disconnect get guid from faild.\n", L"DisConnect get guid from faild"});
        return LogoutOutcome::Of(LogoutOutcome::Kind::AdapterGone);
    }
    rc = WlanDisconnect(client.Get(), &guid, nullptr);
    client.Reset();
    // The console line keeps its own line break: an empty line follows.
    if (rc != ERROR_SUCCESS) m_logFile->Write({L"断开网络失败\n", L"断开网络失败\n"});
    StopConnection();
    if (rc != ERROR_SUCCESS) return LogoutOutcome::ServiceError(WlanCall::Disconnect, rc);
    return LogoutOutcome::Of(LogoutOutcome::Kind::LoggedOut);
}

void CWlanManager::EndAttempt(bool stopFirst)
{
    if (m_attempt && stopFirst) m_attempt->RequestStop();
    // A worker that is not inside a call ends at once; one that is, is left
    // to finish on its own share of the attempt, silenced.
    if (m_hWorker) WaitForSingleObject(m_hWorker.Get(), kWorkerStopWaitMs);
    if (m_attempt) {
        m_attempt->RequestStop();
        m_attempt->TakeClientHandle().Reset();
        m_attempt.reset();
    }
    m_hWorker.Reset();
}

void CWlanManager::StopConnection()
{
    EndAttempt(false);
    m_interfaceName.clear();
}

void CWlanManager::CancelAttempt()
{
    EndAttempt(true);
}

void CWlanManager::DetachListener()
{
    m_pListener = nullptr;
    m_reportSink.reset();
    EndAttempt(true);
    m_interfaceName.clear();
}
