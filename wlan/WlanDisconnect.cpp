// Logging out, and ending an attempt.

#include "wlan/ConnectAttempt.h"
#include "wlan/WlanManager.h"

BOOL CWlanManager::DisConnect()
{
    if (m_interfaceName.empty()) {
        m_logFile->Write(SameOnBoth(L"未通过此程序连接上任何网络\n"));
        return FALSE;
    }
    const int state = GetNetStatus(m_interfaceName);
    if (state == wlan_interface_state_disconnected) {
        m_logFile->Write(SameOnBoth(L"该无线网卡没有连接任何网络\n"));
        return TRUE;
    }
    if (state == -1) {
        m_logFile->Write({L"网络错误，未知错误\n", L"断开网络错误，未知错误"});
        return TRUE;
    }
    CWlanClientHandle client;
    DWORD rc = client.Open();
    if (rc != ERROR_SUCCESS) {
        m_logFile->Write({L"打开无线网失败\n", L"DisConnect error"});
        ReportDisconnectServiceError(WlanCall::OpenHandle, rc);
        return FALSE;
    }
    GUID guid = {};
    if (!GetGUIDFromString(client.Get(), m_interfaceName, &guid)) {
        m_logFile->Write({L"disconnect get guid from faild.\n", L"DisConnect get guid from faild"});
        ReportDisconnectResult(FALSE, kStatusNoInterfaceGuid);
        return FALSE;
    }
    rc = WlanDisconnect(client.Get(), &guid, nullptr);
    if (rc != ERROR_SUCCESS) {
        // The console line keeps its own line break: an empty line follows.
        m_logFile->Write({L"断开网络失败\n", L"断开网络失败\n"});
        ReportDisconnectServiceError(WlanCall::Disconnect, rc);
        client.Reset();
        StopConnection();
        return FALSE;
    }
    ReportDisconnectResult(TRUE, kStatusSuccess);
    client.Reset();
    StopConnection();
    return TRUE;
}

void CWlanManager::EndAttempt(bool stopFirst)
{
    if (m_attempt && stopFirst) m_attempt->RequestStop();
    if (m_hWorker) {
        // A worker may be inside a report that sends to this thread's
        // windows: keep serving them while waiting.
        WaitServingSentMessages(m_hWorker.Get(), kWorkerStopWaitMs);
    }
    if (m_attempt) {
        // Ended or not, from here on the worker reports and logs nothing. A
        // report already under way is let finish before the attempt is gone.
        m_attempt->RequestStop();
        m_attempt->WaitForReportsToEnd();
        m_attempt->TakeClientHandle().Reset();
        m_attempt.reset();
    }
    // A worker still inside a call keeps running on its own share of the
    // attempt; its thread handle is not needed for that.
    m_hWorker.Reset();
}

BOOL CWlanManager::StopConnection()
{
    EndAttempt(false);
    m_interfaceName.clear();
    m_ssid.clear();
    m_account.clear();
    m_password.clear();
    m_pickedRow = -1;
    m_hClient.Reset();
    return TRUE;
}

void CWlanManager::CancelAttempt()
{
    EndAttempt(true);
}

void CWlanManager::DetachListener()
{
    if (m_attempt) m_attempt->Detach();
    m_pListener = nullptr;
    StopConnection();
}
