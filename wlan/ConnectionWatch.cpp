// The watch of an attempt: from the connect request until the interface is
// connected to this network and a network is reachable, the connection
// fails or drops, or the time is up.

#include <windows.h>

#include <sensapi.h>

#include <cstring>
#include <cwchar>

#include "wlan/AdapterAddress.h"
#include "wlan/ConnectAttempt.h"
#include "wlan/FailureReason.h"
#include "wlan/OnexResult.h"
#include "wlan/ReasonText.h"

void CConnectAttempt::StartWatch()
{
    // Under the name the profile is written and connected with (the UTF-8
    // name of a network whose name is not ASCII).
    m_watch.reset(new CAcmWatch(m_interfaceGuid, ProfileNameToConnect()));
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
    if (!profile.empty() && profile == ProfileNameToConnect()) return Owner::ThisAttempt;
    if (profile != m_lastOther) {
        m_lastOther = profile;
        Log(ConsoleOnly(L"WaitForConnected 已连接的是其他网络:" + profile));
    }
    return Owner::Other;
}

void CConnectAttempt::FailForReason(DWORD reason, const AcmFacts& facts)
{
    EndWatch();
    std::wstring reasonText = ReasonCodeText(reason, 260);
    wchar_t code[16];
    swprintf(code, 16, L"0x%lX", static_cast<unsigned long>(reason));
    if (reasonText.empty()) reasonText = code;
    Log({L"连接失败,原因码:" + std::wstring(code) + L" " + reasonText + L"\n",
         L"WaitForConnected 连接失败:" + reasonText});
    Log(ConsoleOnly(L"WaitForConnected 连接失败原因码:" + std::to_wstring(reason)));
    const OnexResult* onex = facts.hasOnex ? &facts.lastOnex : nullptr;
    AttemptReport report;
    report.kind = AttemptReport::Kind::Failed;
    switch (ClassifyFailure(reason, onex)) {
    case FailureKind::CredentialsRefused: report.code = kStatusCredentialsRefused; break;
    case FailureKind::ServerNotTrusted: report.code = kStatusServerNotTrusted; break;
    case FailureKind::ServerNoAnswer: report.code = kStatusServerNoAnswer; break;
    case FailureKind::Other:
        report.code = kStatusConnectFailed;
        // Windows' own words for the cause, in the user's language, when
        // the 802.1X layer gave them.
        if (onex != nullptr && onex->hasEapError && !onex->rootCauseText.empty()) {
            reasonText = onex->rootCauseText;
            if (!onex->repairText.empty()) reasonText += L" " + onex->repairText;
        }
        break;
    }
    report.reasonText = reasonText;
    Report(report);
}

void CConnectAttempt::LogOnexResults()
{
    if (!m_watch) return;
    for (const OnexResult& result : m_watch->TakeNewOnexResults()) Log(SameOnBoth(OnexResultLine(result) + L"\n"));
}

void CConnectAttempt::Succeed()
{
    EndWatch();
    Log(SameOnBoth(L"wifi已经连接成功\n"));
    ReportConnect(TRUE, kStatusSuccess);
    const std::wstring ip = AdapterIpv4Address(m_interfaceGuid);
    if (!ip.empty() && ip != L"0.0.0.0" && ip != L"255.255.255.255") {
        Log({ip, L"连接地址 ：" + ip});
    }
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
        LogOnexResults();
        if (facts.failed) {
            FailForReason(facts.failReason, facts);
            return;
        }
        if (facts.dropped) {
            dropped = true;
            break;
        }
        if (facts.hasOnex && WaitsForUser(facts.lastOnex) && !m_waitingForUser) {
            // Windows shows its own prompt (a server to trust, credentials to
            // type): the user is told where to go on; the watch goes on.
            m_waitingForUser = true;
            Log(SameOnBoth(L"等待用户在 Windows 的网络提示中操作\n"));
            ReportPhase(ConnectPhase::WaitingForUser);
        }
        if (facts.completed) ReportPhase(ConnectPhase::WaitingForNetwork);
        const int state = QueryInterfaceState(QueryOutput(), m_request.interfaceName);
        if (StopRequested()) return;
        if (state == wlan_interface_state_connected) {
            const Owner owner = CurrentConnectionOwner();
            if (StopRequested()) return;
            // Decided by this profile's own successful connection_complete
            // where notifications come, so also for a connection that cannot
            // be read (refused without location consent): a reachable network
            // alone proves nothing. Without notifications, only a connection
            // read as this one's counts.
            const bool ours = watching ? facts.completed && (owner == Owner::ThisAttempt || owner == Owner::Unknown)
                                       : owner == Owner::ThisAttempt;
            if (ours) {
                DWORD flags = 0;
                // Only the call's own last error counts, not one left over.
                SetLastError(0);
                const BOOL alive = IsNetworkAlive(&flags);
                const DWORD error = GetLastError();
                if (alive && error == 0) {
                    Succeed();
                    return;
                }
                ReportPhase(ConnectPhase::WaitingForNetwork);
                Log(ConsoleOnly(L"网络未连通...失败:" + std::to_wstring(static_cast<long>(error))));
            }
        } else if (state == wlan_interface_state_disconnected || state == wlan_interface_state_not_ready) {
            // Before this attempt's own start a disconnected interface is the
            // earlier connection being left, not a drop of this one; between
            // its start and its connection_complete, Windows may be moving on
            // to another access point.
            if (!watching || facts.completed) {
                if (watching && PauseForNews(kExplainDropMs) == PauseEnd::Stopped) return;
                const AcmFacts later = watching ? m_watch->Facts() : AcmFacts();
                LogOnexResults();
                if (later.failed) {
                    FailForReason(later.failReason, later);
                    return;
                }
                dropped = true;
                break;
            }
        } else if (state == wlan_interface_state_authenticating && !m_waitingForUser) {
            ReportPhase(ConnectPhase::Authenticating);
        }
        const PauseEnd pause = PauseForNews(m_request.timing.pollIntervalMs);
        if (pause == PauseEnd::Stopped) return;
        // A notification ends the pause early; the poll it brings does not
        // count, so the watch still gives up no sooner than before.
        if (pause == PauseEnd::News) --poll;
    }
    const AcmFacts last = m_watch && m_watch->Active() ? m_watch->Facts() : AcmFacts();
    LogOnexResults();
    EndWatch();
    if (StopRequested()) return;
    if (!dropped && !m_waitingForUser && last.attemptFailReason != 0 && !last.completed) {
        // The time is up with only attempt failures: the last one says why.
        FailForReason(last.attemptFailReason, last);
        return;
    }
    if (dropped) {
        Log(SameOnBoth(L"wifi连接断开...\n"));
        AttemptReport report;
        report.kind = AttemptReport::Kind::Disconnect;
        report.success = TRUE;
        report.code = kStatusSuccess;
        Report(report);
    }
    Log({L"connected time out\n", L"wifi连接超时..."});
    ReportConnect(FALSE, kStatusConnectTimeout);
}
