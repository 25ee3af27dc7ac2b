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
#include "wlan/ReasonText.h"

void CConnectAttempt::StartWatch()
{
    m_watch.reset(new CAcmWatch(m_interfaceGuid, ProfileNameFor(NetworkName())));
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
    if (!profile.empty() && profile == ProfileNameFor(NetworkName())) return Owner::ThisAttempt;
    if (profile != m_lastOther) {
        m_lastOther = profile;
        Log(ConsoleOnly(L"WaitForConnected 已连接的是其他网络:" + profile));
    }
    return Owner::Other;
}

void CConnectAttempt::FailForReason(DWORD reason)
{
    EndWatch();
    std::wstring reasonText = ReasonCodeText(reason, 260);
    wchar_t code[16];
    swprintf(code, 16, L"0x%lX", static_cast<unsigned long>(reason));
    if (reasonText.empty()) reasonText = code;
    Log({L"连接失败,原因码:" + std::wstring(code) + L" " + reasonText + L"\n",
         L"WaitForConnected 连接失败:" + reasonText});
    Log(ConsoleOnly(L"WaitForConnected 连接失败原因码:" + std::to_wstring(reason)));
    AttemptReport report;
    report.kind = AttemptReport::Kind::Failed;
    report.code = IsCredentialsRefusal(reason) ? kStatusCredentialsRefused : kStatusConnectFailed;
    report.reasonText = reasonText;
    Report(report);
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
        if (facts.failed) {
            FailForReason(facts.failReason);
            return;
        }
        if (facts.dropped) {
            dropped = true;
            break;
        }
        if (facts.completed) ReportPhase(ConnectPhase::WaitingForNetwork);
        const int state = QueryInterfaceState(QueryOutput(), m_request.interfaceName);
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
                    Succeed();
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
        AttemptReport report;
        report.kind = AttemptReport::Kind::Disconnect;
        report.success = TRUE;
        report.code = kStatusSuccess;
        Report(report);
    }
    Log({L"connected time out\n", L"wifi连接超时..."});
    ReportConnect(FALSE, kStatusConnectTimeout);
}
