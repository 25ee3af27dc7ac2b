#include "simwlan/Timeline.h"

#include "simwlan/ConnectionEvents.h"
#include "simwlan/OnexResult.h"
#include "simwlan/ProfileMatch.h"
#include "simwlan/ReasonCodes.h"
#include "simwlan/ScenarioParser.h"
#include "simwlan/ServerCheck.h"
#include "simwlan/StoredProfileXml.h"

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

// Credential Guard keeps Windows from using saved credentials for MS-CHAP v2
// ("Considerations and known issues when using Credential Guard": "You'll be
// forced to enter your credentials to use these protocols and can't save the
// credentials for future use"; PEAP-MSCHAPv2 and EAP-MSCHAPv2 named).
bool SavedCredentialsUnused(const StoredProfile& p, const WindowsSetting& windows)
{
    const DWORD kEapPeap = 25;
    const DWORD kEapMsChapV2 = 26;
    const bool msChapV2 = p.eapType == kEapMsChapV2 || (p.eapType == kEapPeap && p.innerEapType == kEapMsChapV2);
    return windows.credentialGuard && msChapV2;
}

// Windows asks the user for credentials before the exchange goes anywhere
// ("unable to identify a set of credentials to be used"): left open it
// waits; cancelled it ends there; answered, the user typed the credentials
// the network accepts, and the server checks and the result follow as usual.
bool DecideCredentialPrompt(const SimNetwork& n, Connection& c)
{
    if (n.credentialAnswer == CredentialAnswer::Enter) {
        c.credentialPrompt = true;
        return false;
    }
    c.credentialPrompt = n.credentialAnswer == CredentialAnswer::Cancel;
    c.onex = c.credentialPrompt ? Onex::UiCancelled : Onex::WaitingForUserCredentials;
    return true;
}

// The profile with the credentials the user typed: the ones the network accepts.
StoredProfile Typed(const SimNetwork& n, const StoredProfile& p)
{
    StoredProfile typed = p;
    typed.hasEapUserData = true;
    typed.eapUsername = n.acceptUser;
    typed.eapPassword = n.acceptPassword;
    return typed;
}

// What the user's answer makes of Windows' question about the server.
ServerVerdict Answered(TrustAnswer answer)
{
    if (answer == TrustAnswer::Accept) return ServerVerdict::Accepted;
    if (answer == TrustAnswer::Decline) return ServerVerdict::Declined;
    return ServerVerdict::Prompt;
}

// How the 802.1X exchange of an enterprise profile ends. A server Windows
// does not trust ends it before the inner method: the credentials are never
// sent to it. Past the server, the scenario's forced result, then the
// credentials decide.
Onex DecideOnex(const SimNetwork& n, const StoredProfile& p, const WindowsSetting& windows, Connection& c)
{
    const ServerDecision d = CheckServer(n, p, windows);
    c.serverVerdict = d.verdict == ServerVerdict::Prompt ? Answered(n.trustAnswer) : d.verdict;
    c.serverWhy = d.why;
    c.serverNoPrompt = d.noPrompt;
    switch (c.serverVerdict) {
    case ServerVerdict::UntrustedRoot: return Onex::ServerCertUntrusted;
    case ServerVerdict::NameMismatch: return Onex::ServerNameMismatch;
    case ServerVerdict::Prompt: return Onex::WaitingForUserTrust;
    case ServerVerdict::Declined: return Onex::ServerTrustDeclined;
    default: break;
    }
    // A forced wait for credentials got here only because the user typed
    // them into Windows' prompt: they decide like saved ones.
    if (n.onexResult != Onex::Auto && n.onexResult != Onex::WaitingForUserCredentials) return n.onexResult;
    return EapFits(n, p) ? Onex::Success : Onex::CredentialsRejected;
}

// Windows connecting by itself has no one to ask for credentials the profile
// does not hold, except where Credential Guard has it ask at every
// connection: there the prompt follows as for the tool's own.
bool NoCredentials(const StoredProfile& p, const WindowsSetting& windows, const Connection& c)
{
    return c.mode == wlan_connection_mode_auto && !p.hasEapUserData && NeedsEapUserData(p) &&
           !SavedCredentialsUnused(p, windows);
}

// Windows' own prompt for credentials comes first; past it (or without it)
// the server and then the credentials decide.
void DecideEnterprise(const SimNetwork& n, const StoredProfile& p, const WindowsSetting& windows, Connection& c)
{
    const bool prompt = SavedCredentialsUnused(p, windows) || n.onexResult == Onex::WaitingForUserCredentials;
    if (NoCredentials(p, windows, c))
        c.onex = Onex::NoCredentials;
    else if (!prompt || !DecideCredentialPrompt(n, c))
        c.onex = DecideOnex(n, c.credentialPrompt ? Typed(n, p) : p, windows, c);
    c.waitsForUser = OnexWaits(c.onex);
    c.succeeds = c.onex == Onex::Success;
    c.failReason = OnexAcmReason(c.onex);
}

// What the network makes of the profile: the scenario's forced outcome first,
// then the security settings, then the 802.1X exchange. An 802.1X profile
// that gets as far as authenticating has an ONEX result to announce.
void Decide(const SimNetwork& n, const StoredProfile& p, const WindowsSetting& windows, Connection& c)
{
    bool psk = p.authentication == L"WPAPSK" || p.authentication == L"WPA2PSK" || p.authentication == L"WPA3SAE";
    c.succeeds = true;
    if (!n.connectable) {
        c.succeeds = false;
        c.failReason = n.notConnectableReason ? n.notConnectableReason : kReasonNetworkNotCompatible;
    } else if (n.outcome == Outcome::Connected) {
        c.succeeds = true;
        if (p.useOneX) c.onex = Onex::Success;
    } else if (n.outcome == Outcome::Disconnected) {
        c.succeeds = false;
        c.failReason = kReasonAssociationFailure;
    } else if (!SecurityFits(n, p)) {
        c.succeeds = false;
        c.failReason = kReasonProfileNotCompatible;
    } else if (psk && !KeyFits(n, p)) {
        c.succeeds = false;
        c.failReason = kReasonPskMismatchSuspected;
    } else if (p.useOneX) {
        DecideEnterprise(n, p, windows, c);
    }
    if (!c.succeeds && !c.waitsForUser && n.failReason) c.failReason = n.failReason;
}

// The server's line of the journal: what Windows saw and decided, and
// whether the credentials went out.
std::wstring ServerLine(const SimInterface& iface, const SimNetwork& n, const Connection& c, int version)
{
    const bool sent = c.serverVerdict == ServerVerdict::Trusted || c.serverVerdict == ServerVerdict::TrustedLearned ||
                      c.serverVerdict == ServerVerdict::Accepted;
    return L"server " + GuidText(iface.guid) + L" profile=" + Quote(c.profileName) + L" version=" +
           Num(static_cast<DWORD>(version)) + L" root=" + n.serverRoot + L" name=" + Quote(n.serverName) +
           (n.serverCert.empty() ? std::wstring() : L" cert=" + n.serverCert) + L" why=" + c.serverWhy +
           (c.serverNoPrompt ? L" no_prompt=" + std::wstring(c.serverNoPrompt) : std::wstring()) + L" -> " +
           ServerVerdictName(c.serverVerdict) + (sent ? L" credentials=sent" : L" credentials=not_sent");
}

// Windows asked about the server: the stored profile remembers that it did
// (TOFU), and Windows 11 keeps a server the user accepted, its certificate's
// thumbprint added to the profile ("EAP - What's changed in Windows 11").
void AfterQuestion(SimInterface& iface, const SimNetwork& n, const Connection& c, int version, Journal& journal)
{
    for (StoredProfile& stored : iface.profiles) {
        if (stored.name != c.profileName) continue;
        stored.serverAsked = true;
        if (c.serverVerdict != ServerVerdict::Accepted || version != 11) return;
        const bool learned = AddLearnedServerCert(stored, n.serverCert);
        journal.Write(L"learned " + GuidText(iface.guid) + L" profile=" + Quote(c.profileName) + L" server_cert=" +
                      (learned ? stored.learnedServerCerts.back() : std::wstring(L"none")));
        return;
    }
}

// A connection that is up now is left first; that takes a while.
const DWORD kLeaveMs = 50;
// An access point that refuses the association does so after this long.
const DWORD kRefusedMs = 100;
// How long the user takes to answer Windows' credential prompt.
const DWORD kAnswerMs = 300;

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
std::wstring PlanOnNetwork(const SimNetwork& n, const StoredProfile& p, const WindowsSetting& windows, Connection& c)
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
    Decide(n, p, windows, c);
    // The user takes a while over Windows' prompt.
    if (c.credentialPrompt) c.steps.push_back({wlan_interface_state_authenticating, kAnswerMs});
    return L"network=" + Quote(Utf8ToWide(n.ssid)) +
           (n.refusingAps ? L" refusing_aps=" + Num(n.refusingAps) : std::wstring());
}

// Journals what Windows saw of the server and learns what the user accepted.
void ServerSeen(SimInterface& iface, const WindowsSetting& windows, Journal& journal)
{
    const Connection& c = iface.connection;
    if (c.serverVerdict == ServerVerdict::NotChecked) return;
    const SimNetwork& n = iface.networks[static_cast<size_t>(c.network)];
    journal.Write(ServerLine(iface, n, c, windows.version));
    if (c.serverVerdict == ServerVerdict::Prompt || c.serverVerdict == ServerVerdict::Accepted ||
        c.serverVerdict == ServerVerdict::Declined) {
        AfterQuestion(iface, n, c, windows.version, journal);
    }
}

void JournalPlan(const SimInterface& iface, const StoredProfile& p, const WindowsSetting& windows,
                 const std::wstring& what, Journal& journal)
{
    const Connection& c = iface.connection;
    if (c.network >= 0 && p.useOneX && SavedCredentialsUnused(p, windows))
        journal.Write(L"credential_guard " + GuidText(iface.guid) + L" profile=" + Quote(p.name) +
                      L" -> saved_credentials=not_used");
    if (c.mode == wlan_connection_mode_auto)
        journal.Write(L"self_connect " + GuidText(iface.guid) + L" profile=" + Quote(p.name));
    journal.Write(L"timeline " + GuidText(iface.guid) + L" profile=" + Quote(p.name) + L" " + what +
                  (c.onex != Onex::None ? L" onex=" + std::wstring(OnexName(c.onex)) : std::wstring()) +
                  (c.succeeds       ? std::wstring(L" outcome=connected")
                   : c.waitsForUser ? std::wstring(L" outcome=waits_for_user")
                                    : L" outcome=disconnected reason=" + Num(c.failReason)) +
                  (c.dropAfterMs ? L" drop_after=" + Num(c.dropAfterMs) : std::wstring()) +
                  (c.credentialPrompt ? L" prompt=answered" : std::wstring()));
}

}  // namespace

void StartConnection(SimInterface& iface, const StoredProfile& p, DWORD mode, const WindowsSetting& windows,
                     Journal& journal)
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
        what = PlanOnNetwork(iface.networks[static_cast<size_t>(c.network)], p, windows, c);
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
    ServerSeen(iface, windows, journal);
    JournalPlan(iface, p, windows, what, journal);
    RefreshInterface(iface, c.startTick, journal);
}

bool StartSelfConnection(SimInterface& iface, const StoredProfile& p, const WindowsSetting& windows, Journal& journal)
{
    RefreshInterface(iface, GetTickCount(), journal);
    if (!p.connectionModeAuto || iface.connection.active) return false;
    if (iface.lastReportedState != wlan_interface_state_disconnected) return false;
    const int network = NetworkInRange(iface, p);
    if (network < 0 || p.connectionType != L"ESS" || iface.networks[static_cast<size_t>(network)].ssid.empty())
        return false;
    StartConnection(iface, p, wlan_connection_mode_auto, windows, journal);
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
