// What the simulated service tells its clients about a connection: the ACM
// notifications of a connect timeline, WlanRegisterNotification and
// WlanQueryInterface.
//
// The order of the notifications follows Microsoft's page "WLAN_NOTIFICATION_ACM
// enumeration": leaving an earlier connection gives disconnecting and then
// disconnected; an attempt starts with connection_start and ends with
// connection_complete, preceded by connection_attempt_fail when it failed; all
// carry a WLAN_CONNECTION_NOTIFICATION_DATA with the profile name, the SSID and
// the reason code, which is WLAN_REASON_CODE_SUCCESS in all but
// connection_complete ("WLAN_CONNECTION_NOTIFICATION_DATA structure"): that
// one carries the outcome. Between connection_start and connection_complete
// there may be zero or more connection_attempt_fail, one per access point that
// refuses the attempt and one for the attempt that fails. An 802.1X attempt
// also gives its ONEX result (OnexResult.cpp) as the authentication ends,
// ahead of the ACM outcome. WlanQueryInterface
// with wlan_intf_opcode_current_connection gives a WLAN_CONNECTION_ATTRIBUTES the caller frees with WlanFreeMemory and
// ERROR_INVALID_STATE when the interface is not connected ("WlanQueryInterface
// function").
#include "simwlan/ConnectionEvents.h"

#include "simwlan/Notifications.h"
#include "simwlan/OnexResult.h"
#include "simwlan/SimService.h"
#include "simwlan/Timeline.h"
#include "simwlan/ReasonCodes.h"
#include "simwlan/ScenarioParser.h"

#include "win/Dot1xNames.h"

#include <cstring>
#include <cwchar>

namespace wlansim {

namespace {

// Every flag WlanRegisterNotification knows (L2_NOTIFICATION_SOURCE_ALL).
const DWORD kSourcesValid = 0xFFFF;
// How long the service scans before it turns to a fallback profile, and how
// long that connection takes to come up.
const DWORD kFallbackScanMs = 300;
const DWORD kFallbackAssociateMs = 200;

DWORD LeadMs(const Connection& c)
{
    DWORD ms = 0;
    for (size_t k = 0; k < c.leadSteps && k < c.steps.size(); ++k) ms += c.steps[k].durationMs;
    return ms;
}

// When the attempt's first authenticating step begins; the end of its steps
// when it has none.
DWORD AuthenticationStartMs(const Connection& c)
{
    DWORD ms = 0;
    for (size_t k = 0; k < c.steps.size(); ++k) {
        if (k >= c.leadSteps && c.steps[k].state == wlan_interface_state_authenticating) return ms;
        ms += c.steps[k].durationMs;
    }
    return ms;
}

// The 802.1X exchange reports itself in progress as it begins, then each
// restart (OneXNotificationTypeAuthRestarted, in progress again), then its
// result as it ends, ahead of the ACM outcome; a wait for the user reports
// itself in progress and ends there.
void AnnounceOnexProgress(SimInterface& iface)
{
    Connection& c = iface.connection;
    if (c.onex == Onex::None || c.onexProgressAnnounced) return;
    c.onexProgressAnnounced = true;
    NotificationHub::Instance().PostOnex(OneXNotificationTypeResultUpdate, iface.guid, OnexProgressData());
}

void AnnounceOnex(SimInterface& iface, bool begun, bool ended)
{
    Connection& c = iface.connection;
    if (c.onex == Onex::None) return;
    NotificationHub& hub = NotificationHub::Instance();
    if (begun || ended) AnnounceOnexProgress(iface);
    if (c.onexAnnounced || !ended) return;
    c.onexAnnounced = true;
    for (DWORD k = 0; k < c.onexRestarts; ++k) {
        hub.PostOnex(OneXNotificationTypeAuthRestarted, iface.guid, OnexRestartData());
        hub.PostOnex(OneXNotificationTypeResultUpdate, iface.guid, OnexProgressData());
    }
    hub.PostOnex(OneXNotificationTypeResultUpdate, iface.guid, OnexResultData(c.onex, c.onexEapErrorSize));
}

}  // namespace

DWORD TotalMs(const Connection& c)
{
    DWORD ms = 0;
    for (const TimelineStep& s : c.steps) ms += s.durationMs;
    return ms;
}

bool InLeadSteps(const Connection& c, DWORD now)
{
    return c.active && c.leadSteps > 0 && now - c.startTick < LeadMs(c);
}

void Announce(const SimInterface& iface, DWORD code, const std::wstring& profile, const std::string& ssid, DWORD reason,
              DWORD mode)
{
    WLAN_CONNECTION_NOTIFICATION_DATA data = {};
    data.wlanConnectionMode = static_cast<WLAN_CONNECTION_MODE>(mode);
    wcsncpy(data.strProfileName, profile.c_str(), WLAN_MAX_NAME_LENGTH - 1);
    data.dot11Ssid.uSSIDLength = static_cast<ULONG>(ssid.size() > 32 ? 32 : ssid.size());
    memcpy(data.dot11Ssid.ucSSID, ssid.data(), data.dot11Ssid.uSSIDLength);
    data.dot11BssType = dot11_BSS_type_infrastructure;
    data.bSecurityEnabled = iface.connection.securityEnabled;
    data.wlanReasonCode = reason;
    NotificationHub::Instance().PostAcm(code, iface.guid, data);
}

// Called on every look at an interface, before its state is taken: announces
// each step of the running timeline that has begun since the last look, even
// when several went by in between, so no notification is skipped.
void AnnounceEvents(SimInterface& iface, DWORD now)
{
    Connection& c = iface.connection;
    if (!c.active) return;
    const DWORD elapsed = now - c.startTick;
    const bool radioOff = c.radioOffMs != 0 && elapsed >= c.radioOffMs;
    const DWORD horizon = radioOff ? c.radioOffMs : elapsed;

    DWORD at = 0;
    for (size_t k = 0; k < c.steps.size() && at <= horizon; ++k) {
        if (k >= c.eventSteps) {
            c.eventSteps = k + 1;
            if (k > 0 && c.steps[k - 1].refused)
                Announce(iface, wlan_notification_acm_connection_attempt_fail, c.profileName, c.ssid, kReasonSuccess,
                         c.mode);
            if (k < c.leadSteps) {
                if (c.steps[k].state == wlan_interface_state_disconnecting)
                    Announce(iface, wlan_notification_acm_disconnecting, c.oldProfile, c.oldSsid, 0, c.oldMode);
            } else if (k == c.leadSteps && c.leadSteps > 0) {
                Announce(iface, wlan_notification_acm_disconnected, c.oldProfile, c.oldSsid, 0, c.oldMode);
                Announce(iface, wlan_notification_acm_connection_start, c.profileName, c.ssid, 0, c.mode);
            }
            // The user's answer to Windows' credential prompt is the last step.
            if (c.credentialPrompt && k + 1 == c.steps.size() && !c.promptAnnounced) {
                c.promptAnnounced = true;
                AnnounceOnexProgress(iface);
                NotificationHub::Instance().PostOnex(OneXNotificationTypeResultUpdate, iface.guid,
                                                     OnexResultData(Onex::WaitingForUserCredentials, 0));
            }
        }
        at += c.steps[k].durationMs;
    }
    const DWORD total = TotalMs(c);
    const bool stepsDone = horizon >= total && !(radioOff && c.radioOffMs < total);
    AnnounceOnex(iface, horizon >= AuthenticationStartMs(c) && !(radioOff && c.radioOffMs < AuthenticationStartMs(c)),
                 stepsDone);
    if (!c.endAnnounced && stepsDone && !c.waitsForUser) {
        c.endAnnounced = true;
        if (c.succeeds) {
            Announce(iface, wlan_notification_acm_connection_complete, c.profileName, c.ssid, kReasonSuccess, c.mode);
        } else {
            Announce(iface, wlan_notification_acm_connection_attempt_fail, c.profileName, c.ssid, kReasonSuccess,
                     c.mode);
            Announce(iface, wlan_notification_acm_connection_complete, c.profileName, c.ssid, c.failReason, c.mode);
        }
    }
    if (c.succeeds && c.endAnnounced && !c.dropAnnounced && c.dropAfterMs && horizon >= total + c.dropAfterMs) {
        c.dropAnnounced = true;
        Announce(iface, wlan_notification_acm_disconnecting, c.profileName, c.ssid, 0, c.mode);
        Announce(iface, wlan_notification_acm_disconnected, c.profileName, c.ssid, 0, c.mode);
    }
    if (radioOff && !c.radioAnnounced) {
        c.radioAnnounced = true;
        if (!c.endAnnounced) {
            if (c.eventSteps <= c.leadSteps)
                Announce(iface, wlan_notification_acm_disconnected, c.oldProfile, c.oldSsid, kReasonSuccess, c.oldMode);
            c.endAnnounced = true;
            Announce(iface, wlan_notification_acm_connection_attempt_fail, c.profileName, c.ssid, kReasonSuccess,
                     c.mode);
            Announce(iface, wlan_notification_acm_connection_complete, c.profileName, c.ssid, kReasonDriverDisconnected,
                     c.mode);
        } else if (c.succeeds && !c.dropAnnounced) {
            c.dropAnnounced = true;
            Announce(iface, wlan_notification_acm_disconnected, c.profileName, c.ssid, kReasonSuccess, c.mode);
        }
    }
}


// After a failed attempt Windows tries the next stored profile that connects
// automatically to a network in range: the user ends up on another network.
void StartFallback(SimInterface& iface, DWORD atTick, Journal& journal)
{
    const std::wstring failed = iface.connection.profileName;
    for (const StoredProfile& p : iface.profiles) {
        if (!p.autoConnect || p.name == failed) continue;
        for (size_t k = 0; k < iface.networks.size(); ++k) {
            const SimNetwork& n = iface.networks[k];
            if (n.ssid != p.ssid || !n.connectable || n.ssid.empty()) continue;
            Connection c;
            c.active = true;
            c.startTick = atTick;
            c.steps = {{wlan_interface_state_discovering, kFallbackScanMs},
                       {wlan_interface_state_associating, kFallbackAssociateMs}};
            c.succeeds = true;
            c.network = static_cast<int>(k);
            c.alive = n.alive;
            c.profileName = p.name;
            c.ssid = p.ssid;
            c.securityEnabled = n.securityEnabled;
            c.oneX = p.useOneX;
            c.mode = wlan_connection_mode_auto;
            c.eventSteps = 1;
            iface.connection = c;
            journal.Write(L"fallback " + GuidText(iface.guid) + L" profile=\"" + p.name + L"\"");
            Announce(iface, wlan_notification_acm_connection_start, c.profileName, c.ssid, 0, c.mode);
            return;
        }
    }
}

DWORD CurrentConnectionMode(const SimInterface& iface, DWORD now)
{
    const Connection& c = iface.connection;
    if (c.network < 0) return wlan_connection_mode_profile;
    return InLeadSteps(c, now) ? c.oldMode : c.mode;
}

void CurrentConnection(const SimInterface& iface, DWORD now, std::wstring& profile, std::string& ssid)
{
    const Connection& c = iface.connection;
    if (c.network >= 0) {
        if (InLeadSteps(c, now)) {
            profile = c.oldProfile;
            ssid = c.oldSsid;
        } else {
            profile = c.profileName;
            ssid = c.ssid;
        }
        return;
    }
    // Connected as the scenario (or the control API) left it.
    profile.clear();
    ssid.clear();
    for (const SimNetwork& n : iface.networks) {
        if (!n.connected) continue;
        ssid = n.ssid;
        profile = n.profileName;
        for (const StoredProfile& p : iface.profiles) {
            if (profile.empty() && p.ssid == n.ssid) profile = p.name;
        }
        return;
    }
}

bool SimService::TimelineEndTick(const GUID* guid, DWORD& tick)
{
    auto lock = Enter();
    SimInterface* iface = guid ? FindInterface(guid) : nullptr;
    return iface && wlansim::TimelineEndTick(*iface, tick);
}

void SimService::Pump()
{
    auto lock = Enter();
    Refresh(GetTickCount());
}

void SimService::JournalLine(const std::wstring& line)
{
    auto lock = Enter();
    Log(line);
}

DWORD SimService::RegisterNotification(HANDLE handle, DWORD source, BOOL ignoreDuplicate,
                                       WLAN_NOTIFICATION_CALLBACK callback, PVOID context, PVOID reserved,
                                       PDWORD previous)
{
    auto lock = Enter();
    std::wstring head = L"WlanRegisterNotification handle=" + HandleText(handle) + L" source=" + Num(source) +
                        L" ignore_duplicate=" + (ignoreDuplicate ? L"1" : L"0");
    auto result = [&](DWORD r) {
        Log(head + L" -> " + Num(r));
        return r;
    };
    if (!handle || reserved || (source & ~kSourcesValid)) return result(ERROR_INVALID_PARAMETER);
    // "The API returns an error if dwNotifSource is a value other than
    // WLAN_NOTIFICATION_SOURCE_NONE and the client does not provide a callback."
    if (source != WLAN_NOTIFICATION_SOURCE_NONE && !callback) return result(ERROR_INVALID_PARAMETER);
    if (!m_ledger.IsOpen(handle)) return result(ERROR_INVALID_HANDLE);
    // The MSM source needs the wiFiControl capability, which needs location
    // consent: without it ERROR_ACCESS_DENIED ("Changes to API behavior for
    // Wi-Fi access and location"). ACM and 802.1X are not gated.
    if ((source & WLAN_NOTIFICATION_SOURCE_MSM) && !LocationAllowed()) {
        Log(head + L" -> 5 location=denied");
        return ERROR_ACCESS_DENIED;
    }
    if (const Fault* f = TakeFault(L"WlanRegisterNotification")) return result(f->error);
    NotificationHub& hub = NotificationHub::Instance();
    if (previous) *previous = hub.Sources(handle);
    if (source == WLAN_NOTIFICATION_SOURCE_NONE) {
        result(ERROR_SUCCESS);
        // The wait for a callback in flight happens outside the service's lock:
        // the callback may itself call into the service.
        lock.unlock();
        hub.Unregister(handle, L"WlanRegisterNotification");
        return ERROR_SUCCESS;
    }
    hub.Register(handle, source, ignoreDuplicate, callback, context);
    return result(ERROR_SUCCESS);
}

DWORD SimService::QueryInterface(HANDLE handle, const GUID* guid, WLAN_INTF_OPCODE opcode, PVOID reserved, PDWORD size,
                                 PVOID* data, PWLAN_OPCODE_VALUE_TYPE type)
{
    auto lock = Enter();
    const DWORD now = GetTickCount();
    Refresh(now);
    std::wstring head = L"WlanQueryInterface handle=" + HandleText(handle) +
                        (guid ? L" if=" + GuidText(*guid) : std::wstring(L" if=null")) + L" opcode=" +
                        Num(static_cast<DWORD>(opcode));
    auto fail = [&](DWORD r) {
        Log(head + L" -> " + Num(r));
        return r;
    };
    if (!handle || !guid || reserved || !size || !data) return fail(ERROR_INVALID_PARAMETER);
    if (!m_ledger.IsOpen(handle)) return fail(ERROR_INVALID_HANDLE);
    SimInterface* iface = FindInterface(guid);
    if (!iface) return fail(ERROR_NOT_FOUND);
    // The current connection names its BSSID: refused without location
    // consent, before the fault count, whatever the state.
    if (opcode == wlan_intf_opcode_current_connection && !LocationAllowed()) {
        Log(head + L" -> 5 location=denied");
        return ERROR_ACCESS_DENIED;
    }
    if (const Fault* f = TakeFault(L"WlanQueryInterface")) return fail(f->error);
    const DWORD state = iface->lastReportedState;
    if (opcode == wlan_intf_opcode_interface_state) {
        auto* value = static_cast<DWORD*>(m_ledger.Allocate(sizeof(DWORD)));
        if (!value) return fail(ERROR_NOT_ENOUGH_MEMORY);
        *value = state;
        *size = sizeof(DWORD);
        *data = value;
        if (type) *type = wlan_opcode_value_type_query_only;
        Log(head + L" -> 0 state=" + StateName(state));
        return ERROR_SUCCESS;
    }
    if (opcode != wlan_intf_opcode_current_connection) return fail(ERROR_NOT_SUPPORTED);
    if (state != wlan_interface_state_connected) return fail(ERROR_INVALID_STATE);
    std::wstring profile;
    std::string ssid;
    wlansim::CurrentConnection(*iface, now, profile, ssid);
    auto* attributes = static_cast<PWLAN_CONNECTION_ATTRIBUTES>(m_ledger.Allocate(sizeof(WLAN_CONNECTION_ATTRIBUTES)));
    if (!attributes) return fail(ERROR_NOT_ENOUGH_MEMORY);
    attributes->isState = wlan_interface_state_connected;
    attributes->wlanConnectionMode = static_cast<WLAN_CONNECTION_MODE>(CurrentConnectionMode(*iface, now));
    wcsncpy(attributes->strProfileName, profile.c_str(), WLAN_MAX_NAME_LENGTH - 1);
    WLAN_ASSOCIATION_ATTRIBUTES& a = attributes->wlanAssociationAttributes;
    a.dot11Ssid.uSSIDLength = static_cast<ULONG>(ssid.size() > 32 ? 32 : ssid.size());
    memcpy(a.dot11Ssid.ucSSID, ssid.data(), a.dot11Ssid.uSSIDLength);
    a.dot11BssType = dot11_BSS_type_infrastructure;
    a.dot11PhyType = dot11_phy_type_ht;
    a.wlanSignalQuality = 70;
    attributes->wlanSecurityAttributes.bSecurityEnabled = iface->connection.securityEnabled;
    attributes->wlanSecurityAttributes.bOneXEnabled = iface->connection.oneX;
    *size = sizeof(WLAN_CONNECTION_ATTRIBUTES);
    *data = attributes;
    if (type) *type = wlan_opcode_value_type_query_only;
    Log(head + L" -> 0 profile=\"" + profile + L"\" ssid=\"" + Utf8ToWide(ssid) + L"\"");
    return ERROR_SUCCESS;
}

}  // namespace wlansim
