#include "wlan/ConnectAttempt.h"

#include "wlan/InterfaceQuery.h"

#include <cwchar>


CConnectAttempt::CConnectAttempt(ConnectRequest request, CWlanConnectionListener* listener,
                                 std::shared_ptr<CDiagLog> log)
    : m_request(std::move(request)),
      m_log(std::move(log)),
      m_listener(listener),
      m_noReportsEvent(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CConnectAttempt::~CConnectAttempt()
{
    // The last owner is whoever finished last; a handle still held goes back.
    CloseClient();
}

// --- gate ---------------------------------------------------------------------

void CConnectAttempt::RequestStop()
{
    {
        std::lock_guard<std::mutex> guard(m_gate);
        m_stopped = true;
    }
    m_stopRequested.store(true);
    if (m_stopEvent) SetEvent(m_stopEvent.Get());
}

void CConnectAttempt::Detach()
{
    {
        std::lock_guard<std::mutex> guard(m_gate);
        m_listener = nullptr;
    }
    RequestStop();
}

void CConnectAttempt::WaitForReportsToEnd()
{
    if (m_noReportsEvent) WaitServingSentMessages(m_noReportsEvent.Get(), INFINITE);
}

CWlanConnectionListener* CConnectAttempt::EnterReport()
{
    std::lock_guard<std::mutex> guard(m_gate);
    if (m_stopped || m_listener == nullptr) return nullptr;
    if (m_reportsInFlight++ == 0 && m_noReportsEvent) ResetEvent(m_noReportsEvent.Get());
    return m_listener;
}

void CConnectAttempt::LeaveReport()
{
    std::lock_guard<std::mutex> guard(m_gate);
    if (--m_reportsInFlight == 0 && m_noReportsEvent) SetEvent(m_noReportsEvent.Get());
}

// The listener is called outside the lock: a report may take as long as a
// message box stays open, and the stopper must be able to take the lock.
void CConnectAttempt::ReportConnect(int success, int code)
{
    if (CWlanConnectionListener* listener = EnterReport()) {
        listener->OnConnectResult(success, code);
        LeaveReport();
    }
}

void CConnectAttempt::ReportFailed(int code, const std::wstring& reasonText)
{
    if (CWlanConnectionListener* listener = EnterReport()) {
        listener->OnConnectFailed(code, reasonText);
        LeaveReport();
    }
}

void CConnectAttempt::ReportPhase(ConnectPhase phase)
{
    if (m_phase == static_cast<int>(phase)) return;
    m_phase = static_cast<int>(phase);
    if (CWlanConnectionListener* listener = EnterReport()) {
        listener->OnConnectPhase(phase);
        LeaveReport();
    }
}

void CConnectAttempt::ReportConnectServiceError(WlanCall call, int code)
{
    if (CWlanConnectionListener* listener = EnterReport()) {
        listener->OnConnectServiceError(call, code);
        LeaveReport();
    }
}

void CConnectAttempt::ReportDisconnect(int success, int code)
{
    if (CWlanConnectionListener* listener = EnterReport()) {
        listener->OnDisconnectResult(success, code);
        LeaveReport();
    }
}

// Log lines are written under the gate's lock, so none can slip out after a
// stop. The log's own lock is only ever taken inside this one, never around it.
void CConnectAttempt::Log(const LogEvent& event)
{
    std::lock_guard<std::mutex> guard(m_gate);
    if (!m_stopped) m_log->Write(event);
}

// --- worker helpers -----------------------------------------------------------

bool CConnectAttempt::Pause(DWORD ms)
{
    return PauseForNews(ms) != PauseEnd::Stopped;
}

// Ends early on a stop and on a notification the watch has not looked at yet,
// so an outcome the service announces does not wait for the next poll.
CConnectAttempt::PauseEnd CConnectAttempt::PauseForNews(DWORD ms)
{
    if (StopRequested()) return PauseEnd::Stopped;
    if (m_watch && m_watch->Active() && m_stopEvent) {
        if (m_watch->Facts().sequence != m_seenSequence) return PauseEnd::News;
        HANDLE handles[2] = {m_stopEvent.Get(), m_watch->Event()};
        const DWORD r = WaitForMultipleObjects(2, handles, FALSE, ms);
        if (StopRequested()) return PauseEnd::Stopped;
        return r == WAIT_OBJECT_0 + 1 ? PauseEnd::News : PauseEnd::Elapsed;
    }
    if (m_stopEvent)
        WaitForSingleObject(m_stopEvent.Get(), ms);
    else
        Sleep(ms);
    return StopRequested() ? PauseEnd::Stopped : PauseEnd::Elapsed;
}

void CConnectAttempt::CloseClient()
{
    TakeClientHandle().Reset();
}

// The interface state, as the manager's GetNetStatus finds it, with its
// failures logged and reported through this attempt's gate.
int CConnectAttempt::GetNetStatus()
{
    return QueryInterfaceState(GatedOutput(), m_request.interfaceName);
}

bool CConnectAttempt::FindInterfaceGuid(HANDLE hClient, GUID* guid)
{
    return LookupInterfaceGuid(GatedOutput(), hClient, m_request.interfaceName, guid);
}

InterfaceQueryOutput CConnectAttempt::GatedOutput()
{
    InterfaceQueryOutput out;
    out.log = [this](const LogEvent& event) { Log(event); };
    out.reportServiceError = [this](WlanCall call, int code) { ReportConnectServiceError(call, code); };
    return out;
}

HANDLE StartWorkerThread(LPTHREAD_START_ROUTINE proc, void* param)
{
    return CreateThread(nullptr, 0, proc, param, 0, nullptr);
}
