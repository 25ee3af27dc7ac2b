#include "simwlan/Timeline.h"

#include "simwlan/ProfileMatch.h"
#include "simwlan/ReasonCodes.h"
#include "simwlan/ScenarioParser.h"

#include <wlanapi.h>

namespace wlansim {

namespace {

DWORD CurrentState(const SimInterface& iface, DWORD now)
{
    const Connection& c = iface.connection;
    if (!c.active) return iface.state;
    DWORD elapsed = now - c.startTick;
    DWORD at = 0;
    for (const TimelineStep& s : c.steps) {
        at += s.durationMs;
        if (elapsed < at) return s.state;
    }
    if (!c.succeeds) return wlan_interface_state_disconnected;
    if (c.dropAfterMs && elapsed >= at + c.dropAfterMs) return wlan_interface_state_disconnected;
    return wlan_interface_state_connected;
}

int NetworkInRange(const SimInterface& iface, const StoredProfile& p)
{
    for (size_t k = 0; k < iface.networks.size(); ++k) {
        const SimNetwork& n = iface.networks[k];
        bool bssFits = n.bssType == (p.connectionType == L"IBSS" ? dot11_BSS_type_independent
                                                                 : dot11_BSS_type_infrastructure);
        if (n.ssid == p.ssid && bssFits) return static_cast<int>(k);
    }
    return -1;
}

// What the network makes of the profile: the scenario's forced outcome first,
// then the security settings, then the credentials.
void Decide(const SimNetwork& n, const StoredProfile& p, Connection& c)
{
    bool psk = p.authentication == L"WPAPSK" || p.authentication == L"WPA2PSK";
    bool enterprise = p.authentication == L"WPA" || p.authentication == L"WPA2";
    c.succeeds = true;
    if (!n.connectable) {
        c.succeeds = false;
        c.failReason = n.notConnectableReason ? n.notConnectableReason : kReasonNetworkNotCompatible;
    } else if (n.outcome == Outcome::Connected) {
        c.succeeds = true;
    } else if (n.outcome == Outcome::Disconnected) {
        c.succeeds = false;
        c.failReason = kReasonAssociationFailure;
    } else if (!SecurityFits(n, p)) {
        c.succeeds = false;
        c.failReason = kReasonProfileNotCompatible;
    } else if (psk && !KeyFits(n, p)) {
        c.succeeds = false;
        c.failReason = kReasonPskMismatchSuspected;
    } else if (enterprise && !EapFits(n, p)) {
        c.succeeds = false;
        c.failReason = kReasonOneXAuthFailed;
    }
}

}  // namespace

void StartConnection(SimInterface& iface, const StoredProfile& p, Journal& journal)
{
    Connection c;
    c.active = true;
    c.started = true;
    c.startTick = GetTickCount();
    for (SimNetwork& n : iface.networks) n.connected = false;
    c.network = NetworkInRange(iface, p);
    std::wstring what;
    if (c.network < 0) {
        c.steps = {{wlan_interface_state_discovering, 200}};
        c.succeeds = false;
        c.failReason = kReasonNetworkNotAvailable;
        what = L"network not in range";
    } else {
        const SimNetwork& n = iface.networks[static_cast<size_t>(c.network)];
        c.steps = n.timeline;
        if (c.steps.empty()) {
            c.steps.push_back({wlan_interface_state_associating, 100});
            if (n.securityEnabled) c.steps.push_back({wlan_interface_state_authenticating, 100});
        }
        c.dropAfterMs = n.dropAfterMs;
        c.alive = n.alive;
        Decide(n, p, c);
        what = L"network=" + Quote(Utf8ToWide(n.ssid));
    }
    iface.connection = c;
    journal.Write(L"timeline " + GuidText(iface.guid) + L" profile=" + Quote(p.name) + L" " + what +
                  (c.succeeds ? std::wstring(L" outcome=connected")
                              : L" outcome=disconnected reason=" + Num(c.failReason)) +
                  (c.dropAfterMs ? L" drop_after=" + Num(c.dropAfterMs) : std::wstring()));
    RefreshInterface(iface, c.startTick, journal);
}

void RefreshInterface(SimInterface& iface, DWORD now, Journal& journal)
{
    DWORD state = CurrentState(iface, now);
    if (state == iface.lastReportedState) return;
    Connection& c = iface.connection;
    std::wstring line = L"state " + GuidText(iface.guid) + L" " + StateName(iface.lastReportedState) + L" -> " +
                        StateName(state);
    if (c.active && state == wlan_interface_state_disconnected) {
        line += c.succeeds ? L" (dropped)" : L" reason=" + Num(c.failReason);
        c.active = false;
        iface.state = state;
        for (SimNetwork& n : iface.networks) n.connected = false;
    } else if (c.active && state == wlan_interface_state_connected && c.network >= 0) {
        iface.networks[static_cast<size_t>(c.network)].connected = true;
        if (!c.dropAfterMs) {
            c.active = false;
            iface.state = state;
        }
    }
    iface.lastReportedState = state;
    journal.Write(line);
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
