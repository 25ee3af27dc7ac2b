#include "simwlan/SimService.h"

#include "simwlan/ProfileValidator.h"
#include "simwlan/ReasonCodes.h"
#include "simwlan/ScenarioParser.h"
#include "simwlan/WlanSimControl.h"

#include <cstdio>
#include <cwchar>

namespace wlansim {

namespace {

const DWORD kPowerStateInvalid = 0x80342002;   // ERROR_NDIS_DOT11_POWER_STATE_INVALID
const DWORD kProfileUser = 0x2;                  // WLAN_PROFILE_USER
const DWORD kAvailableFlagsValid = 0x3;          // include all ad hoc / manual hidden profiles
const DWORD kConnectFlagsValid = 0xF;
const DWORD kEapAllUsers = 0x1;
const DWORD kFlagConnected = 0x1;                // WLAN_AVAILABLE_NETWORK_CONNECTED
const DWORD kFlagHasProfile = 0x2;               // WLAN_AVAILABLE_NETWORK_HAS_PROFILE

std::wstring Quote(const std::wstring& s) { return L"\"" + s + L"\""; }

std::wstring Hex(const std::string& bytes)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::wstring SsidText(const std::string& bytes)
{
    return L"ssid=" + Quote(Utf8ToWide(bytes)) + L" ssid_hex=" + Hex(bytes);
}

std::wstring Num(DWORD v) { return std::to_wstring(v); }

std::wstring HandleText(HANDLE h)
{
    wchar_t buf[32];
    swprintf(buf, 32, L"%#llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(h)));
    return buf;
}

std::wstring Result(DWORD r) { return L" -> " + Num(r); }

const wchar_t* AuthName(DWORD code)
{
    switch (code) {
    case 1: return L"open";
    case 2: return L"shared";
    case 3: return L"WPA";
    case 4: return L"WPAPSK";
    case 6: return L"WPA2";
    case 7: return L"WPA2PSK";
    default: return L"";
    }
}

bool CipherFits(DWORD cipher, const std::wstring& encryption)
{
    switch (cipher) {
    case 0: return encryption == L"none";
    case 2: return encryption == L"TKIP";
    case 4: return encryption == L"AES";
    case 1: case 5: case 257: return encryption == L"WEP";
    default: return false;
    }
}

// An empty accept value means the network takes anything, so the journal and
// the control API call that a match, just as the connect attempt does.
bool KeyFits(const SimNetwork& n, const StoredProfile& p)
{
    if (n.acceptPassphrase.empty()) return true;
    return p.hasKey && !p.keyProtected && n.acceptPassphrase == p.key;
}

bool EapFits(const SimNetwork& n, const StoredProfile& p)
{
    return p.hasEapUserData && (n.acceptUser.empty() || n.acceptUser == p.eapUsername) &&
           (n.acceptPassword.empty() || n.acceptPassword == p.eapPassword);
}

}  // namespace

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
    HANDLE file = CreateFileW(l.file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return l.allowed;
    char text[64] = {};
    DWORD got = 0;
    ReadFile(file, text, sizeof(text) - 1, &got, nullptr);
    ::CloseHandle(file);
    const std::string word(text, got);
    if (word.compare(0, 7, "allowed") == 0) return true;
    if (word.compare(0, 6, "denied") == 0) return false;
    return l.allowed;
}

void SimService::SetLocationAllowed(bool allowed)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    m_scenario.location.allowed = allowed;
    m_scenario.location.file.clear();
}

void SimService::EnsureLoaded()
{
    if (m_loaded) return;
    m_loaded = true;
    std::wstring path;
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(L"WLANSIM_SCENARIO", buf, MAX_PATH * 2);
    if (n > 0 && n < MAX_PATH * 2) {
        path = buf;
    } else {
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&SimService::Instance), &self);
        n = GetModuleFileNameW(self, buf, MAX_PATH * 2);
        if (n > 0 && n < MAX_PATH * 2) {
            path = buf;
            size_t slash = path.find_last_of(L"\\/");
            path = (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + L"wlansim.ini";
            if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) path.clear();
        }
    }
    if (path.empty()) {
        Log(L"scenario none (no interface)");
        return;
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string text;
    bool ok = file != INVALID_HANDLE_VALUE;
    if (ok) {
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
        ::CloseHandle(file);
    }
    Scenario scenario;
    std::wstring error = L"cannot read the file";
    if (ok && ParseScenario(text, scenario, error)) {
        Load(scenario, path);
    } else {
        LoadFailed(path + L": " + error);
    }
}

bool SimService::Load(const Scenario& scenario, const std::wstring& origin)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_loaded = true;
    m_scenario = scenario;
    for (SimInterface& i : m_scenario.interfaces) i.lastReportedState = i.state;
    m_scenarioError.clear();
    m_handles.clear();
    m_blocks.clear();
    m_freed.clear();
    m_freeErrors = 0;
    m_uses.clear();
    m_journal.ClearText();
    Log(L"scenario " + origin + L" interfaces=" + Num(static_cast<DWORD>(m_scenario.interfaces.size())));
    return true;
}

void SimService::LoadFailed(const std::wstring& error)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Load(Scenario(), L"(failed)");
    m_scenarioError = error;
    Log(L"scenario error " + error);
}

void SimService::Reset()
{
    Load(Scenario(), L"(reset)");
}

void SimService::AddFault(const Fault& fault)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    m_scenario.faults.push_back(fault);
}

void SimService::ClearFaults()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    m_scenario.faults.clear();
}

DWORD SimService::OpenHandles()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<DWORD>(m_handles.size());
}

DWORD SimService::OutstandingBlocks()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<DWORD>(m_blocks.size());
}

DWORD SimService::FreeErrors()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_freeErrors;
}

std::string SimService::JournalText()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_journal.Text();
}

std::wstring SimService::LastScenarioError()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_scenarioError;
}

void SimService::Detach()
{
    // Runs under the loader lock: no waiting on a lock another thread may hold
    // forever, so take it only when it is free.
    if (!m_lock.try_lock()) return;
    Log(L"leaks handles=" + Num(static_cast<DWORD>(m_handles.size())) +
        L" memory=" + Num(static_cast<DWORD>(m_blocks.size())));
    m_lock.unlock();
}

SimInterface* SimService::FindInterface(const GUID* guid)
{
    for (SimInterface& i : m_scenario.interfaces) {
        if (!i.vanished && IsEqualGUID(i.guid, *guid)) return &i;
    }
    return nullptr;
}

const Fault* SimService::TakeFault(const wchar_t* call)
{
    DWORD use = ++m_uses[call];
    for (const Fault& f : m_scenario.faults) {
        if (f.call == call && (f.nth == 0 || f.nth == use)) {
            Log(L"fault " + std::wstring(call) + L" use=" + Num(use) +
                (f.listMode == WLANSIM_LIST_EMPTY ? std::wstring(L" list=empty")
                 : f.listMode == WLANSIM_LIST_HUGE ? L" list=huge count=" + Num(f.listCount)
                                                    : L" error=" + Num(f.error)));
            return &f;
        }
    }
    return nullptr;
}

void* SimService::Allocate(size_t bytes)
{
    void* p = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes);
    if (p) {
        m_blocks.insert(p);
        m_freed.erase(p);
    }
    return p;
}

DWORD SimService::CurrentState(const SimInterface& iface, DWORD now) const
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

void SimService::RefreshInterface(SimInterface& iface, DWORD now)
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
    Log(line);
}

void SimService::Refresh(DWORD now)
{
    for (SimInterface& i : m_scenario.interfaces) RefreshInterface(i, now);
}

// ---- Native Wifi calls -------------------------------------------------

DWORD SimService::OpenHandle(DWORD version, PVOID reserved, PDWORD negotiated, PHANDLE handle)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    DWORD r = ERROR_SUCCESS;
    if (reserved || !negotiated || !handle || (version != 1 && version != 2)) {
        r = ERROR_INVALID_PARAMETER;
    } else if (const Fault* f = TakeFault(L"WlanOpenHandle")) {
        r = f->error;
    } else {
        HANDLE h = reinterpret_cast<HANDLE>(m_nextHandle);
        m_nextHandle += 4;
        m_handles.insert(h);
        *negotiated = version;
        *handle = h;
        Log(L"WlanOpenHandle version=" + Num(version) + Result(r) + L" handle=" + HandleText(h));
        return r;
    }
    Log(L"WlanOpenHandle version=" + Num(version) + Result(r));
    return r;
}

DWORD SimService::CloseHandle(HANDLE handle, PVOID reserved)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    DWORD r = ERROR_SUCCESS;
    if (!handle || reserved) r = ERROR_INVALID_PARAMETER;
    else if (!ValidHandle(handle)) r = ERROR_INVALID_HANDLE;
    else if (const Fault* f = TakeFault(L"WlanCloseHandle")) r = f->error;
    else m_handles.erase(handle);
    Log(L"WlanCloseHandle handle=" + HandleText(handle) + Result(r));
    return r;
}

DWORD SimService::EnumInterfaces(HANDLE handle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    Refresh(GetTickCount());
    std::wstring head = L"WlanEnumInterfaces handle=" + HandleText(handle);
    if (!handle || reserved || !list) { Log(head + Result(ERROR_INVALID_PARAMETER)); return ERROR_INVALID_PARAMETER; }
    if (!ValidHandle(handle)) { Log(head + Result(ERROR_INVALID_HANDLE)); return ERROR_INVALID_HANDLE; }
    const Fault* f = TakeFault(L"WlanEnumInterfaces");
    if (f && !f->listMode) { Log(head + Result(f->error)); return f->error; }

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
            if (i.vanished) continue;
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
    size_t bytes = offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) + (items.size() ? items.size() : 1) * sizeof(WLAN_INTERFACE_INFO);
    auto* out = static_cast<PWLAN_INTERFACE_INFO_LIST>(Allocate(bytes));
    if (!out) { Log(head + Result(ERROR_NOT_ENOUGH_MEMORY)); return ERROR_NOT_ENOUGH_MEMORY; }
    out->dwNumberOfItems = static_cast<DWORD>(items.size());
    for (size_t k = 0; k < items.size(); ++k) out->InterfaceInfo[k] = items[k];
    *list = out;
    std::wstring detail;
    for (const WLAN_INTERFACE_INFO& i : items) {
        if (detail.size() > 2000) { detail += L" ..."; break; }
        detail += L" " + GuidText(i.InterfaceGuid) + L"=" + StateName(i.isState);
    }
    Log(head + Result(0) + L" items=" + Num(out->dwNumberOfItems) + detail);
    return ERROR_SUCCESS;
}

DWORD SimService::GetAvailableNetworkList(HANDLE handle, const GUID* guid, DWORD flags, PVOID reserved,
                                          PWLAN_AVAILABLE_NETWORK_LIST* list)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    Refresh(GetTickCount());
    std::wstring head = L"WlanGetAvailableNetworkList handle=" + HandleText(handle) +
                        (guid ? L" if=" + GuidText(*guid) : std::wstring(L" if=null")) + L" flags=" + Num(flags);
    if (!handle || !guid || reserved || !list || (flags & ~kAvailableFlagsValid)) {
        Log(head + Result(ERROR_INVALID_PARAMETER));
        return ERROR_INVALID_PARAMETER;
    }
    if (!ValidHandle(handle)) { Log(head + Result(ERROR_INVALID_HANDLE)); return ERROR_INVALID_HANDLE; }
    SimInterface* iface = FindInterface(guid);
    if (!iface) { Log(head + Result(ERROR_NOT_FOUND)); return ERROR_NOT_FOUND; }
    // Windows 11 24H2 and later refuse the list, which reveals BSSIDs, to a
    // desktop app the user has not let use location ("Changes to API
    // behavior for Wi-Fi access and location"). Profiles and connect
    // requests are not gated.
    if (!LocationAllowed()) {
        Log(head + Result(ERROR_ACCESS_DENIED) + L" location=denied");
        return ERROR_ACCESS_DENIED;
    }
    if (iface->lastReportedState == wlan_interface_state_not_ready) {
        Log(head + Result(kPowerStateInvalid));
        return kPowerStateInvalid;
    }
    const Fault* f = TakeFault(L"WlanGetAvailableNetworkList");
    if (f && !f->listMode) { Log(head + Result(f->error)); return f->error; }

    std::vector<WLAN_AVAILABLE_NETWORK> items;
    auto add = [&](const SimNetwork& n, const std::wstring& profile) {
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
        a.dwFlags = (n.connected ? kFlagConnected : 0) |
                    (profile.empty() ? 0 : kFlagHasProfile);
        items.push_back(a);
    };
    if (f && f->listMode == WLANSIM_LIST_HUGE) {
        for (DWORD k = 0; k < f->listCount; ++k) {
            SimNetwork n;
            n.ssid = "net-" + std::to_string(k);
            add(n, std::wstring());
        }
    } else if (!f) {
        for (const SimNetwork& n : iface->networks) {
            if (!n.profileName.empty()) { add(n, n.profileName); continue; }
            // As the service does, a network in range gets one row per stored
            // profile for its SSID, then its own row.
            for (const StoredProfile& p : iface->profiles) {
                if (p.ssid == n.ssid && !n.ssid.empty()) add(n, p.name);
            }
            add(n, std::wstring());
        }
    }
    size_t bytes = offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) + (items.size() ? items.size() : 1) * sizeof(WLAN_AVAILABLE_NETWORK);
    auto* out = static_cast<PWLAN_AVAILABLE_NETWORK_LIST>(Allocate(bytes));
    if (!out) { Log(head + Result(ERROR_NOT_ENOUGH_MEMORY)); return ERROR_NOT_ENOUGH_MEMORY; }
    out->dwNumberOfItems = static_cast<DWORD>(items.size());
    for (size_t k = 0; k < items.size(); ++k) out->Network[k] = items[k];
    *list = out;
    Log(head + Result(0) + L" items=" + Num(out->dwNumberOfItems));
    return ERROR_SUCCESS;
}

DWORD SimService::GetProfileList(HANDLE handle, const GUID* guid, PVOID reserved, PWLAN_PROFILE_INFO_LIST* list)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    std::wstring head = L"WlanGetProfileList handle=" + HandleText(handle) +
                        (guid ? L" if=" + GuidText(*guid) : std::wstring(L" if=null"));
    if (!handle || !guid || reserved || !list) { Log(head + Result(ERROR_INVALID_PARAMETER)); return ERROR_INVALID_PARAMETER; }
    if (!ValidHandle(handle)) { Log(head + Result(ERROR_INVALID_HANDLE)); return ERROR_INVALID_HANDLE; }
    SimInterface* iface = FindInterface(guid);
    if (!iface) { Log(head + Result(ERROR_NOT_FOUND)); return ERROR_NOT_FOUND; }
    const Fault* f = TakeFault(L"WlanGetProfileList");
    if (f && !f->listMode) { Log(head + Result(f->error)); return f->error; }
    std::vector<std::wstring> names;
    if (f && f->listMode == WLANSIM_LIST_HUGE) {
        for (DWORD k = 0; k < f->listCount; ++k) names.push_back(L"profile-" + Num(k));
    } else if (!f) {
        for (const StoredProfile& p : iface->profiles) names.push_back(p.name);
    }
    size_t bytes = offsetof(WLAN_PROFILE_INFO_LIST, ProfileInfo) + (names.size() ? names.size() : 1) * sizeof(WLAN_PROFILE_INFO);
    auto* out = static_cast<PWLAN_PROFILE_INFO_LIST>(Allocate(bytes));
    if (!out) { Log(head + Result(ERROR_NOT_ENOUGH_MEMORY)); return ERROR_NOT_ENOUGH_MEMORY; }
    out->dwNumberOfItems = static_cast<DWORD>(names.size());
    for (size_t k = 0; k < names.size(); ++k) wcsncpy(out->ProfileInfo[k].strProfileName, names[k].c_str(), 255);
    *list = out;
    Log(head + Result(0) + L" items=" + Num(out->dwNumberOfItems));
    return ERROR_SUCCESS;
}

const SimNetwork* SimService::NetworkForProfile(const SimInterface& iface, const StoredProfile& p) const
{
    for (const SimNetwork& n : iface.networks) {
        if (n.ssid == p.ssid) return &n;
    }
    return nullptr;
}

bool SimService::KeyMatches(const SimInterface& iface, const StoredProfile& p) const
{
    const SimNetwork* n = NetworkForProfile(iface, p);
    return p.hasKey && n && KeyFits(*n, p);
}

bool SimService::EapMatches(const SimInterface& iface, const StoredProfile& p) const
{
    const SimNetwork* n = NetworkForProfile(iface, p);
    return n && EapFits(*n, p);
}

std::wstring SimService::Describe(const SimInterface& iface, const StoredProfile& p) const
{
    std::wstring d = L" name=" + Quote(p.name) + L" " + SsidText(p.ssid) + L" type=" + p.connectionType +
                     L" auth=" + p.authentication + L" enc=" + p.encryption + L" onex=" + (p.useOneX ? L"1" : L"0");
    if (!p.hasKey) d += L" key=none";
    else if (p.keyProtected) d += L" key=" + Mask(p.key) + L" (protected)";
    else d += L" key=" + Mask(p.key) + (KeyMatches(iface, p) ? L" (matches)" : L" (does not match)");
    return d;
}

DWORD SimService::SetProfile(HANDLE handle, const GUID* guid, DWORD flags, LPCWSTR xml, LPCWSTR security,
                             BOOL overwrite, PVOID reserved, DWORD* reason)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    std::wstring head = L"WlanSetProfile handle=" + HandleText(handle) +
                        (guid ? L" if=" + GuidText(*guid) : std::wstring(L" if=null")) + L" flags=" + Num(flags) +
                        L" overwrite=" + (overwrite ? L"1" : L"0") + (security ? L" security=given" : L"");
    if (!handle || !guid || !xml || reserved || !reason || (flags != 0 && flags != kProfileUser)) {
        Log(head + Result(ERROR_INVALID_PARAMETER));
        return ERROR_INVALID_PARAMETER;
    }
    if (!ValidHandle(handle)) { Log(head + Result(ERROR_INVALID_HANDLE)); return ERROR_INVALID_HANDLE; }
    SimInterface* iface = FindInterface(guid);
    if (!iface) { Log(head + Result(ERROR_NOT_FOUND)); return ERROR_NOT_FOUND; }
    if (const Fault* f = TakeFault(L"WlanSetProfile")) {
        *reason = kReasonUnknown;
        Log(head + Result(f->error) + L" reason=" + Num(*reason));
        return f->error;
    }
    StoredProfile p;
    DWORD why = ValidateProfile(xml, p);
    if (why == kReasonInvalidProfileName && p.name.size() > 255) {
        *reason = why;
        Log(head + Result(ERROR_INVALID_PARAMETER) + L" reason=" + Num(why));
        return ERROR_INVALID_PARAMETER;
    }
    if (why) {
        *reason = why;
        // The key is masked in the journal even when the profile is refused.
        Log(head + Describe(*iface, p) + Result(ERROR_BAD_PROFILE) + L" reason=" + Num(why));
        return ERROR_BAD_PROFILE;
    }
    p.connectionType = p.connectionType.empty() ? L"ESS" : p.connectionType;
    StoredProfile* existing = nullptr;
    for (StoredProfile& s : iface->profiles) {
        if (s.name == p.name) existing = &s;
    }
    DWORD r = ERROR_SUCCESS;
    if (existing && !overwrite) r = ERROR_ALREADY_EXISTS;
    if (r == ERROR_SUCCESS) {
        if (existing) *existing = p;   // replacing a profile drops its EAP user data
        else iface->profiles.push_back(p);
    }
    *reason = kReasonSuccess;
    Log(head + Describe(*iface, p) + Result(r) + L" reason=0");
    return r;
}

DWORD SimService::SetProfileEapXmlUserData(HANDLE handle, const GUID* guid, LPCWSTR profile, DWORD flags,
                                           LPCWSTR xml, PVOID reserved)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    std::wstring head = L"WlanSetProfileEapXmlUserData handle=" + HandleText(handle) +
                        (guid ? L" if=" + GuidText(*guid) : std::wstring(L" if=null")) +
                        L" profile=" + (profile ? Quote(profile) : std::wstring(L"null")) + L" flags=" + Num(flags);
    if (!handle || !guid || !profile || !xml || reserved || (flags & ~kEapAllUsers)) {
        Log(head + Result(ERROR_INVALID_PARAMETER));
        return ERROR_INVALID_PARAMETER;
    }
    if (!ValidHandle(handle)) { Log(head + Result(ERROR_INVALID_HANDLE)); return ERROR_INVALID_HANDLE; }
    SimInterface* iface = FindInterface(guid);
    if (!iface) { Log(head + Result(ERROR_NOT_FOUND)); return ERROR_NOT_FOUND; }
    StoredProfile* p = nullptr;
    for (StoredProfile& s : iface->profiles) {
        if (s.name == profile) p = &s;
    }
    if (!p) { Log(head + Result(ERROR_NOT_FOUND)); return ERROR_NOT_FOUND; }
    if (!p->useOneX) { Log(head + Result(ERROR_NOT_SUPPORTED)); return ERROR_NOT_SUPPORTED; }
    if (const Fault* f = TakeFault(L"WlanSetProfileEapXmlUserData")) { Log(head + Result(f->error)); return f->error; }
    EapUserData data;
    if (!ParseEapUserData(xml, data)) { Log(head + L" credentials=unreadable" + Result(ERROR_INVALID_PARAMETER)); return ERROR_INVALID_PARAMETER; }
    p->hasEapUserData = true;
    p->eapUsername = data.username;
    p->eapPassword = data.password;
    p->eapRoutingIdentity = data.routingIdentity;
    Log(head + L" Username=" + Quote(data.username) + L" RoutingIdentity=" + Quote(data.routingIdentity) +
        L" Password=" + Mask(data.password) + (EapMatches(*iface, *p) ? L" (matches)" : L" (does not match)") + Result(0));
    return ERROR_SUCCESS;
}

void SimService::StartConnection(SimInterface& iface, const StoredProfile& p)
{
    Connection c;
    c.active = true;
    c.started = true;
    c.startTick = GetTickCount();
    for (SimNetwork& n : iface.networks) n.connected = false;
    int index = -1;
    for (size_t k = 0; k < iface.networks.size(); ++k) {
        const SimNetwork& n = iface.networks[k];
        bool bssFits = (p.connectionType == L"IBSS") ? n.bssType == 2 : n.bssType == 1;
        if (n.ssid == p.ssid && bssFits) { index = static_cast<int>(k); break; }
    }
    c.network = index;
    std::wstring what;
    if (index < 0) {
        c.steps = {{wlan_interface_state_discovering, 200}};
        c.succeeds = false;
        c.failReason = kReasonNetworkNotAvailable;
        what = L"network not in range";
    } else {
        const SimNetwork& n = iface.networks[static_cast<size_t>(index)];
        c.steps = n.timeline;
        if (c.steps.empty()) {
            c.steps.push_back({wlan_interface_state_associating, 100});
            if (n.securityEnabled) c.steps.push_back({wlan_interface_state_authenticating, 100});
        }
        c.dropAfterMs = n.dropAfterMs;
        c.alive = n.alive;
        bool authFits = p.authentication == AuthName(n.auth) && CipherFits(n.cipher, p.encryption);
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
        } else if (!authFits) {
            c.succeeds = false;
            c.failReason = kReasonProfileNotCompatible;
        } else if (psk && !KeyFits(n, p)) {
            c.succeeds = false;
            c.failReason = kReasonPskMismatchSuspected;
        } else if (enterprise && !EapFits(n, p)) {
            c.succeeds = false;
            c.failReason = kReasonOneXAuthFailed;
        }
        what = L"network=" + Quote(Utf8ToWide(n.ssid));
    }
    iface.connection = c;
    Log(L"timeline " + GuidText(iface.guid) + L" profile=" + Quote(p.name) + L" " + what +
        (c.succeeds ? std::wstring(L" outcome=connected") : L" outcome=disconnected reason=" + Num(c.failReason)) +
        (c.dropAfterMs ? L" drop_after=" + Num(c.dropAfterMs) : std::wstring()));
    RefreshInterface(iface, c.startTick);
}

DWORD SimService::Connect(HANDLE handle, const GUID* guid, const WLAN_CONNECTION_PARAMETERS* params, PVOID reserved)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    Refresh(GetTickCount());
    std::wstring head = L"WlanConnect handle=" + HandleText(handle) +
                        (guid ? L" if=" + GuidText(*guid) : std::wstring(L" if=null"));
    if (params) {
        head += L" mode=" + Num(params->wlanConnectionMode) + L" profile=" +
                (params->strProfile ? Quote(params->strProfile) : std::wstring(L"null"));
        if (params->pDot11Ssid && params->pDot11Ssid->uSSIDLength <= 32) {
            head += L" " + SsidText(std::string(reinterpret_cast<const char*>(params->pDot11Ssid->ucSSID),
                                                params->pDot11Ssid->uSSIDLength));
        }
        head += L" bss=" + Num(params->dot11BssType) + L" flags=" + Num(params->dwFlags) +
                (params->pDesiredBssidList ? L" bssids=given" : L"");
    }
    auto fail = [&](DWORD r) { Log(head + Result(r)); return r; };
    if (!handle || !guid || !params || reserved) return fail(ERROR_INVALID_PARAMETER);
    DWORD bss = params->dot11BssType;
    if ((params->dwFlags & ~kConnectFlagsValid) || bss < 1 || bss > 3) return fail(ERROR_INVALID_PARAMETER);
    if (params->pDot11Ssid && params->pDot11Ssid->uSSIDLength > 32) return fail(ERROR_INVALID_PARAMETER);
    switch (params->wlanConnectionMode) {
    case wlan_connection_mode_profile:
        if (!params->strProfile || wcslen(params->strProfile) >= WLAN_MAX_NAME_LENGTH) return fail(ERROR_INVALID_PARAMETER);
        break;
    case wlan_connection_mode_temporary_profile:
        if (!params->strProfile) return fail(ERROR_INVALID_PARAMETER);
        break;
    case wlan_connection_mode_discovery_secure:
    case wlan_connection_mode_discovery_unsecure:
        if (!params->pDot11Ssid || bss == dot11_BSS_type_any) return fail(ERROR_INVALID_PARAMETER);
        break;
    default:
        return fail(ERROR_INVALID_PARAMETER);
    }
    if (!ValidHandle(handle)) return fail(ERROR_INVALID_HANDLE);
    SimInterface* iface = FindInterface(guid);
    if (!iface) return fail(ERROR_NOT_FOUND);
    if (const Fault* f = TakeFault(L"WlanConnect")) return fail(f->error);
    // Only profile mode is simulated; the tool connects with stored profiles.
    if (params->wlanConnectionMode != wlan_connection_mode_profile) return fail(ERROR_NOT_SUPPORTED);
    if (iface->lastReportedState == wlan_interface_state_not_ready) return fail(kPowerStateInvalid);
    const StoredProfile* p = nullptr;
    for (const StoredProfile& s : iface->profiles) {
        if (s.name == params->strProfile) p = &s;
    }
    if (!p) return fail(ERROR_NOT_FOUND);
    if (params->pDot11Ssid) {
        std::string ssid(reinterpret_cast<const char*>(params->pDot11Ssid->ucSSID), params->pDot11Ssid->uSSIDLength);
        if (ssid != p->ssid) return fail(ERROR_INVALID_PARAMETER);
    }
    if ((bss == dot11_BSS_type_infrastructure && p->connectionType != L"ESS") ||
        (bss == dot11_BSS_type_independent && p->connectionType != L"IBSS")) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    Log(head + Result(0));
    StoredProfile copy = *p;
    StartConnection(*iface, copy);
    return ERROR_SUCCESS;
}

DWORD SimService::Disconnect(HANDLE handle, const GUID* guid, PVOID reserved)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    Refresh(GetTickCount());
    std::wstring head = L"WlanDisconnect handle=" + HandleText(handle) +
                        (guid ? L" if=" + GuidText(*guid) : std::wstring(L" if=null"));
    if (!handle || !guid || reserved) { Log(head + Result(ERROR_INVALID_PARAMETER)); return ERROR_INVALID_PARAMETER; }
    if (!ValidHandle(handle)) { Log(head + Result(ERROR_INVALID_HANDLE)); return ERROR_INVALID_HANDLE; }
    SimInterface* iface = FindInterface(guid);
    if (!iface) { Log(head + Result(ERROR_NOT_FOUND)); return ERROR_NOT_FOUND; }
    if (const Fault* f = TakeFault(L"WlanDisconnect")) { Log(head + Result(f->error)); return f->error; }
    Log(head + Result(0));
    SetInterfaceState(guid, iface->lastReportedState == wlan_interface_state_not_ready
                                ? wlan_interface_state_not_ready : wlan_interface_state_disconnected);
    return ERROR_SUCCESS;
}

DWORD SimService::ReasonCodeToString(DWORD code, DWORD size, PWCHAR buffer, PVOID reserved)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    std::wstring head = L"WlanReasonCodeToString code=" + Num(code) + L" size=" + Num(size);
    if (!buffer || size == 0 || reserved) { Log(head + Result(ERROR_INVALID_PARAMETER)); return ERROR_INVALID_PARAMETER; }
    if (const Fault* f = TakeFault(L"WlanReasonCodeToString")) { Log(head + Result(f->error)); return f->error; }
    const wchar_t* text = ReasonText(code);
    size_t n = wcslen(text);
    if (n > size - 1) n = size - 1;
    wmemcpy(buffer, text, n);
    buffer[n] = L'\0';
    Log(head + Result(0));
    return ERROR_SUCCESS;
}

void SimService::FreeMemory(PVOID memory)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    std::wstring head = L"WlanFreeMemory ptr=" + HandleText(memory);
    if (!memory) { Log(head + L" -> ignored"); return; }
    if (m_blocks.erase(memory)) {
        m_freed.insert(memory);
        HeapFree(GetProcessHeap(), 0, memory);
        Log(head + L" -> freed");
        return;
    }
    // Not ours or already freed: recorded, and the pointer is left alone so a
    // fault in the caller does not corrupt the heap.
    ++m_freeErrors;
    Log(head + (m_freed.count(memory) ? L" -> error double-free" : L" -> error foreign-pointer"));
}

// ---- Control ----------------------------------------------------------------

bool SimService::SetInterfaceState(const GUID* guid, DWORD state)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    if (!guid || state > 7) return false;
    SimInterface* iface = FindInterface(guid);
    if (!iface) return false;
    iface->connection = Connection();
    iface->state = state;
    if (state != wlan_interface_state_connected) {
        for (SimNetwork& n : iface->networks) n.connected = false;
    }
    RefreshInterface(*iface, GetTickCount());
    return true;
}

bool SimService::GetProfile(const GUID* guid, const std::wstring& name, StoredProfile& profile, bool& keyMatches,
                            bool& eapMatches)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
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
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    const Fault* f = TakeFault(L"IsNetworkAlive");
    return f ? f->error : 0;
}

bool SimService::ConnectedTick(const GUID* guid, DWORD& tick)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    SimInterface* iface = guid ? FindInterface(guid) : nullptr;
    if (!iface || !iface->connection.started || !iface->connection.succeeds) return false;
    DWORD at = iface->connection.startTick;
    for (const TimelineStep& s : iface->connection.steps) at += s.durationMs;
    tick = at;
    return true;
}

bool SimService::NetworkAlive()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    DWORD now = GetTickCount();
    Refresh(now);
    for (const SimInterface& i : m_scenario.interfaces) {
        if (i.vanished || i.lastReportedState != wlan_interface_state_connected) continue;
        const Connection& c = i.connection;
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
