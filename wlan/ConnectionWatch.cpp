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
ConnectionOwner CConnectAttempt::CurrentConnectionOwner()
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
    if (rc == ERROR_INVALID_STATE) return ConnectionOwner::NotConnected;
    if (rc != ERROR_SUCCESS || !attributes || size < sizeof(WLAN_CONNECTION_ATTRIBUTES)) {
        const DWORD error = rc != ERROR_SUCCESS ? rc : static_cast<DWORD>(ERROR_INVALID_DATA);
        Log({L"读取当前连接失败\n", L"WaitForConnected 读取当前连接失败:" + std::to_wstring(error)});
        return ConnectionOwner::Unknown;
    }
    const WLAN_CONNECTION_ATTRIBUTES& a = *attributes.Get();
    if (a.isState != wlan_interface_state_connected) return ConnectionOwner::NotConnected;
    DOT11_SSID mine;
    const DOT11_SSID& theirs = a.wlanAssociationAttributes.dot11Ssid;
    if (AttemptSsid(&mine) && mine.uSSIDLength == theirs.uSSIDLength && theirs.uSSIDLength <= 32 &&
        memcmp(mine.ucSSID, theirs.ucSSID, mine.uSSIDLength) == 0) {
        return ConnectionOwner::ThisAttempt;
    }
    const std::wstring profile(a.strProfileName, wcsnlen(a.strProfileName, WLAN_MAX_NAME_LENGTH));
    if (!profile.empty() && profile == ProfileNameToConnect()) return ConnectionOwner::ThisAttempt;
    if (profile != m_lastOther) {
        m_lastOther = profile;
        Log(ConsoleOnly(L"WaitForConnected 已连接的是其他网络:" + profile));
    }
    return ConnectionOwner::Other;
}

AttemptOutcome CConnectAttempt::FailForReason(DWORD reason, FailureKind failure, const AcmFacts& facts)
{
    EndWatch();
    std::wstring reasonText = ReasonCodeText(reason, 260);
    wchar_t code[16];
    swprintf(code, 16, L"0x%lX", static_cast<unsigned long>(reason));
    if (reasonText.empty()) reasonText = code;
    Log({L"连接失败,原因码:" + std::wstring(code) + L" " + reasonText + L"\n",
         L"WaitForConnected 连接失败:" + reasonText});
    Log(ConsoleOnly(L"WaitForConnected 连接失败原因码:" + std::to_wstring(reason)));
    if (failure == FailureKind::CredentialsNotUsedByWindows) {
        Log(SameOnBoth(L"Windows 未使用本工具设置的密码（如 Credential Guard），请在 Windows 的登录提示中输入帐号 " +
                       m_request.account + L" 和密码\n"));
        AttemptOutcome outcome = AttemptOutcome::Failed(failure);
        outcome.account = m_request.account;
        return outcome;
    }
    if (failure != FailureKind::Other) return AttemptOutcome::Failed(failure);
    // Windows' own words for the cause, in the user's language, when the
    // 802.1X layer gave them.
    const OnexResult& onex = facts.lastOnex;
    if (facts.hasOnex && onex.hasEapError && !onex.rootCauseText.empty()) {
        reasonText = onex.rootCauseText;
        if (!onex.repairText.empty()) reasonText += L" " + onex.repairText;
    }
    return AttemptOutcome::Failed(failure, reasonText);
}

void CConnectAttempt::LogWatchNews()
{
    if (!m_watch) return;
    for (const std::wstring& line : m_watch->TakeNewLogLines()) Log(SameOnBoth(line + L"\n"));
}

void CConnectAttempt::LogAddress()
{
    const std::wstring ip = AdapterIpv4Address(m_interfaceGuid);
    if (!ip.empty() && ip != L"0.0.0.0" && ip != L"255.255.255.255") {
        Log({ip, L"连接地址 ：" + ip});
    }
}

// Only the call's own last error counts, not one left over.
bool CConnectAttempt::NetworkReachable(DWORD& error)
{
    DWORD flags = 0;
    SetLastError(0);
    const BOOL alive = IsNetworkAlive(&flags);
    error = GetLastError();
    return alive && error == 0;
}

WatchLook CConnectAttempt::LookAtFacts()
{
    WatchLook look;
    look.watching = m_watch && m_watch->Active();
    if (look.watching) look.facts = m_watch->Facts();
    look.saidWaitingForUser = m_waitingForUser;
    LogWatchNews();
    return look;
}

void CConnectAttempt::ShowPhases(const std::vector<ConnectPhase>& phases)
{
    for (ConnectPhase phase : phases) {
        if (phase == ConnectPhase::WaitingForUser) {
            m_waitingForUser = true;
            Log(SameOnBoth(L"等待用户在 Windows 的网络提示中操作\n"));
        }
        ReportPhase(phase);
    }
}

// Gathers what the verdicts ask for until one lets the watch go on (none
// comes back) or ends it.
std::optional<CConnectAttempt::StepEnd> CConnectAttempt::FollowLook(WatchLook look)
{
    // How long a drop seen by polling waits for the notification that may
    // explain it: the service sends it on its own thread, a moment later.
    const DWORD kExplainDropMs = 500;
    DWORD aliveError = 0;
    for (;;) {
        const WatchVerdict verdict = DecideLook(look);
        ShowPhases(verdict.phases);
        look.saidWaitingForUser = m_waitingForUser;
        switch (verdict.next) {
        case WatchVerdict::Next::LookAtState:
            look.state = QueryInterfaceState(QueryOutput(), m_request.interfaceName);
            break;
        case WatchVerdict::Next::LookAtOwner: look.owner = CurrentConnectionOwner(); break;
        case WatchVerdict::Next::LookAtReachability: look.reachable = NetworkReachable(aliveError); break;
        case WatchVerdict::Next::PauseThenLookAgain:
            if (PauseForNews(kExplainDropMs) == PauseEnd::Stopped) return StepEnd::Stopped();
            look = LookAtFacts();
            look.afterDropPause = true;
            break;
        case WatchVerdict::Next::GoOn:
            if (look.reachable && !*look.reachable)
                Log(ConsoleOnly(L"网络未连通...失败:" + std::to_wstring(static_cast<long>(aliveError))));
            return std::nullopt;
        default: return Conclude(verdict, look.facts);
        }
        if (StopRequested()) return StepEnd::Stopped();
    }
}

CConnectAttempt::StepEnd CConnectAttempt::Conclude(const WatchVerdict& verdict, const AcmFacts& facts)
{
    switch (verdict.next) {
    case WatchVerdict::Next::Succeed:
        EndWatch();
        Log(SameOnBoth(L"wifi已经连接成功\n"));
        return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::Connected));
    case WatchVerdict::Next::Fail: return StepEnd::End(FailForReason(verdict.failReason, verdict.failure, facts));
    case WatchVerdict::Next::Drop:
        LogWatchNews();
        EndWatch();
        if (StopRequested()) return StepEnd::Stopped();
        Log(SameOnBoth(L"wifi连接断开...\n"));
        Log({L"connected time out\n", L"wifi连接超时..."});
        return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::Dropped));
    default:
        Log({L"connected time out\n", L"wifi连接超时..."});
        return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::TimedOut));
    }
}

CConnectAttempt::StepEnd CConnectAttempt::WaitForConnected()
{
    Log(ConsoleOnly(L"检查wifi连接状态..."));
    int elapsed = 0;
    while (elapsed < m_request.timing.polls) {
        if (StopRequested()) return StepEnd::Stopped();
        WatchLook look = LookAtFacts();
        m_seenSequence = look.facts.sequence;
        if (const std::optional<StepEnd> end = FollowLook(look)) return *end;
        const PauseEnd pause = PauseForNews(m_request.timing.pollIntervalMs);
        if (pause == PauseEnd::Stopped) return StepEnd::Stopped();
        // A notification ends the pause early; the poll it brings does not
        // count, so the watch still gives up no sooner.
        if (pause == PauseEnd::Elapsed) ++elapsed;
    }
    WatchLook last = LookAtFacts();
    last.timeUp = true;
    EndWatch();
    if (StopRequested()) return StepEnd::Stopped();
    return Conclude(DecideLook(last), last.facts);
}
