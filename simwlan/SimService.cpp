#include "simwlan/SimService.h"

#include "simwlan/ConnectionEvents.h"
#include "simwlan/Notifications.h"
#include "simwlan/ProfileMatch.h"
#include "simwlan/ProfileValidator.h"
#include "simwlan/ReasonCodes.h"
#include "simwlan/ScenarioParser.h"
#include "simwlan/StoredProfileXml.h"
#include "simwlan/Timeline.h"
#include "simwlan/WlanSimControl.h"
#include "win/WlanSdkNames.h"
#include "win/WlanSdkNames.h"
#include "win/ModulePath.h"
#include "win/ScopedOwner.h"

#include <sensapi.h>

#include <cstdio>
#include <cwchar>

namespace wlansim {

namespace {

const DWORD kPowerStateInvalid = 0x80342002;  // ERROR_NDIS_DOT11_POWER_STATE_INVALID
const DWORD kProfileUser = 0x2;               // WLAN_PROFILE_USER
const DWORD kAvailableFlagsValid = 0x3;       // include all ad hoc / manual hidden profiles
const DWORD kConnectFlagsValid = 0xF;
const DWORD kEapAllUsers = 0x1;
const DWORD kFlagConnected = 0x1;   // WLAN_AVAILABLE_NETWORK_CONNECTED
const DWORD kFlagHasProfile = 0x2;  // WLAN_AVAILABLE_NETWORK_HAS_PROFILE

// The scenario named by WLANSIM_SCENARIO, else wlansim.ini beside this DLL if
// there is one, else none.
std::wstring ScenarioPath()
{
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(L"WLANSIM_SCENARIO", buf, MAX_PATH * 2);
    if (n > 0 && n < MAX_PATH * 2) return buf;
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ScenarioPath), &self);
    std::wstring path = ModulePath(self);
    if (path.empty()) return std::wstring();
    size_t slash = path.find_last_of(L"\\/");
    path = (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + L"wlansim.ini";
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? std::wstring() : path;
}

// One row of the available-network list: the network, with the stored
// profile it is listed under (empty for its own row).
WLAN_AVAILABLE_NETWORK AvailableRow(const SimNetwork& n, const std::wstring& profile)
{
    WLAN_AVAILABLE_NETWORK a = {};
    wcsncpy(a.strProfileName, profile.c_str(), 255);
    a.dot11Ssid.uSSIDLength = static_cast<ULONG>(n.ssid.size());
    memcpy(a.dot11Ssid.ucSSID, n.ssid.data(), n.ssid.size());
    a.dot11BssType = static_cast<DOT11_BSS_TYPE>(n.bssType);
    a.uNumberOfBssids = n.bssCount;
    a.bNetworkConnectable = n.connectable;
    a.wlanNotConnectableReason = n.connectable ? 0 : n.notConnectableReason;
    a.uNumberOfPhyTypes = 1;
    a.dot11PhyTypes[0] = dot11_phy_type_ht;
    a.wlanSignalQuality = n.signal;
    a.bSecurityEnabled = n.securityEnabled;
    a.dot11DefaultAuthAlgorithm = static_cast<DOT11_AUTH_ALGORITHM>(n.auth);
    a.dot11DefaultCipherAlgorithm = static_cast<DOT11_CIPHER_ALGORITHM>(n.cipher);
    a.dwFlags = (n.connected ? kFlagConnected : 0) | (profile.empty() ? 0 : kFlagHasProfile);
    return a;
}

// One access point of a network in range: a made-up, locally administered
// BSSID that tells the networks and their access points apart, no IEs.
WLAN_BSS_ENTRY BssEntry(const SimNetwork& n, size_t network, DWORD ap)
{
    WLAN_BSS_ENTRY e = {};
    e.dot11Ssid.uSSIDLength = static_cast<ULONG>(n.ssid.size());
    memcpy(e.dot11Ssid.ucSSID, n.ssid.data(), n.ssid.size());
    const UCHAR bssid[6] = {0x02,
                            0x51,
                            static_cast<UCHAR>(network >> 8),
                            static_cast<UCHAR>(network),
                            static_cast<UCHAR>(ap >> 8),
                            static_cast<UCHAR>(ap)};
    memcpy(e.dot11Bssid, bssid, sizeof bssid);
    e.dot11BssType = static_cast<DOT11_BSS_TYPE>(n.bssType);
    e.dot11BssPhyType = dot11_phy_type_ht;
    e.lRssi = static_cast<LONG>(n.signal / 2) - 100;
    e.uLinkQuality = n.signal;
    e.bInRegDomain = TRUE;
    e.usBeaconPeriod = 100;
    // ESS or IBSS, and Privacy when secured (IEEE 802.11 capability bits).
    e.usCapabilityInformation =
        static_cast<USHORT>((n.bssType == dot11_BSS_type_independent ? 0x2 : 0x1) | (n.securityEnabled ? 0x10 : 0));
    e.ulChCenterFrequency = 2437000;  // kHz, channel 6
    return e;
}

// A service-allocated list: the header, then `count` items (room for one
// when empty, as a zero-sized block is not something to hand out).
template <typename List>
List* NewList(Ledger& ledger, size_t header, size_t item, size_t count)
{
    return static_cast<List*>(ledger.Allocate(header + (count ? count : 1) * item));
}

}  // namespace

// One Native Wifi call, from entry to return: holds the service lock, has the
// scenario loaded and, for the calls that report interface state, the
// timelines brought up to now. Every outcome is journalled as one line that
// starts with the call's name and arguments (`head`).
class SimService::Call {
public:
    Call(SimService& service, const wchar_t* name, const std::wstring& args, bool refresh = false)
        : m_lock(service.Enter()), m_service(service), m_name(name), m_head(name + args)
    {
        if (refresh) service.Refresh(GetTickCount());
    }

    DWORD Fail(DWORD r) { return Done(r); }
    DWORD Done(DWORD r, const std::wstring& after = std::wstring())
    {
        m_service.Log(m_head + Result(r) + after);
        return r;
    }
    // For what the line shows ahead of the result.
    void AddToHead(const std::wstring& text) { m_head += text; }

    // The client handle and interface every interface call names: 0, or the
    // error the service returns for them.
    DWORD Find(HANDLE handle, const GUID* guid)
    {
        if (!m_service.m_ledger.IsOpen(handle)) return ERROR_INVALID_HANDLE;
        m_iface = m_service.FindInterface(guid);
        return m_iface ? ERROR_SUCCESS : ERROR_NOT_FOUND;
    }
    SimInterface& Interface() { return *m_iface; }

    // The fault the scenario injects into this use of the call, if any.
    const Fault* InjectedFault() { return m_service.TakeFault(m_name); }

private:
    std::unique_lock<std::mutex> m_lock;
    SimService& m_service;
    const wchar_t* m_name;
    std::wstring m_head;
    SimInterface* m_iface = nullptr;
};

SimService& SimService::Instance()
{
    // Never destroyed: the final journal line is written at process detach,
    // after static destructors may already have run.
    static SimService* service = new SimService();
    return *service;
}

bool SimService::LocationAllowed()
{
    const LocationSetting& l = m_scenario.location;
    if (l.file.empty()) return l.allowed;
    const CWin32Handle file(CreateFileW(l.file.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    if (!file) return l.allowed;
    char text[64] = {};
    DWORD got = 0;
    if (!ReadFile(file.Get(), text, sizeof(text) - 1, &got, nullptr)) got = 0;
    const std::string word(text, got);
    if (word.compare(0, 7, "allowed") == 0) return true;
    if (word.compare(0, 6, "denied") == 0) return false;
    return l.allowed;
}

void SimService::SetLocationAllowed(bool allowed)
{
    auto lock = Enter();
    m_scenario.location.allowed = allowed;
    m_scenario.location.file.clear();
}

std::unique_lock<std::mutex> SimService::Enter()
{
    std::unique_lock<std::mutex> lock(m_lock);
    EnsureLoaded();
    // An arrival is a matter of time: every entry sees it once it is due.
    ArriveInterfaces(GetTickCount());
    return lock;
}

void SimService::ArriveInterfaces(DWORD now)
{
    for (SimInterface& i : m_scenario.interfaces) {
        if (!i.arrivalPending || static_cast<LONG>(now - i.arrivalTick) < 0) continue;
        i.arrivalPending = false;
        Log(L"arrive " + GuidText(i.guid));
        // An interface added to or enabled on the computer ("WLAN_NOTIFICATION_ACM
        // enumeration"), told by its GUID alone, without data.
        NotificationHub::Instance().PostAcm(wlan_notification_acm_interface_arrival, i.guid);
    }
}

void SimService::EnsureLoaded()
{
    if (m_loaded) return;
    m_loaded = true;
    std::wstring path = ScenarioPath();
    if (path.empty()) {
        Log(L"scenario none (no interface)");
        return;
    }
    Scenario scenario;
    std::wstring error;
    if (ReadScenarioFile(path, scenario, error))
        Replace(scenario, path);
    else
        ReplaceFailed(error);
}

void SimService::Replace(const Scenario& scenario, const std::wstring& origin)
{
    m_loaded = true;
    m_scenario = scenario;
    const DWORD loaded = GetTickCount();
    for (SimInterface& i : m_scenario.interfaces) {
        i.lastReportedState = i.state;
        i.arrivalPending = i.arriveAfterMs != 0;
        i.arrivalTick = loaded + i.arriveAfterMs;
    }
    m_scenarioError.clear();
    m_ledger.Clear();
    m_uses.clear();
    m_journal.ClearText();
    NotificationHub::Instance().Forget();
    Log(L"scenario " + origin + L" interfaces=" + Num(static_cast<DWORD>(m_scenario.interfaces.size())));
}

void SimService::ReplaceFailed(const std::wstring& error)
{
    Replace(Scenario(), L"(failed)");
    m_scenarioError = error;
    Log(L"scenario error " + error);
}

SimInterface* SimService::FindInterface(const GUID* guid)
{
    for (SimInterface& i : m_scenario.interfaces) {
        if (!i.vanished && !i.arrivalPending && IsEqualGUID(i.guid, *guid)) return &i;
    }
    return nullptr;
}

const Fault* SimService::TakeFault(const wchar_t* call)
{
    DWORD use = ++m_uses[call];
    for (const Fault& f : m_scenario.faults) {
        if (f.call == call && (f.nth == 0 || f.nth == use)) {
            Log(L"fault " + std::wstring(call) + L" use=" + Num(use) +
                (f.listMode == WLANSIM_LIST_EMPTY  ? std::wstring(L" list=empty")
                 : f.listMode == WLANSIM_LIST_HUGE ? L" list=huge count=" + Num(f.listCount)
                                                   : L" error=" + Num(f.error)));
            return &f;
        }
    }
    return nullptr;
}

void SimService::Refresh(DWORD now)
{
    for (SimInterface& i : m_scenario.interfaces) RefreshInterface(i, now, m_journal);
}

std::wstring SimService::Describe(const SimInterface& iface, const StoredProfile& p) const
{
    std::wstring d = L" name=" + Quote(p.name) + L" " + SsidText(p.ssid) + L" type=" + p.connectionType + L" auth=" +
                     p.authentication + L" enc=" + p.encryption + L" onex=" + (p.useOneX ? L"1" : L"0");
    if (p.useOneX) {
        d += L" servers=" + Quote(p.serverNames) + L" roots=" + Num(static_cast<DWORD>(p.trustedRootCAs.size())) +
             L" accept_server_name=" + (p.acceptServerName ? L"1" : L"0") + L" no_server_prompt=" +
             (p.disableServerPrompt ? L"1" : L"0") + L" prompt_ca_not_found=" + (p.promptWhenCaNotFound ? L"1" : L"0");
        if (p.identityPrivacy) d += L" anonymous=" + Quote(p.anonymousUserName);
    }
    if (!p.hasKey)
        d += L" key=none";
    else if (p.keyProtected)
        d += L" key=" + Mask(p.key) + L" (protected)";
    else
        d += L" key=" + Mask(p.key) + (KeyMatches(iface, p) ? L" (matches)" : L" (does not match)");
    return d;
}

// ---- Native Wifi calls -------------------------------------------------

DWORD SimService::OpenHandle(DWORD version, PVOID reserved, PDWORD negotiated, PHANDLE handle)
{
    Call call(*this, L"WlanOpenHandle", L" version=" + Num(version));
    if (reserved || !negotiated || !handle || (version != 1 && version != 2)) return call.Fail(ERROR_INVALID_PARAMETER);
    if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);
    *handle = m_ledger.OpenHandle();
    *negotiated = version;
    return call.Done(ERROR_SUCCESS, L" handle=" + HandleText(*handle));
}

DWORD SimService::CloseHandle(HANDLE handle, PVOID reserved)
{
    DWORD r = ERROR_SUCCESS;
    {
        Call call(*this, L"WlanCloseHandle", L" handle=" + HandleText(handle));
        if (!handle || reserved) return call.Fail(ERROR_INVALID_PARAMETER);
        if (!m_ledger.IsOpen(handle)) return call.Fail(ERROR_INVALID_HANDLE);
        if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);
        m_ledger.CloseHandle(handle);
        r = call.Done(ERROR_SUCCESS);
    }
    // Closing ends the handle's notifications and waits for a callback in
    // flight ("WlanCloseHandle function"); outside the lock, which the
    // callback may need.
    NotificationHub::Instance().Unregister(handle, L"WlanCloseHandle");
    return r;
}

DWORD SimService::EnumInterfaces(HANDLE handle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list)
{
    Call call(*this, L"WlanEnumInterfaces", L" handle=" + HandleText(handle), true);
    if (!handle || reserved || !list) return call.Fail(ERROR_INVALID_PARAMETER);
    if (!m_ledger.IsOpen(handle)) return call.Fail(ERROR_INVALID_HANDLE);
    const Fault* f = call.InjectedFault();
    if (f && !f->listMode) return call.Fail(f->error);

    std::vector<WLAN_INTERFACE_INFO> items;
    if (f && f->listMode == WLANSIM_LIST_HUGE) {
        for (DWORD k = 0; k < f->listCount; ++k) {
            WLAN_INTERFACE_INFO info = {};
            info.InterfaceGuid.Data1 = 0x51000000 + k;
            swprintf(info.strInterfaceDescription, 256, L"Simulated adapter %lu", static_cast<unsigned long>(k));
            info.isState = wlan_interface_state_disconnected;
            items.push_back(info);
        }
    } else if (!f) {
        for (SimInterface& i : m_scenario.interfaces) {
            if (i.vanished || i.arrivalPending) continue;
            WLAN_INTERFACE_INFO info = {};
            info.InterfaceGuid = i.guid;
            wcsncpy(info.strInterfaceDescription, i.description.c_str(), 255);
            info.isState = static_cast<WLAN_INTERFACE_STATE>(i.lastReportedState);
            items.push_back(info);
            ++i.enumCount;
            if (i.vanishAfterEnum && i.enumCount >= i.vanishAfterEnum) {
                i.vanished = true;
                Log(L"vanish " + GuidText(i.guid) + L" after enumeration " + Num(i.enumCount));
            }
        }
    }
    auto* out = NewList<WLAN_INTERFACE_INFO_LIST>(m_ledger, offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo),
                                                  sizeof(WLAN_INTERFACE_INFO), items.size());
    if (!out) return call.Fail(ERROR_NOT_ENOUGH_MEMORY);
    out->dwNumberOfItems = static_cast<DWORD>(items.size());
    for (size_t k = 0; k < items.size(); ++k) out->InterfaceInfo[k] = items[k];
    *list = out;
    std::wstring detail;
    for (const WLAN_INTERFACE_INFO& i : items) {
        if (detail.size() > 2000) {
            detail += L" ...";
            break;
        }
        detail += L" " + GuidText(i.InterfaceGuid) + L"=" + StateName(i.isState);
    }
    return call.Done(ERROR_SUCCESS, L" items=" + Num(out->dwNumberOfItems) + detail);
}

DWORD SimService::GetAvailableNetworkList(HANDLE handle, const GUID* guid, DWORD flags, PVOID reserved,
                                          PWLAN_AVAILABLE_NETWORK_LIST* list)
{
    Call call(*this, L"WlanGetAvailableNetworkList",
              L" handle=" + HandleText(handle) + InterfaceText(guid) + L" flags=" + Num(flags), true);
    if (!handle || !guid || reserved || !list || (flags & ~kAvailableFlagsValid)) {
        return call.Fail(ERROR_INVALID_PARAMETER);
    }
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r);
    SimInterface& iface = call.Interface();
    // Windows 11 24H2 and later refuse the list, which reveals BSSIDs, to a
    // desktop app the user has not let use location ("Changes to API
    // behavior for Wi-Fi access and location"). Profiles and connect
    // requests are not gated.
    if (!LocationAllowed()) return call.Done(ERROR_ACCESS_DENIED, L" location=denied");
    if (iface.lastReportedState == wlan_interface_state_not_ready) return call.Fail(kPowerStateInvalid);
    const Fault* f = call.InjectedFault();
    if (f && !f->listMode) return call.Fail(f->error);

    std::vector<WLAN_AVAILABLE_NETWORK> items;
    auto add = [&](const SimNetwork& n, const std::wstring& profile) { items.push_back(AvailableRow(n, profile)); };
    if (f && f->listMode == WLANSIM_LIST_HUGE) {
        for (DWORD k = 0; k < f->listCount; ++k) {
            SimNetwork n;
            n.ssid = "net-" + std::to_string(k);
            add(n, std::wstring());
        }
    } else if (!f) {
        for (const SimNetwork& n : iface.networks) {
            if (!n.profileName.empty()) {
                add(n, n.profileName);
                continue;
            }
            // As the service does, a network in range gets one row per stored
            // profile for its SSID, then its own row.
            for (const StoredProfile& p : iface.profiles) {
                if (p.ssid == n.ssid && !n.ssid.empty()) add(n, p.name);
            }
            add(n, std::wstring());
        }
    }
    auto* out = NewList<WLAN_AVAILABLE_NETWORK_LIST>(m_ledger, offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network),
                                                     sizeof(WLAN_AVAILABLE_NETWORK), items.size());
    if (!out) return call.Fail(ERROR_NOT_ENOUGH_MEMORY);
    out->dwNumberOfItems = static_cast<DWORD>(items.size());
    for (size_t k = 0; k < items.size(); ++k) out->Network[k] = items[k];
    *list = out;
    return call.Done(ERROR_SUCCESS, L" items=" + Num(out->dwNumberOfItems));
}

DWORD SimService::GetProfileList(HANDLE handle, const GUID* guid, PVOID reserved, PWLAN_PROFILE_INFO_LIST* list)
{
    Call call(*this, L"WlanGetProfileList", L" handle=" + HandleText(handle) + InterfaceText(guid));
    if (!handle || !guid || reserved || !list) return call.Fail(ERROR_INVALID_PARAMETER);
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r);
    const Fault* f = call.InjectedFault();
    if (f && !f->listMode) return call.Fail(f->error);
    std::vector<std::wstring> names;
    if (f && f->listMode == WLANSIM_LIST_HUGE) {
        for (DWORD k = 0; k < f->listCount; ++k) names.push_back(L"profile-" + Num(k));
    } else if (!f) {
        for (const StoredProfile& p : call.Interface().profiles) names.push_back(p.name);
    }
    auto* out = NewList<WLAN_PROFILE_INFO_LIST>(m_ledger, offsetof(WLAN_PROFILE_INFO_LIST, ProfileInfo),
                                                sizeof(WLAN_PROFILE_INFO), names.size());
    if (!out) return call.Fail(ERROR_NOT_ENOUGH_MEMORY);
    out->dwNumberOfItems = static_cast<DWORD>(names.size());
    for (size_t k = 0; k < names.size(); ++k) wcsncpy(out->ProfileInfo[k].strProfileName, names[k].c_str(), 255);
    *list = out;
    return call.Done(ERROR_SUCCESS, L" items=" + Num(out->dwNumberOfItems));
}

DWORD SimService::SetProfile(HANDLE handle, const GUID* guid, DWORD flags, LPCWSTR xml, LPCWSTR security,
                             BOOL overwrite, PVOID reserved, DWORD* reason)
{
    Call call(*this, L"WlanSetProfile",
              L" handle=" + HandleText(handle) + InterfaceText(guid) + L" flags=" + Num(flags) + L" overwrite=" +
                  (overwrite ? L"1" : L"0") + (security ? L" security=given" : L""));
    if (!handle || !guid || !xml || reserved || !reason || (flags != 0 && flags != kProfileUser)) {
        return call.Fail(ERROR_INVALID_PARAMETER);
    }
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r);
    SimInterface& iface = call.Interface();
    if (const Fault* f = call.InjectedFault()) {
        *reason = kReasonUnknown;
        return call.Done(f->error, L" reason=" + Num(*reason));
    }
    StoredProfile p;
    DWORD why = ValidateProfile(xml, p);
    *reason = why;
    if (why == kReasonInvalidProfileName && p.name.size() > 255) {
        return call.Done(ERROR_INVALID_PARAMETER, L" reason=" + Num(why));
    }
    if (why) {
        // The key is masked in the journal even when the profile is refused.
        call.AddToHead(Describe(iface, p));
        return call.Done(ERROR_BAD_PROFILE, L" reason=" + Num(why));
    }
    if (p.connectionType.empty()) p.connectionType = L"ESS";
    p.flags = flags;
    call.AddToHead(Describe(iface, p));
    StoredProfile* existing = nullptr;
    for (StoredProfile& s : iface.profiles) {
        if (s.name == p.name) existing = &s;
    }
    // "Native Wifi API Permissions": adding all-user profiles needs write
    // access to wlan_secure_add_new_all_user_profiles, which a Wi-Fi group
    // policy can keep for administrators. Group-policy profiles are the
    // policy's own and never replaced; "WlanSetProfile": a profile of the
    // other type (all-user / per-user) is not overwritten either (183).
    if (flags == 0 && iface.denyAllUserProfiles) return call.Done(ERROR_ACCESS_DENIED, L" reason=0");
    if (existing && (existing->flags & WLAN_PROFILE_GROUP_POLICY)) return call.Done(ERROR_ACCESS_DENIED, L" reason=0");
    if (existing && !overwrite) return call.Done(ERROR_ALREADY_EXISTS, L" reason=0");
    if (existing && existing->flags != flags) return call.Done(ERROR_ALREADY_EXISTS, L" reason=0");
    if (existing)
        *existing = p;  // replacing a profile drops its EAP user data
    else
        iface.profiles.push_back(p);
    call.Done(ERROR_SUCCESS, L" reason=0");
    // "wlan_connection_mode_auto: the connection is initiated by the wireless
    // service automatically using a persistent profile" ("WLAN_CONNECTION_MODE
    // enumeration"): an auto profile of a network in range starts one at once.
    if (m_scenario.windows.selfConnect) StartSelfConnection(iface, p, m_scenario.windows, m_journal);
    return ERROR_SUCCESS;
}

DWORD SimService::GetProfileXml(HANDLE handle, const GUID* guid, LPCWSTR name, PVOID reserved, LPWSTR* xml,
                                DWORD* flags, DWORD* access)
{
    Call call(*this, L"WlanGetProfile",
              L" handle=" + HandleText(handle) + InterfaceText(guid) + L" name=" +
                  (name ? Quote(name) : std::wstring(L"null")));
    if (!handle || !guid || !name || reserved || !xml) return call.Fail(ERROR_INVALID_PARAMETER);
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r);
    if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);
    const StoredProfile* p = nullptr;
    for (const StoredProfile& s : call.Interface().profiles) {
        if (s.name == name) p = &s;
    }
    if (!p) return call.Fail(ERROR_NOT_FOUND);
    const bool plainKey = flags && (*flags & WLAN_PROFILE_GET_PLAINTEXT_KEY) != 0;
    const std::wstring text = plainKey ? XmlWithPlainKey(*p) : XmlForCaller(*p);
    auto* out = static_cast<wchar_t*>(m_ledger.Allocate((text.size() + 1) * sizeof(wchar_t)));
    if (!out) return call.Fail(ERROR_NOT_ENOUGH_MEMORY);
    memcpy(out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    *xml = out;
    if (flags) *flags = p->flags;
    if (access) *access = GrantedAccess(*p);
    return call.Done(ERROR_SUCCESS, L" flags=" + Num(p->flags) + (plainKey ? L" plaintext_key=1" : L""));
}

// "WlanDeleteProfile function": 87 for a null handle, GUID or name or a
// reserved pointer, and for an interface no longer on the system; 6, an
// unknown profile (names compare case-sensitively) 1168. Deleting needs
// WLAN_WRITE_ACCESS to the profile ("Native Wifi API Permissions"), which a
// group-policy profile never grants: 5. The EAP user data stored for the
// profile goes with it, and a connection made with it ends as after
// WlanDisconnect.
DWORD SimService::DeleteProfile(HANDLE handle, const GUID* guid, LPCWSTR name, PVOID reserved)
{
    Call call(*this, L"WlanDeleteProfile",
              L" handle=" + HandleText(handle) + InterfaceText(guid) + L" name=" +
                  (name ? Quote(name) : std::wstring(L"null")),
              true);
    if (!handle || !guid || !name || reserved) return call.Fail(ERROR_INVALID_PARAMETER);
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r == ERROR_NOT_FOUND ? ERROR_INVALID_PARAMETER : r);
    SimInterface& iface = call.Interface();
    if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);
    auto p = iface.profiles.begin();
    while (p != iface.profiles.end() && p->name != name) ++p;
    if (p == iface.profiles.end()) return call.Fail(ERROR_NOT_FOUND);
    if ((GrantedAccess(*p) & WLAN_WRITE_ACCESS) != WLAN_WRITE_ACCESS) return call.Fail(ERROR_ACCESS_DENIED);
    const std::wstring deleted = p->name;
    iface.profiles.erase(p);
    call.Done(ERROR_SUCCESS);
    std::wstring current;
    std::string ssid;
    if (iface.lastReportedState == wlan_interface_state_connected) {
        CurrentConnection(iface, GetTickCount(), current, ssid);
        if (current == deleted) {
            const DWORD mode = CurrentConnectionMode(iface, GetTickCount());
            Announce(iface, wlan_notification_acm_disconnecting, current, ssid, 0, mode);
            Announce(iface, wlan_notification_acm_disconnected, current, ssid, 0, mode);
            ForceState(iface, wlan_interface_state_disconnected, GetTickCount(), m_journal);
        }
    }
    return ERROR_SUCCESS;
}

DWORD SimService::SetProfileEapXmlUserData(HANDLE handle, const GUID* guid, LPCWSTR profile, DWORD flags, LPCWSTR xml,
                                           PVOID reserved)
{
    Call call(*this, L"WlanSetProfileEapXmlUserData",
              L" handle=" + HandleText(handle) + InterfaceText(guid) + L" profile=" +
                  (profile ? Quote(profile) : std::wstring(L"null")) + L" flags=" + Num(flags));
    if (!handle || !guid || !profile || !xml || reserved || (flags & ~kEapAllUsers)) {
        return call.Fail(ERROR_INVALID_PARAMETER);
    }
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r);
    StoredProfile* p = nullptr;
    for (StoredProfile& s : call.Interface().profiles) {
        if (s.name == profile) p = &s;
    }
    if (!p) return call.Fail(ERROR_NOT_FOUND);
    if (!p->useOneX) return call.Fail(ERROR_NOT_SUPPORTED);
    if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);
    EapUserData data;
    if (!ParseEapUserData(xml, data)) {
        call.AddToHead(L" credentials=unreadable");
        return call.Fail(ERROR_INVALID_PARAMETER);
    }
    p->hasEapUserData = true;
    p->eapUsername = data.username;
    p->eapPassword = data.password;
    p->eapRoutingIdentity = data.routingIdentity;
    p->eapHasLogonDomain = data.hasLogonDomain;
    p->eapLogonDomain = data.logonDomain;
    call.AddToHead(L" Username=" + Quote(data.username) + L" RoutingIdentity=" + Quote(data.routingIdentity) +
                   (data.hasLogonDomain ? L" LogonDomain=" + Quote(data.logonDomain) : std::wstring()) + L" Password=" +
                   Mask(data.password) + (EapMatches(call.Interface(), *p) ? L" (matches)" : L" (does not match)"));
    return call.Done(ERROR_SUCCESS);
}

DWORD SimService::Connect(HANDLE handle, const GUID* guid, const WLAN_CONNECTION_PARAMETERS* params, PVOID reserved)
{
    std::wstring args = L" handle=" + HandleText(handle) + InterfaceText(guid);
    if (params) {
        args += L" mode=" + Num(params->wlanConnectionMode) + L" profile=" +
                (params->strProfile ? Quote(params->strProfile) : std::wstring(L"null"));
        if (params->pDot11Ssid && params->pDot11Ssid->uSSIDLength <= 32) {
            args += L" " + SsidText(std::string(reinterpret_cast<const char*>(params->pDot11Ssid->ucSSID),
                                                params->pDot11Ssid->uSSIDLength));
        }
        args += L" bss=" + Num(params->dot11BssType) + L" flags=" + Num(params->dwFlags) +
                (params->pDesiredBssidList ? L" bssids=given" : L"");
    }
    Call call(*this, L"WlanConnect", args, true);
    if (!handle || !guid || !params || reserved) return call.Fail(ERROR_INVALID_PARAMETER);
    DWORD bss = params->dot11BssType;
    if ((params->dwFlags & ~kConnectFlagsValid) || bss < dot11_BSS_type_infrastructure || bss > dot11_BSS_type_any)
        return call.Fail(ERROR_INVALID_PARAMETER);
    if (params->pDot11Ssid && params->pDot11Ssid->uSSIDLength > 32) return call.Fail(ERROR_INVALID_PARAMETER);
    switch (params->wlanConnectionMode) {
    case wlan_connection_mode_profile:
        if (!params->strProfile || wcslen(params->strProfile) >= WLAN_MAX_NAME_LENGTH) {
            return call.Fail(ERROR_INVALID_PARAMETER);
        }
        break;
    case wlan_connection_mode_temporary_profile:
        if (!params->strProfile) return call.Fail(ERROR_INVALID_PARAMETER);
        break;
    case wlan_connection_mode_discovery_secure:
    case wlan_connection_mode_discovery_unsecure:
        if (!params->pDot11Ssid || bss == dot11_BSS_type_any) return call.Fail(ERROR_INVALID_PARAMETER);
        break;
    default: return call.Fail(ERROR_INVALID_PARAMETER);
    }
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r);
    SimInterface& iface = call.Interface();
    if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);
    // Only profile mode is simulated; the tool connects with stored profiles.
    if (params->wlanConnectionMode != wlan_connection_mode_profile) return call.Fail(ERROR_NOT_SUPPORTED);
    if (iface.lastReportedState == wlan_interface_state_not_ready) return call.Fail(kPowerStateInvalid);
    const StoredProfile* p = nullptr;
    for (const StoredProfile& s : iface.profiles) {
        if (s.name == params->strProfile) p = &s;
    }
    if (!p) return call.Fail(ERROR_NOT_FOUND);
    if (params->pDot11Ssid) {
        std::string ssid(reinterpret_cast<const char*>(params->pDot11Ssid->ucSSID), params->pDot11Ssid->uSSIDLength);
        if (ssid != p->ssid) return call.Fail(ERROR_INVALID_PARAMETER);
    }
    if ((bss == dot11_BSS_type_infrastructure && p->connectionType != L"ESS") ||
        (bss == dot11_BSS_type_independent && p->connectionType != L"IBSS")) {
        return call.Fail(ERROR_INVALID_PARAMETER);
    }
    call.Done(ERROR_SUCCESS);
    StoredProfile copy = *p;
    StartConnection(iface, copy, wlan_connection_mode_profile, m_scenario.windows, m_journal);
    return ERROR_SUCCESS;
}

DWORD SimService::Disconnect(HANDLE handle, const GUID* guid, PVOID reserved)
{
    Call call(*this, L"WlanDisconnect", L" handle=" + HandleText(handle) + InterfaceText(guid), true);
    if (!handle || !guid || reserved) return call.Fail(ERROR_INVALID_PARAMETER);
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r);
    SimInterface& iface = call.Interface();
    if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);
    call.Done(ERROR_SUCCESS);
    if (iface.lastReportedState == wlan_interface_state_connected) {
        std::wstring profile;
        std::string ssid;
        CurrentConnection(iface, GetTickCount(), profile, ssid);
        const DWORD mode = CurrentConnectionMode(iface, GetTickCount());
        Announce(iface, wlan_notification_acm_disconnecting, profile, ssid, 0, mode);
        Announce(iface, wlan_notification_acm_disconnected, profile, ssid, 0, mode);
    }
    ForceState(iface,
               iface.lastReportedState == wlan_interface_state_not_ready ? wlan_interface_state_not_ready
                                                                         : wlan_interface_state_disconnected,
               GetTickCount(), m_journal);
    return ERROR_SUCCESS;
}

// WlanScan and WlanGetNetworkBssList reveal BSSIDs: while location is
// denied they give ERROR_ACCESS_DENIED after the argument, handle and
// interface checks, without counting as a use ("Changes to API behavior for
// Wi-Fi access and location"). The scan itself changes nothing here: the
// networks in range are the scenario's, and it ends at once.
DWORD SimService::Scan(HANDLE handle, const GUID* guid, const DOT11_SSID* ssid, const WLAN_RAW_DATA* ie, PVOID reserved)
{
    Call call(*this, L"WlanScan", L" handle=" + HandleText(handle) + InterfaceText(guid), true);
    (void)ie;
    if (!handle || !guid || reserved || (ssid && ssid->uSSIDLength > DOT11_SSID_MAX_LENGTH)) {
        return call.Fail(ERROR_INVALID_PARAMETER);
    }
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r);
    if (!LocationAllowed()) return call.Done(ERROR_ACCESS_DENIED, L" location=denied");
    if (call.Interface().lastReportedState == wlan_interface_state_not_ready) return call.Fail(kPowerStateInvalid);
    if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);
    call.Done(ERROR_SUCCESS);
    // "WlanScan function": it returns at once; the end of the scan comes as
    // wlan_notification_acm_scan_complete, which carries no data.
    NotificationHub::Instance().PostAcm(wlan_notification_acm_scan_complete, *guid);
    return ERROR_SUCCESS;
}

DWORD SimService::GetNetworkBssList(HANDLE handle, const GUID* guid, const DOT11_SSID* ssid, DWORD bssType,
                                    BOOL securityEnabled, PVOID reserved, PWLAN_BSS_LIST* list)
{
    Call call(*this, L"WlanGetNetworkBssList",
              L" handle=" + HandleText(handle) + InterfaceText(guid) +
                  (ssid ? L" " +
                              SsidText(std::string(reinterpret_cast<const char*>(ssid->ucSSID),
                                                   ssid->uSSIDLength > 32 ? 32 : ssid->uSSIDLength)) +
                              L" bss=" + Num(bssType) + L" security=" + (securityEnabled ? L"1" : L"0")
                        : std::wstring()),
              true);
    // "WlanGetNetworkBssList function": with an SSID, its length is at most
    // DOT11_SSID_MAX_LENGTH and the BSS type infrastructure or independent.
    if (!handle || !guid || reserved || !list) return call.Fail(ERROR_INVALID_PARAMETER);
    if (ssid && (ssid->uSSIDLength > DOT11_SSID_MAX_LENGTH ||
                 (bssType != dot11_BSS_type_infrastructure && bssType != dot11_BSS_type_independent))) {
        return call.Fail(ERROR_INVALID_PARAMETER);
    }
    if (DWORD r = call.Find(handle, guid)) return call.Fail(r);
    SimInterface& iface = call.Interface();
    if (!LocationAllowed()) return call.Done(ERROR_ACCESS_DENIED, L" location=denied");
    if (iface.lastReportedState == wlan_interface_state_not_ready) return call.Fail(kPowerStateInvalid);
    if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);

    std::vector<WLAN_BSS_ENTRY> items;
    for (size_t k = 0; k < iface.networks.size(); ++k) {
        const SimNetwork& n = iface.networks[k];
        if (ssid) {
            const std::string wanted(reinterpret_cast<const char*>(ssid->ucSSID), ssid->uSSIDLength);
            if (n.ssid != wanted || n.bssType != bssType || n.securityEnabled != (securityEnabled != FALSE)) continue;
        }
        for (DWORD ap = 0; ap < n.bssCount; ++ap) items.push_back(BssEntry(n, k, ap));
    }
    const size_t header = offsetof(WLAN_BSS_LIST, wlanBssEntries);
    auto* out = NewList<WLAN_BSS_LIST>(m_ledger, header, sizeof(WLAN_BSS_ENTRY), items.size());
    if (!out) return call.Fail(ERROR_NOT_ENOUGH_MEMORY);
    out->dwTotalSize = static_cast<DWORD>(header + (items.empty() ? 1 : items.size()) * sizeof(WLAN_BSS_ENTRY));
    out->dwNumberOfItems = static_cast<DWORD>(items.size());
    for (size_t k = 0; k < items.size(); ++k) out->wlanBssEntries[k] = items[k];
    *list = out;
    return call.Done(ERROR_SUCCESS, L" items=" + Num(out->dwNumberOfItems));
}

DWORD SimService::ReasonCodeToString(DWORD code, DWORD size, PWCHAR buffer, PVOID reserved)
{
    Call call(*this, L"WlanReasonCodeToString", L" code=" + Num(code) + L" size=" + Num(size));
    if (!buffer || size == 0 || reserved) return call.Fail(ERROR_INVALID_PARAMETER);
    if (const Fault* f = call.InjectedFault()) return call.Fail(f->error);
    const wchar_t* text = ReasonText(code);
    size_t n = wcslen(text);
    if (n > size - 1) n = size - 1;
    wmemcpy(buffer, text, n);
    buffer[n] = L'\0';
    return call.Done(ERROR_SUCCESS);
}

void SimService::FreeMemory(PVOID memory)
{
    auto lock = Enter();
    std::wstring head = L"WlanFreeMemory ptr=" + HandleText(memory);
    if (!memory) {
        Log(head + L" -> ignored");
        return;
    }
    switch (m_ledger.Free(memory)) {
    case Ledger::FreeResult::Freed: Log(head + L" -> freed"); break;
    case Ledger::FreeResult::DoubleFree: Log(head + L" -> error double-free"); break;
    case Ledger::FreeResult::ForeignPointer: Log(head + L" -> error foreign-pointer"); break;
    }
}

// ---- Control ----------------------------------------------------------------

bool SimService::Load(const Scenario& scenario, const std::wstring& origin)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Replace(scenario, origin);
    return true;
}

void SimService::LoadFailed(const std::wstring& error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ReplaceFailed(error);
}

void SimService::Reset()
{
    Load(Scenario(), L"(reset)");
}

void SimService::AddFault(const Fault& fault)
{
    auto lock = Enter();
    m_scenario.faults.push_back(fault);
}

void SimService::ClearFaults()
{
    auto lock = Enter();
    m_scenario.faults.clear();
}

DWORD SimService::OpenHandles()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ledger.Handles();
}

DWORD SimService::OutstandingBlocks()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ledger.Blocks();
}

DWORD SimService::FreeErrors()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ledger.FreeErrors();
}

std::string SimService::JournalText()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_journal.Text();
}

std::wstring SimService::LastScenarioError()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_scenarioError;
}

void SimService::Detach()
{
    // Runs under the loader lock: no waiting on a lock another thread may hold
    // forever, so take it only when it is free.
    std::unique_lock<std::mutex> lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    Log(L"leaks handles=" + Num(m_ledger.Handles()) + L" memory=" + Num(m_ledger.Blocks()));
}

bool SimService::SetInterfaceState(const GUID* guid, DWORD state)
{
    auto lock = Enter();
    if (!guid || state > wlan_interface_state_authenticating) return false;
    SimInterface* iface = FindInterface(guid);
    if (!iface) return false;
    ForceState(*iface, state, GetTickCount(), m_journal);
    return true;
}

bool SimService::ArriveInterfaceAfter(const GUID* guid, DWORD delayMs)
{
    auto lock = Enter();
    if (!guid) return false;
    for (SimInterface& i : m_scenario.interfaces) {
        if (i.vanished || !IsEqualGUID(i.guid, *guid)) continue;
        i.arrivalPending = true;
        i.arrivalTick = GetTickCount() + delayMs;
        Log(L"leave " + GuidText(i.guid) + L" arrive_after=" + Num(delayMs));
        if (delayMs == 0) ArriveInterfaces(i.arrivalTick);
        return true;
    }
    return false;
}

bool SimService::GetProfile(const GUID* guid, const std::wstring& name, StoredProfile& profile, bool& keyMatches,
                            bool& eapMatches)
{
    auto lock = Enter();
    if (!guid) return false;
    for (const SimInterface& i : m_scenario.interfaces) {
        if (!IsEqualGUID(i.guid, *guid)) continue;
        for (const StoredProfile& p : i.profiles) {
            if (p.name != name) continue;
            profile = p;
            keyMatches = KeyMatches(i, p);
            eapMatches = EapMatches(i, p);
            return true;
        }
    }
    return false;
}

DWORD SimService::NetworkAliveFault()
{
    auto lock = Enter();
    const Fault* f = TakeFault(L"IsNetworkAlive");
    return f ? f->error : 0;
}

bool SimService::ConnectedTick(const GUID* guid, DWORD& tick)
{
    auto lock = Enter();
    SimInterface* iface = guid ? FindInterface(guid) : nullptr;
    return iface && wlansim::ConnectedTick(*iface, tick);
}

// "IsNetworkAlive function": NETWORK_ALIVE_LAN for one or more active LAN
// cards (a wireless interface connected on a reachable network, or a wired
// adapter that is up), NETWORK_ALIVE_WAN for one or more active RAS
// connections (a VPN that is up).
DWORD SimService::NetworkAliveFlags()
{
    auto lock = Enter();
    Refresh(GetTickCount());
    DWORD flags = WirelessAlive() ? NETWORK_ALIVE_LAN : 0;
    for (const OtherAdapter& a : m_scenario.adapters) {
        if (!a.up) continue;
        flags |= a.kind == OtherAdapter::Kind::Vpn ? NETWORK_ALIVE_WAN : NETWORK_ALIVE_LAN;
    }
    return flags;
}

bool SimService::WirelessAlive() const
{
    for (const SimInterface& i : m_scenario.interfaces) {
        if (i.vanished || i.arrivalPending || i.lastReportedState != wlan_interface_state_connected) continue;
        const Connection& c = i.connection;
        if (InLeadSteps(c, GetTickCount())) return true;  // the earlier connection is still up
        if (c.network >= 0 && !c.alive) continue;
        if (c.network < 0) {
            // Connected from the start (scenario) or set by the control API:
            // alive unless the connected network says otherwise.
            bool alive = true;
            for (const SimNetwork& n : i.networks) {
                if (n.connected && !n.alive) alive = false;
            }
            if (!alive) continue;
        }
        return true;
    }
    return false;
}

}  // namespace wlansim
