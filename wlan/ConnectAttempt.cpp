// The attempt's order of steps, its interface and connect steps, and how it
// stops, logs and reports.

#include "wlan/ConnectAttempt.h"

#include <cstring>

#include "wlan/ReasonText.h"
#include "wlan/WlanManager.h"

CConnectAttempt::CConnectAttempt(AttemptRequest request, std::shared_ptr<CAttemptReportSink> sink,
                                 std::shared_ptr<CDiagLog> log)
    : m_request(std::move(request)),
      m_sink(std::move(sink)),
      m_log(std::move(log)),
      m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CConnectAttempt::~CConnectAttempt()
{
    // The last owner is whoever finished last; a handle still held goes back.
    CloseClient();
}

void CConnectAttempt::Run()
{
    if (StopRequested()) return;
    Log(ConsoleOnly(L"无线网卡：" + m_request.interfaceName));
    const StepEnd end = RunSteps();
    // However the attempt ended, the registration of its watch ends with it.
    EndWatch();
    CloseClient();
    if (end.way != StepEnd::Way::Outcome) return;
    ReportOutcome(end.outcome);
    if (end.outcome.kind == AttemptOutcome::Kind::Connected) LogAddress();
}

CConnectAttempt::StepEnd CConnectAttempt::RunSteps()
{
    StepEnd end = CheckInterfaceState();
    if (end.GoesOn()) end = OpenClient();
    if (end.GoesOn()) end = FindInterface();
    if (!end.GoesOn()) return end;
    if (StopRequested()) return StepEnd::Stopped();
    // Registered before the profile is written: Windows may start a
    // connection of its own as soon as the profile is stored.
    StartWatch();
    return ConnectWithProfile();
}

CConnectAttempt::StepEnd CConnectAttempt::ConnectWithProfile()
{
    const StepEnd profile = WriteProfile(m_interfaceGuid);
    if (!profile.GoesOn()) return profile;
    if (StopRequested()) return StepEnd::Stopped();
    const StepEnd request = RequestConnection();
    if (!request.GoesOn()) return request;
    // Windows will ask for the credentials itself: the user hears so for as
    // long as the watch waits, not Windows' generic prompt notice.
    if (m_credentialGuard) {
        m_waitingForUser = true;
        ReportPhase(ConnectPhase::SignInWithWindows);
    }
    if (!Pause(m_request.timing.beforeWatchMs)) return StepEnd::Stopped();
    return WaitForConnected();
}

CConnectAttempt::StepEnd CConnectAttempt::CheckInterfaceState()
{
    const InterfaceStateRead read = QueryInterfaceState(QueryOutput(), m_request.interfaceName);
    if (StopRequested()) return StepEnd::Stopped();
    const LogEvent unknown = {L"检测网卡状态错误\n", L"SSIDConnection 检测网卡状态错误-1"};
    if (read.result == InterfaceStateRead::Result::ServiceFailed) {
        // Without a client handle nothing could be listed: the state is not
        // known, as when no interface has the name.
        if (read.call == WlanCall::OpenHandle) Log(unknown);
        return StepEnd::End(AttemptOutcome::ServiceError(read.call, read.error));
    }
    if (read.result == InterfaceStateRead::Result::NotFound) {
        Log(unknown);
        return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::AdapterStateUnknown));
    }
    if (read.state == wlan_interface_state_not_ready) {
        Log({L"网卡被禁用\n", L"SSIDConnection 网卡被禁用"});
        return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::AdapterNotReady));
    }
    return StepEnd::GoOn();
}

CConnectAttempt::StepEnd CConnectAttempt::OpenClient()
{
    HANDLE h = nullptr;
    DWORD negotiated = 0;
    const DWORD rc = WlanOpenHandle(1, nullptr, &negotiated, &h);
    if (rc != ERROR_SUCCESS) {
        Log({L"打开无线网失败\n", L"SSIDConnection 打开无线网失败... " + std::to_wstring(rc)});
        return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::ClientOpenFailed));
    }
    // From here on the handle sits where a stopper can close it should this
    // worker be left behind inside a call.
    m_clientSlot.store(h);
    return StepEnd::GoOn();
}

CConnectAttempt::StepEnd CConnectAttempt::FindInterface()
{
    HANDLE h = m_clientSlot.load();
    GUID guid = {};
    if (h == nullptr || !LookupInterfaceGuid(QueryOutput(), h, m_request.interfaceName, &guid)) {
        Log({m_request.interfaceName + L"ssid connection get guid from string faild\n",
             L"ssid connection get guid from string faild"});
        // The interface went away since the state check.
        return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::AdapterGone));
    }
    Log(ConsoleOnly(L"GUID:" + CWlanManager::GuidToString(guid)));
    m_interfaceGuid = guid;
    return StepEnd::GoOn();
}

std::wstring CConnectAttempt::ProfileNameToConnect() const
{
    // As the profile step stored it; when that step failed before naming
    // it, the name it would have had.
    if (!m_profileName.empty()) return m_profileName;
    return ProfileNameForNetwork(NetworkName(), m_request.network.ssidBytes, m_request.network.ssidLength);
}

CConnectAttempt::StepEnd CConnectAttempt::RequestConnection()
{
    Log(ConsoleOnly(L"WlanConnect..."));
    DOT11_SSID dot11 = {};
    if (!AttemptSsid(&dot11)) {
        // Longer than a DOT11_SSID holds: cutting it would name another network.
        Log({L"ssid过长,无法连接\n", L"SSIDConnection ssid过长:" + std::to_wstring(ERROR_INVALID_PARAMETER)});
        return StepEnd::End(AttemptOutcome::ServiceError(WlanCall::Connect, ERROR_INVALID_PARAMETER));
    }
    const std::wstring profileName = ProfileNameToConnect();
    WLAN_CONNECTION_PARAMETERS params = {};
    params.wlanConnectionMode = wlan_connection_mode_profile;
    params.strProfile = profileName.c_str();
    params.pDot11Ssid = &dot11;
    params.pDesiredBssidList = nullptr;
    params.dot11BssType = dot11_BSS_type_any;
    params.dwFlags = 0;
    // A stopper may have taken and closed the handle while this worker was
    // held up in a log line: no request after a stop.
    if (StopRequested()) return StepEnd::Stopped();
    ReportPhase(ConnectPhase::Connecting);
    // What came before belongs to no request of this attempt's: a connection
    // Windows began by itself with the stored profile, or an earlier one.
    LogWatchNews();
    if (m_watch) m_watch->MarkRequested();
    const DWORD rc = WlanConnect(m_clientSlot.load(), &m_interfaceGuid, &params, nullptr);
    if (!Pause(m_request.timing.afterRequestMs)) return StepEnd::Stopped();
    CloseClient();
    if (rc == ERROR_SUCCESS) return StepEnd::GoOn();
    EndWatch();
    const std::wstring reasonText = ReasonCodeText(rc, 260);
    Log(ConsoleOnly(L"SSIDConnection 连接网络失败:" + reasonText));
    Log(ConsoleOnly(L"SSIDConnection 连接网络失败码:" + std::to_wstring(rc)));
    Log(FileOnly(L"连接网络失败-\n" + reasonText));
    return StepEnd::End(AttemptOutcome::ServiceError(WlanCall::Connect, rc));
}

bool CConnectAttempt::AttemptSsid(DOT11_SSID* ssid) const
{
    *ssid = DOT11_SSID();
    const NetworkEntry& network = m_request.network;
    if (network.ssidLength > 0 && network.ssidLength <= sizeof(ssid->ucSSID)) {
        // The network's own bytes: a name that is not ASCII does not survive
        // the round trip through the ANSI decoding and UTF-8.
        ssid->uSSIDLength = network.ssidLength;
        memcpy(ssid->ucSSID, network.ssidBytes, network.ssidLength);
        return true;
    }
    return CWlanManager::MakeDot11Ssid(NetworkName().c_str(), ssid) == ERROR_SUCCESS;
}

// --- stop, log and report ------------------------------------------------------

void CConnectAttempt::RequestStop()
{
    {
        std::lock_guard<std::mutex> guard(m_logGate);
        m_stopped = true;
    }
    m_stopRequested.store(true);
    if (m_stopEvent) SetEvent(m_stopEvent.Get());
}

void CConnectAttempt::Log(const LogEvent& event)
{
    std::lock_guard<std::mutex> guard(m_logGate);
    if (!m_stopped) m_log->Write(event);
}

// A report may still be posted just as a stop comes; the dialog drops it by
// the attempt's number.
void CConnectAttempt::Report(AttemptReport report)
{
    if (StopRequested() || !m_sink) return;
    report.attempt = m_request.number;
    m_sink->Post(report);
}

void CConnectAttempt::ReportOutcome(const AttemptOutcome& outcome)
{
    AttemptReport report;
    report.outcome = outcome;
    Report(report);
}

void CConnectAttempt::ReportPhase(ConnectPhase phase)
{
    if (m_phase == phase) return;
    m_phase = phase;
    AttemptReport report;
    report.phase = phase;
    Report(report);
}

InterfaceQueryOutput CConnectAttempt::QueryOutput()
{
    InterfaceQueryOutput out;
    out.log = [this](const LogEvent& event) { Log(event); };
    return out;
}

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

HANDLE StartWorkerThread(LPTHREAD_START_ROUTINE proc, void* param)
{
    return CreateThread(nullptr, 0, proc, param, 0, nullptr);
}
