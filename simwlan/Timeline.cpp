#include "simwlan/Timeline.h"

#include "simwlan/ConnectionEvents.h"
#include "simwlan/OnexResult.h"
#include "simwlan/ProfileMatch.h"
#include "simwlan/ReasonCodes.h"
#include "simwlan/ScenarioParser.h"
#include "simwlan/ServerCheck.h"

#include <wlanapi.h>

namespace wlansim {

namespace {

DWORD CurrentState(const SimInterface& iface, DWORD now)
{
    const Connection& c = iface.connection;
    if (!c.active) return iface.state;
    DWORD elapsed = now - c.startTick;
    if (c.radioOffMs && elapsed >= c.radioOffMs) return wlan_interface_state_not_ready;
    DWORD at = 0;
    for (const TimelineStep& s : c.steps) {
        at += s.durationMs;
        if (elapsed < at) return s.state;
    }
    // Waiting for the user: authenticating until something else ends it.
    if (c.waitsForUser) return wlan_interface_state_authenticating;
    if (!c.succeeds) return wlan_interface_state_disconnected;
    if (c.dropAfterMs && elapsed >= at + c.dropAfterMs) return wlan_interface_state_disconnected;
    return wlan_interface_state_connected;
}

int NetworkInRange(const SimInterface& iface, const StoredProfile& p)
{
    for (size_t k = 0; k < iface.networks.size(); ++k) {
        const SimNetwork& n = iface.networks[k];
        bool bssFits =
            n.bssType == (p.connectionType == L"IBSS" ? dot11_BSS_type_independent : dot11_BSS_type_infrastructure);
        if (n.ssid == p.ssid && bssFits) return static_cast<int>(k);
    }
    return -1;
}

// What the network makes of the profile: the scenario's forced outcome first,
// then the security settings, then the 802.1X result the scenario names, then
// the credentials. An 802.1X profile that gets as far as authenticating has an
// ONEX result to announce.
void Decide(const SimNetwork& n, const StoredProfile& p, Connection& c)
{
    // Windows connecting by itself has no one to ask for credentials the
    // profile does not hold.
    const bool noCredentials =
        c.mode == wlan_connection_mode_auto && p.useOneX && !p.hasEapUserData && NeedsEapUserData(p);
    bool psk = p.authentication == L"WPAPSK" || p.authentication == L"WPA2PSK" || p.authentication == L"WPA3SAE";
    bool enterprise = p.useOneX;
    c.succeeds = true;
    if (!n.connectable) {
        c.succeeds = false;
        c.failReason = n.notConnectableReason ? n.notConnectableReason : kReasonNetworkNotCompatible;
    } else if (n.outcome == Outcome::Connected) {
        c.succeeds = true;
        if (enterprise) c.onex = Onex::Success;
    } else if (n.outcome == Outcome::Disconnected) {
        c.succeeds = false;
        c.failReason = kReasonAssociationFailure;
    } else if (!SecurityFits(n, p)) {
        c.succeeds = false;
        c.failReason = kReasonProfileNotCompatible;
    } else if (psk && !KeyFits(n, p)) {
        c.succeeds = false;
        c.failReason = kReasonPskMismatchSuspected;
    } else if (enterprise && noCredentials) {
        c.onex = Onex::NoCredentials;
        c.succeeds = false;
        c.failReason = OnexAcmReason(c.onex);
    } else if (enterprise) {
        // A server the profile's checks refuse ends the exchange before the
        // inner method: the credentials are never sent to it.
        c.serverVerdict = CheckServer(n, p);
        // Unless the profile says not to, Windows asks the user about a
        // server it cannot validate ("DisableUserPromptForServerValidation").
        const bool refused = c.serverVerdict == ServerVerdict::UntrustedRoot ||
                             c.serverVerdict == ServerVerdict::NameMismatch;
        if (refused && !p.disableServerPrompt)
            c.onex = Onex::WaitingForUserTrust;
        else if (c.serverVerdict == ServerVerdict::UntrustedRoot)
            c.onex = Onex::ServerCertUntrusted;
        else if (c.serverVerdict == ServerVerdict::NameMismatch)
            c.onex = Onex::ServerNameMismatch;
        else
            c.onex = n.onexResult != Onex::Auto ? n.onexResult
                     : EapFits(n, p)            ? Onex::Success
                                                : Onex::CredentialsRejected;
        c.waitsForUser = OnexWaits(c.onex);
        c.succeeds = c.onex == Onex::Success;
        c.failReason = OnexAcmReason(c.onex);
    }
    if (!c.succeeds && !c.waitsForUser && n.failReason) c.failReason = n.failReason;
}

// A connection that is up now is left first; that takes a while.
const DWORD kLeaveMs = 50;
// An access point that refuses the association does so after this long.
const DWORD kRefusedMs = 100;

// A connection still on its way when another starts ends without a link:
// its attempt fails and it completes as cancelled.
void CancelRunningAttempt(SimInterface& iface, Journal& journal)
{
    const Connection& old = iface.connection;
    if (!old.active || old.endAnnounced || iface.lastReportedState == wlan_interface_state_connected) return;
    journal.Write(L"cancelled " + GuidText(iface.guid) + L" profile=" + Quote(old.profileName) + L" reason=" +
                  Num(kReasonUserCancelled));
    Announce(iface, wlan_notification_acm_connection_attempt_fail, old.profileName, old.ssid, kReasonSuccess, old.mode);
    Announce(iface, wlan_notification_acm_connection_complete, old.profileName, old.ssid, kReasonUserCancelled,
             old.mode);
}

}  // namespace

namespace {

// How the attempt goes on the network in range it found: its steps, what
// the network makes of the profile; the journal's words for it.
std::wstring PlanOnNetwork(const SimNetwork& n, const StoredProfile& p, Connection& c)
{
    c.steps =
        c.mode == wlan_connection_mode_auto && !n.selfConnectTimeline.empty() ? n.selfConnectTimeline : n.timeline;
    if (c.steps.empty()) {
        c.steps.push_back({wlan_interface_state_associating, 100});
        if (n.securityEnabled) c.steps.push_back({wlan_interface_state_authenticating, 100});
    }
    // Access points that refuse the association come first, each with
    // its own try; the network's timeline then runs on the one that takes it.
    std::vector<TimelineStep> refused;
    for (DWORD k = 0; k < n.refusingAps; ++k) refused.push_back({wlan_interface_state_associating, kRefusedMs, true});
    c.steps.insert(c.steps.begin(), refused.begin(), refused.end());
    c.dropAfterMs = n.dropAfterMs;
    c.alive = n.alive;
    c.securityEnabled = n.securityEnabled;
    c.radioOffMs = n.radioOffAfterMs;
    c.onexRestarts = n.onexRestarts;
    c.onexEapErrorSize = n.onexEapErrorSize;
    Decide(n, p, c);
    return L"network=" + Quote(Utf8ToWide(n.ssid)) +
           (n.refusingAps ? L" refusing_aps=" + Num(n.refusingAps) : std::wstring());
}

void JournalPlan(const SimInterface& iface, const StoredProfile& p, const std::wstring& what, Journal& journal)
{
    const Connection& c = iface.connection;
    if (c.serverVerdict != ServerVerdict::NotChecked) {
        const SimNetwork& n = iface.networks[static_cast<size_t>(c.network)];
        const bool refused = c.serverVerdict != ServerVerdict::Trusted;
        journal.Write(L"server " + GuidText(iface.guid) + L" profile=" + Quote(p.name) + L" root=" + n.serverRoot +
                      L" name=" + Quote(n.serverName) + L" -> " + ServerVerdictName(c.serverVerdict) +
                      (refused ? L" credentials=not_sent" : L" credentials=sent"));
    }
    if (c.mode == wlan_connection_mode_auto)
        journal.Write(L"self_connect " + GuidText(iface.guid) + L" profile=" + Quote(p.name));
    journal.Write(L"timeline " + GuidText(iface.guid) + L" profile=" + Quote(p.name) + L" " + what +
                  (c.onex != Onex::None ? L" onex=" + std::wstring(OnexName(c.onex)) : std::wstring()) +
                  (c.succeeds       ? std::wstring(L" outcome=connected")
                   : c.waitsForUser ? std::wstring(L" outcome=waits_for_user")
                                    : L" outcome=disconnected reason=" + Num(c.failReason)) +
                  (c.dropAfterMs ? L" drop_after=" + Num(c.dropAfterMs) : std::wstring()));
}

}  // namespace

void StartConnection(SimInterface& iface, const StoredProfile& p, DWORD mode, Journal& journal)
{
    Connection c;
    c.active = true;
    c.started = true;
    c.mode = mode;
    c.startTick = GetTickCount();
    const bool leaving = iface.lastReportedState == wlan_interface_state_connected;
    if (leaving) {
        CurrentConnection(iface, c.startTick, c.oldProfile, c.oldSsid);
        c.oldMode = CurrentConnectionMode(iface, c.startTick);
    } else {
        CancelRunningAttempt(iface, journal);
    }
    c.profileName = p.name;
    c.ssid = p.ssid;
    c.oneX = p.useOneX;
    for (SimNetwork& n : iface.networks) n.connected = false;
    c.network = NetworkInRange(iface, p);
    std::wstring what;
    if (c.network < 0) {
        c.steps = {{wlan_interface_state_discovering, 200}};
        c.succeeds = false;
        c.failReason = kReasonNetworkNotAvailable;
        what = L"network not in range";
    } else {
        what = PlanOnNetwork(iface.networks[static_cast<size_t>(c.network)], p, c);
    }
    if (leaving) {
        std::vector<TimelineStep> steps = {{wlan_interface_state_connected, iface.disconnectDelayMs},
                                           {wlan_interface_state_disconnecting, kLeaveMs}};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        c.steps = steps;
        c.leadSteps = 2;
    }
    c.eventSteps = 1;
    iface.connection = c;
    if (!leaving) Announce(iface, wlan_notification_acm_connection_start, c.profileName, c.ssid, 0, c.mode);
    JournalPlan(iface, p, what, journal);
    RefreshInterface(iface, c.startTick, journal);
}

bool StartSelfConnection(SimInterface& iface, const StoredProfile& p, Journal& journal)
{
    RefreshInterface(iface, GetTickCount(), journal);
    if (!p.connectionModeAuto || iface.connection.active) return false;
    if (iface.lastReportedState != wlan_interface_state_disconnected) return false;
    const int network = NetworkInRange(iface, p);
    if (network < 0 || p.connectionType != L"ESS" || iface.networks[static_cast<size_t>(network)].ssid.empty())
        return false;
    StartConnection(iface, p, wlan_connection_mode_auto, journal);
    return true;
}

void RefreshInterface(SimInterface& iface, DWORD now, Journal& journal)
{
    AnnounceEvents(iface, now);
    DWORD state = CurrentState(iface, now);
    if (state == iface.lastReportedState) return;
    Connection& c = iface.connection;
    std::wstring line =
        L"state " + GuidText(iface.guid) + L" " + StateName(iface.lastReportedState) + L" -> " + StateName(state);
    bool fallback = false;
    if (c.active && state == wlan_interface_state_not_ready) {
        line += L" (radio off)";
        c.active = false;
        iface.state = state;
        for (SimNetwork& n : iface.networks) n.connected = false;
    } else if (c.active && state == wlan_interface_state_disconnected) {
        line += c.succeeds ? L" (dropped)" : L" reason=" + Num(c.failReason);
        fallback = !c.succeeds;
        c.active = false;
        iface.state = state;
        for (SimNetwork& n : iface.networks) n.connected = false;
    } else if (c.active && state == wlan_interface_state_connected && c.network >= 0 && !InLeadSteps(c, now)) {
        iface.networks[static_cast<size_t>(c.network)].connected = true;
        if (!c.dropAfterMs) {
            c.active = false;
            iface.state = state;
        }
    }
    iface.lastReportedState = state;
    journal.Write(line);
    if (fallback) {
        StartFallback(iface, c.startTick + TotalMs(c), journal);
        if (iface.connection.active) RefreshInterface(iface, now, journal);
    }
}

void ForceState(SimInterface& iface, DWORD state, DWORD now, Journal& journal)
{
    iface.connection = Connection();
    iface.state = state;
    if (state != wlan_interface_state_connected) {
        for (SimNetwork& n : iface.networks) n.connected = false;
    }
    RefreshInterface(iface, now, journal);
}

bool TimelineEndTick(const SimInterface& iface, DWORD& tick)
{
    if (!iface.connection.started || iface.connection.waitsForUser) return false;
    tick = iface.connection.startTick + TotalMs(iface.connection);
    return true;
}

bool ConnectedTick(const SimInterface& iface, DWORD& tick)
{
    const Connection& c = iface.connection;
    if (!c.started || !c.succeeds) return false;
    DWORD at = c.startTick;
    for (const TimelineStep& s : c.steps) at += s.durationMs;
    tick = at;
    return true;
}

}  // namespace wlansim
