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
    if (!CheckInterfaceState() || !OpenClient()) return;
    if (!FindInterface()) return;
    if (StopRequested()) return;
    // Registered before the profile is written: Windows may start a
    // connection of its own as soon as the profile is stored.
    StartWatch();
    ConnectWithProfile();
    // However the attempt ended, the registration of its watch ends with it.
    EndWatch();
}

void CConnectAttempt::ConnectWithProfile()
{
    if (WriteProfile(m_interfaceGuid) == ProfileStep::Refused) {
        CloseClient();
        return;
    }
    if (StopRequested()) return;
    if (RequestConnection() && Pause(m_request.timing.beforeWatchMs)) WaitForConnected();
}

bool CConnectAttempt::CheckInterfaceState()
{
    const int state = QueryInterfaceState(QueryOutput(), m_request.interfaceName);
    if (StopRequested()) return false;
    if (state == -1) {
        Log({L"检测网卡状态错误\n", L"SSIDConnection 检测网卡状态错误" + std::to_wstring(state)});
        ReportConnect(FALSE, kStatusStateUnknown);
        return false;
    }
    if (state == wlan_interface_state_not_ready) {
        Log({L"网卡被禁用\n", L"SSIDConnection 网卡被禁用"});
        ReportConnect(FALSE, kStatusAdapterStopped);
        return false;
    }
    return true;
}

bool CConnectAttempt::OpenClient()
{
    HANDLE h = nullptr;
    DWORD negotiated = 0;
    const DWORD rc = WlanOpenHandle(1, nullptr, &negotiated, &h);
    if (rc != ERROR_SUCCESS) {
        Log({L"打开无线网失败\n", L"SSIDConnection 打开无线网失败... " + std::to_wstring(rc)});
        ReportConnect(FALSE, kStatusClientOpenFailed);
        return false;
    }
    // From here on the handle sits where a stopper can close it should this
    // worker be left behind inside a call.
    m_clientSlot.store(h);
    return true;
}

bool CConnectAttempt::FindInterface()
{
    HANDLE h = m_clientSlot.load();
    GUID guid = {};
    if (h == nullptr || !LookupInterfaceGuid(QueryOutput(), h, m_request.interfaceName, &guid)) {
        Log({m_request.interfaceName + L"ssid connection get guid from string faild\n",
             L"ssid connection get guid from string faild"});
        CloseClient();
        // The interface went away since the state check: "no usable
        // wireless adapter found".
        ReportConnect(FALSE, kStatusNoAdapter);
        return false;
    }
    Log(ConsoleOnly(L"GUID:" + CWlanManager::GuidToString(guid)));
    m_interfaceGuid = guid;
    return true;
}

std::wstring CConnectAttempt::ProfileNameToConnect() const
{
    // As the profile step stored it; when that step failed before naming
    // it, the name it would have had.
    if (!m_profileName.empty()) return m_profileName;
    return ProfileNameForNetwork(NetworkName(), m_request.network.ssidBytes, m_request.network.ssidLength);
}

bool CConnectAttempt::RequestConnection()
{
    Log(ConsoleOnly(L"WlanConnect..."));
    DOT11_SSID dot11 = {};
    if (!AttemptSsid(&dot11)) {
        // Longer than a DOT11_SSID holds: cutting it would name another network.
        Log({L"ssid过长,无法连接\n", L"SSIDConnection ssid过长:" + std::to_wstring(ERROR_INVALID_PARAMETER)});
        ReportConnect(FALSE, ERROR_INVALID_PARAMETER);
        CloseClient();
        return false;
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
    if (StopRequested()) return false;
    ReportPhase(ConnectPhase::Connecting);
    const DWORD rc = WlanConnect(m_clientSlot.load(), &m_interfaceGuid, &params, nullptr);
    if (!Pause(m_request.timing.afterRequestMs)) return false;
    if (rc != ERROR_SUCCESS) {
        EndWatch();
        const std::wstring reasonText = ReasonCodeText(rc, 260);
        Log(ConsoleOnly(L"SSIDConnection 连接网络失败:" + reasonText));
        Log(ConsoleOnly(L"SSIDConnection 连接网络失败码:" + std::to_wstring(rc)));
        AttemptReport report;
        report.kind = AttemptReport::Kind::ServiceError;
        report.call = WlanCall::Connect;
        report.code = static_cast<int>(rc);
        Report(report);
        Log(FileOnly(L"连接网络失败-\n" + reasonText));
        CloseClient();
        return false;
    }
    CloseClient();
    return true;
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

void CConnectAttempt::ReportConnect(int success, int code)
{
    AttemptReport report;
    report.kind = AttemptReport::Kind::Connect;
    report.success = success;
    report.code = code;
    Report(report);
}

void CConnectAttempt::ReportPhase(ConnectPhase phase)
{
    if (m_phase == static_cast<int>(phase)) return;
    m_phase = static_cast<int>(phase);
    AttemptReport report;
    report.kind = AttemptReport::Kind::Phase;
    report.phase = phase;
    Report(report);
}

InterfaceQueryOutput CConnectAttempt::QueryOutput()
{
    InterfaceQueryOutput out;
    out.log = [this](const LogEvent& event) { Log(event); };
    out.reportServiceError = [this](WlanCall call, int code) {
        AttemptReport report;
        report.kind = AttemptReport::Kind::ServiceError;
        report.call = call;
        report.code = code;
        Report(report);
    };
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
