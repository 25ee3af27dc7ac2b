#include "simwlan/ScenarioParser.h"

#include "simwlan/OnexResult.h"
#include "simwlan/ProfileValidator.h"
#include "win/WlanSdkNames.h"

#include "simwlan/WlanSimControl.h"
#include "win/ScopedOwner.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace wlansim {

static int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool ParseGuid(const std::wstring& text, GUID& guid)
{
    // {8-4-4-4-12}
    if (text.size() != 38 || text[0] != L'{' || text[37] != L'}') return false;
    static const int kDash[] = {9, 14, 19, 24};
    for (int d : kDash) {
        if (text[static_cast<size_t>(d)] != L'-') return false;
    }
    unsigned char bytes[16];
    int b = 0;
    for (size_t i = 1; i < 37 && b < 16;) {
        if (text[i] == L'-') {
            ++i;
            continue;
        }
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[b++] = static_cast<unsigned char>(hi * 16 + lo);
        i += 2;
    }
    if (b != 16) return false;
    guid.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    guid.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
    return true;
}

std::wstring GuidText(const GUID& g)
{
    wchar_t buf[40];
    swprintf(buf, 40, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned long>(g.Data1),
             g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
             g.Data4[7]);
    return buf;
}

static const wchar_t* const kStateNames[] = {L"not_ready",     L"connected",     L"ad_hoc_network_formed",
                                             L"disconnecting", L"disconnected",  L"associating",
                                             L"discovering",   L"authenticating"};

const wchar_t* StateName(DWORD state)
{
    return state <= wlan_interface_state_authenticating ? kStateNames[state] : L"invalid";
}

namespace {

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Decimal, or hex after 0x/0X. A leading zero is just a zero: "010" is ten,
// not the octal eight a C parser would read.
bool ParseNumber(const std::string& v, DWORD& out)
{
    bool hex = v.size() > 1 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
    size_t at = hex ? 2 : 0;
    if (at >= v.size()) return false;
    unsigned long long n = 0;
    for (; at < v.size(); ++at) {
        int digit = HexDigit(static_cast<wchar_t>(static_cast<unsigned char>(v[at])));
        if (digit < 0 || (!hex && digit > 9)) return false;
        n = n * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        if (n > 0xFFFFFFFFull) return false;
    }
    out = static_cast<DWORD>(n);
    return true;
}

bool ParseBool(const std::string& v, bool& out)
{
    if (v == "yes" || v == "true" || v == "1") {
        out = true;
        return true;
    }
    if (v == "no" || v == "false" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

bool ParseState(const std::string& v, DWORD& out)
{
    std::wstring w = Utf8ToWide(v);
    for (DWORD i = 0; i <= wlan_interface_state_authenticating; ++i) {
        if (w == kStateNames[i]) {
            out = i;
            return true;
        }
    }
    return ParseNumber(v, out) && out <= wlan_interface_state_authenticating;
}

bool ParseNamed(const std::string& v, const char* const* names, const DWORD* codes, size_t n, DWORD& out)
{
    for (size_t i = 0; i < n; ++i) {
        if (v == names[i]) {
            out = codes[i];
            return true;
        }
    }
    return ParseNumber(v, out);
}

bool ParseAuth(const std::string& v, DWORD& out)
{
    static const char* const kNames[] = {"open",    "shared", "WPA",          "WPAPSK",   "WPA_NONE", "WPA2",
                                         "WPA2PSK", "WPA3",   "WPA3_ENT_192", "WPA3_SAE", "OWE",      "WPA3_ENT"};
    static const DWORD kCodes[] = {DOT11_AUTH_ALGO_80211_OPEN,   DOT11_AUTH_ALGO_80211_SHARED_KEY,
                                   DOT11_AUTH_ALGO_WPA,          DOT11_AUTH_ALGO_WPA_PSK,
                                   DOT11_AUTH_ALGO_WPA_NONE,     DOT11_AUTH_ALGO_RSNA,
                                   DOT11_AUTH_ALGO_RSNA_PSK,     DOT11_AUTH_ALGO_WPA3,
                                   DOT11_AUTH_ALGO_WPA3_ENT_192, DOT11_AUTH_ALGO_WPA3_SAE,
                                   DOT11_AUTH_ALGO_OWE,          DOT11_AUTH_ALGO_WPA3_ENT};
    return ParseNamed(v, kNames, kCodes, 12, out);
}

bool ParseCipher(const std::string& v, DWORD& out)
{
    static const char* const kNames[] = {"none",      "WEP40", "TKIP", "CCMP",     "AES",     "WEP104",
                                         "USE_GROUP", "WEP",   "GCMP", "GCMP_256", "CCMP_256"};
    static const DWORD kCodes[] = {DOT11_CIPHER_ALGO_NONE,          DOT11_CIPHER_ALGO_WEP40,   DOT11_CIPHER_ALGO_TKIP,
                                   DOT11_CIPHER_ALGO_CCMP,          DOT11_CIPHER_ALGO_CCMP,    DOT11_CIPHER_ALGO_WEP104,
                                   DOT11_CIPHER_ALGO_WPA_USE_GROUP, DOT11_CIPHER_ALGO_WEP,     DOT11_CIPHER_ALGO_GCMP,
                                   DOT11_CIPHER_ALGO_GCMP_256,      DOT11_CIPHER_ALGO_CCMP_256};
    return ParseNamed(v, kNames, kCodes, 11, out);
}

bool ParseHexBytes(const std::string& v, std::string& out)
{
    std::string digits;
    for (char c : v) {
        if (c == ' ' || c == ':' || c == '-') continue;
        digits += c;
    }
    if (digits.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        int hi = HexDigit(static_cast<wchar_t>(digits[i]));
        int lo = HexDigit(static_cast<wchar_t>(digits[i + 1]));
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

bool ParseTimeline(const std::string& v, std::vector<TimelineStep>& out)
{
    out.clear();
    size_t pos = 0;
    while (pos <= v.size()) {
        size_t comma = v.find(',', pos);
        std::string item = Trim(v.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (!item.empty()) {
            size_t colon = item.find(':');
            if (colon == std::string::npos) return false;
            TimelineStep step;
            if (!ParseState(Trim(item.substr(0, colon)), step.state)) return false;
            if (!ParseNumber(Trim(item.substr(colon + 1)), step.durationMs)) return false;
            out.push_back(step);
        }
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return true;
}

// A SHA-1 thumbprint: exactly 40 hex digits.
bool ParseThumbprint(const std::string& v, std::wstring& out)
{
    if (v.size() != 40) return false;
    for (char c : v) {
        if (HexDigit(static_cast<wchar_t>(static_cast<unsigned char>(c))) < 0) return false;
    }
    out = Utf8ToWide(v);
    return true;
}

// Comma-separated thumbprints; an empty value is an empty store.
bool ParseThumbprints(const std::string& v, std::vector<std::wstring>& out)
{
    out.clear();
    if (v.empty()) return true;
    size_t pos = 0;
    while (true) {
        size_t comma = v.find(',', pos);
        std::wstring thumbprint;
        if (!ParseThumbprint(Trim(v.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos)),
                             thumbprint)) {
            return false;
        }
        out.push_back(thumbprint);
        if (comma == std::string::npos) return true;
        pos = comma + 1;
    }
}

class Parser {
public:
    explicit Parser(Scenario& s) : m_s(s) {}

    bool Line(const std::string& raw, std::wstring& error)
    {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') return true;
        if (line[0] == '[') {
            if (line.back() != ']') return Fail(error, L"unterminated section header");
            return Section(line.substr(1, line.size() - 2), error);
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) return Fail(error, L"expected key = value");
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        bool ok = false;
        switch (m_section) {
        case 1: ok = InterfaceKey(key, value); break;
        case 2: ok = NetworkKey(key, value); break;
        case 3: ok = ProfileKey(key, value); break;
        case 4: ok = FaultKey(key, value); break;
        case 5: ok = LocationKey(key, value); break;
        case 6: ok = WindowsKey(key, value); break;
        case 7: ok = AdapterKey(key, value); break;
        default: return Fail(error, L"key outside a section");
        }
        if (!ok) return Fail(error, L"bad key or value: " + Utf8ToWide(key));
        return true;
    }

    bool Finish(std::wstring& error)
    {
        if (!EndSection(error)) return false;
        for (size_t k = 0; k < m_s.faults.size(); ++k) {
            const Fault& f = m_s.faults[k];
            lineNumber = m_faultLines[k];
            if (f.call.empty()) return Fail(error, L"a [fault] needs call");
            if (!IsFaultableCall(f.call)) return Fail(error, L"a [fault] names no simulated call: " + f.call);
            // A fault with error 0 would make the call report success while
            // doing nothing, which no real service does.
            if (!f.listMode && f.error == 0) return Fail(error, L"a [fault] needs a non-zero error or a list");
            if (f.listMode && !IsListCall(f.call)) {
                return Fail(error, L"list faults apply only to WlanEnumInterfaces, WlanGetAvailableNetworkList "
                                   L"and WlanGetProfileList, not " +
                                       f.call);
            }
        }
        return true;
    }

    int lineNumber = 0;

private:
    bool Fail(std::wstring& error, const std::wstring& what)
    {
        error = L"line " + std::to_wstring(lineNumber) + L": " + what;
        return false;
    }

    // Checks of a [network] that need all its keys, when the section ends.
    bool EndSection(std::wstring& error)
    {
        if (m_section != 2) return true;
        const SimNetwork& n = m_s.interfaces[m_target].networks.back();
        if (n.refusingAps > 0 && n.refusingAps >= n.bssCount) {
            const int here = lineNumber;
            lineNumber = m_networkLine;
            Fail(error, L"refusing_aps must leave one access point of bss_count to take the attempt");
            lineNumber = here;
            return false;
        }
        if (n.onexResult != Onex::Auto && n.outcome != Outcome::Auto) {
            const int here = lineNumber;
            lineNumber = m_networkLine;
            Fail(error, L"onex_result decides the outcome itself: outcome must be auto");
            lineNumber = here;
            return false;
        }
        return true;
    }

    bool Section(const std::string& name, std::wstring& error)
    {
        if (!EndSection(error)) return false;
        if (name == "interface") {
            m_s.interfaces.emplace_back();
            m_iface = m_s.interfaces.size() - 1;
            m_section = 1;
            return true;
        }
        if (name == "network" || name == "profile") {
            if (m_s.interfaces.empty()) return Fail(error, L"[" + Utf8ToWide(name) + L"] before any [interface]");
            m_target = m_iface;
            if (name == "network") {
                m_s.interfaces[m_target].networks.emplace_back();
                m_networkLine = lineNumber;
                m_section = 2;
            } else {
                m_s.interfaces[m_target].profiles.emplace_back();
                m_section = 3;
            }
            return true;
        }
        if (name == "fault") {
            m_s.faults.emplace_back();
            m_faultLines.push_back(lineNumber);
            m_section = 4;
            return true;
        }
        if (name == "location") {
            m_section = 5;
            return true;
        }
        if (name == "windows") {
            if (m_windowsSeen) return Fail(error, L"[windows] may come only once");
            m_windowsSeen = true;
            m_section = 6;
            return true;
        }
        if (name == "adapter") {
            m_s.adapters.emplace_back();
            m_section = 7;
            return true;
        }
        return Fail(error, L"unknown section");
    }

    bool AdapterKey(const std::string& k, const std::string& v)
    {
        OtherAdapter& a = m_s.adapters.back();
        if (k == "kind") {
            if (v == "wired")
                a.kind = OtherAdapter::Kind::Wired;
            else if (v == "vpn")
                a.kind = OtherAdapter::Kind::Vpn;
            else
                return false;
            return true;
        }
        if (k == "up") return ParseBool(v, a.up);
        return false;
    }

    bool LocationKey(const std::string& k, const std::string& v)
    {
        LocationSetting& l = m_s.location;
        if (k == "access") {
            if (v == "allowed")
                l.allowed = true;
            else if (v == "denied")
                l.allowed = false;
            else
                return false;
            return true;
        }
        if (k == "access_file") {
            l.file = Utf8ToWide(v);
            return !l.file.empty();
        }
        return false;
    }

    bool WindowsKey(const std::string& k, const std::string& v)
    {
        WindowsSetting& w = m_s.windows;
        if (k == "version") {
            if (v != "10" && v != "11") return false;
            w.version = v == "10" ? 10 : 11;
            return true;
        }
        if (k == "user_roots") return ParseThumbprints(v, w.userRoots);
        if (k == "machine_roots") return ParseThumbprints(v, w.machineRoots);
        if (k == "credential_guard") return ParseBool(v, w.credentialGuard);
        if (k == "self_connect") return ParseBool(v, w.selfConnect);
        return false;
    }

    // A [network]/[profile] may name its interface by label; it moves there.
    bool MoveTo(const std::string& label)
    {
        for (size_t i = 0; i < m_s.interfaces.size(); ++i) {
            if (m_s.interfaces[i].label != label) continue;
            if (i == m_target) return true;
            SimInterface& from = m_s.interfaces[m_target];
            if (m_section == 2) {
                m_s.interfaces[i].networks.push_back(from.networks.back());
                from.networks.pop_back();
            } else {
                m_s.interfaces[i].profiles.push_back(from.profiles.back());
                from.profiles.pop_back();
            }
            m_target = i;
            return true;
        }
        return false;
    }

    bool InterfaceKey(const std::string& k, const std::string& v)
    {
        SimInterface& i = m_s.interfaces[m_iface];
        if (k == "id") {
            i.label = v;
            return true;
        }
        if (k == "guid") return ParseGuid(Utf8ToWide(v), i.guid);
        if (k == "description") {
            i.description = Utf8ToWide(v);
            return i.description.size() < 256;
        }
        if (k == "state") {
            bool ok = ParseState(v, i.state);
            i.lastReportedState = i.state;
            return ok;
        }
        if (k == "vanish_after_enum") return ParseNumber(v, i.vanishAfterEnum);
        if (k == "arrive_after") return ParseNumber(v, i.arriveAfterMs);
        if (k == "deny_all_user_profiles") return ParseBool(v, i.denyAllUserProfiles);
        if (k == "disconnect_delay") return ParseNumber(v, i.disconnectDelayMs);
        return false;
    }

    bool NetworkKey(const std::string& k, const std::string& v)
    {
        if (k == "interface") return MoveTo(v);
        SimNetwork& n = m_s.interfaces[m_target].networks.back();
        if (k == "ssid") {
            n.ssid = v;
            return n.ssid.size() <= 32;
        }
        if (k == "ssid_hex") return ParseHexBytes(v, n.ssid) && n.ssid.size() <= 32;
        if (k == "bss_type") {
            if (v == "infrastructure") {
                n.bssType = dot11_BSS_type_infrastructure;
                return true;
            }
            if (v == "adhoc") {
                n.bssType = dot11_BSS_type_independent;
                return true;
            }
            return ParseNumber(v, n.bssType);
        }
        if (k == "auth") return ParseAuth(v, n.auth);
        if (k == "cipher") return ParseCipher(v, n.cipher);
        if (k == "security") return ParseBool(v, n.securityEnabled);
        if (k == "connectable") return ParseBool(v, n.connectable);
        if (k == "not_connectable_reason") return ParseNumber(v, n.notConnectableReason);
        if (k == "profile") {
            n.profileName = Utf8ToWide(v);
            return n.profileName.size() < 256;
        }
        if (k == "connected") return ParseBool(v, n.connected);
        if (k == "signal") return ParseNumber(v, n.signal) && n.signal <= 100;
        if (k == "bss_count") return ParseNumber(v, n.bssCount);
        if (k == "accept_passphrase") {
            n.acceptPassphrase = Utf8ToWide(v);
            return true;
        }
        if (k == "accept_user") {
            n.acceptUser = Utf8ToWide(v);
            return true;
        }
        if (k == "accept_password") {
            n.acceptPassword = Utf8ToWide(v);
            return true;
        }
        if (k == "timeline") return ParseTimeline(v, n.timeline);
        if (k == "outcome") {
            if (v == "auto")
                n.outcome = Outcome::Auto;
            else if (v == "connected")
                n.outcome = Outcome::Connected;
            else if (v == "disconnected")
                n.outcome = Outcome::Disconnected;
            else
                return false;
            return true;
        }
        if (k == "drop_after") return ParseNumber(v, n.dropAfterMs);
        if (k == "alive") return ParseBool(v, n.alive);
        if (k == "radio_off_after") return ParseNumber(v, n.radioOffAfterMs);
        if (k == "fail_reason") return ParseNumber(v, n.failReason);
        if (k == "refusing_aps") return ParseNumber(v, n.refusingAps);
        if (k == "onex_result") return ParseOnex(v, n.onexResult) && n.onexResult != Onex::None;
        if (k == "onex_restarts") return ParseNumber(v, n.onexRestarts) && n.onexRestarts <= 10;
        if (k == "onex_eap_error_size") return ParseNumber(v, n.onexEapErrorSize) && n.onexEapErrorSize > 0;
        if (k == "self_connect_timeline")
            return ParseTimeline(v, n.selfConnectTimeline) && !n.selfConnectTimeline.empty();
        if (k == "credential_answer") {
            if (v == "enter")
                n.credentialAnswer = CredentialAnswer::Enter;
            else if (v == "cancel")
                n.credentialAnswer = CredentialAnswer::Cancel;
            else if (v == "none")
                n.credentialAnswer = CredentialAnswer::None;
            else
                return false;
            return true;
        }
        if (k == "server_root" || k == "server_cert" || k == "trust_answer" || k == "server_tod")
            return ServerKey(k, v, n);
        if (k == "server_name") {
            n.serverName = Utf8ToWide(v);
            return !n.serverName.empty() && n.serverName.size() <= 255;
        }
        return false;
    }

    // The RADIUS server's certificate and what the user answers about it.
    static bool ServerKey(const std::string& k, const std::string& v, SimNetwork& n)
    {
        if (k == "server_root") return ParseThumbprint(v, n.serverRoot);
        if (k == "server_cert") return ParseThumbprint(v, n.serverCert);
        if (k == "trust_answer") {
            if (v == "accept")
                n.trustAnswer = TrustAnswer::Accept;
            else if (v == "decline")
                n.trustAnswer = TrustAnswer::Decline;
            else if (v == "none")
                n.trustAnswer = TrustAnswer::None;
            else
                return false;
            return true;
        }
        if (k == "server_tod") {
            if (v == "strict")
                n.trustOverride = TrustOverride::Strict;
            else if (v == "tofu")
                n.trustOverride = TrustOverride::Tofu;
            else if (v == "none")
                n.trustOverride = TrustOverride::None;
            else
                return false;
            return true;
        }
        return false;
    }

    bool ProfileKey(const std::string& k, const std::string& v)
    {
        if (k == "interface") return MoveTo(v);
        StoredProfile& p = m_s.interfaces[m_target].profiles.back();
        if (k == "name") {
            p.name = Utf8ToWide(v);
            return !p.name.empty() && p.name.size() < 256;
        }
        if (k == "ssid") {
            p.ssid = v;
            return p.ssid.size() <= 32;
        }
        if (k == "ssid_hex") return ParseHexBytes(v, p.ssid) && p.ssid.size() <= 32;
        if (k == "authentication") {
            p.authentication = Utf8ToWide(v);
            return true;
        }
        if (k == "encryption") {
            p.encryption = Utf8ToWide(v);
            return true;
        }
        if (k == "onex") return ParseBool(v, p.useOneX);
        if (k == "connection_type") {
            p.connectionType = Utf8ToWide(v);
            return true;
        }
        if (k == "key") {
            p.key = Utf8ToWide(v);
            p.hasKey = true;
            return true;
        }
        if (k == "eap_user") {
            p.eapUsername = Utf8ToWide(v);
            p.hasEapUserData = true;
            return true;
        }
        if (k == "eap_password") {
            p.eapPassword = Utf8ToWide(v);
            p.hasEapUserData = true;
            return true;
        }
        if (k == "scope") {
            if (v == "all_user")
                p.flags = 0;
            else if (v == "user")
                p.flags = WLAN_PROFILE_USER;
            else if (v == "group_policy")
                p.flags = WLAN_PROFILE_GROUP_POLICY;
            else
                return false;
            return true;
        }
        if (k == "xml") return ProfileXml(Utf8ToWide(v), p);
        if (k == "auto_connect") return ParseBool(v, p.autoConnect);
        return false;
    }

    // A stored profile given as the XML its maker handed to the service: it
    // must pass the same checks, and it then decides the profile's fields.
    static bool ProfileXml(const std::wstring& xml, StoredProfile& p)
    {
        StoredProfile parsed;
        if (ValidateProfile(xml, parsed) != 0) return false;
        parsed.flags = p.flags;
        parsed.hasEapUserData = p.hasEapUserData;
        parsed.eapUsername = p.eapUsername;
        parsed.eapPassword = p.eapPassword;
        p = parsed;
        return true;
    }

    bool FaultKey(const std::string& k, const std::string& v)
    {
        Fault& f = m_s.faults.back();
        if (k == "call") {
            f.call = Utf8ToWide(v);
            return true;
        }
        if (k == "error") return ParseNumber(v, f.error);
        if (k == "at") {
            if (v == "always") {
                f.nth = 0;
                return true;
            }
            return ParseNumber(v, f.nth) && f.nth > 0;
        }
        if (k == "list") {
            if (v == "empty")
                f.listMode = WLANSIM_LIST_EMPTY;
            else if (v == "huge")
                f.listMode = WLANSIM_LIST_HUGE;
            else
                return false;
            return true;
        }
        if (k == "count") return ParseNumber(v, f.listCount);
        return false;
    }

    Scenario& m_s;
    std::vector<int> m_faultLines;
    int m_networkLine = 0;  // header line of the [network] being read
    bool m_windowsSeen = false;
    int m_section = 0;
    size_t m_iface = 0;
    size_t m_target = 0;
};

}  // namespace

bool IsListCall(const std::wstring& call)
{
    return call == L"WlanEnumInterfaces" || call == L"WlanGetAvailableNetworkList" || call == L"WlanGetProfileList";
}

bool IsFaultableCall(const std::wstring& call)
{
    static const wchar_t* const kCalls[] = {
        L"WlanOpenHandle",
        L"WlanCloseHandle",
        L"WlanEnumInterfaces",
        L"WlanGetAvailableNetworkList",
        L"WlanGetProfileList",
        L"WlanSetProfile",
        L"WlanSetProfileEapXmlUserData",
        L"WlanConnect",
        L"WlanDisconnect",
        L"WlanReasonCodeToString",
        L"IsNetworkAlive",
        L"WlanGetProfile",
        L"WlanDeleteProfile",
        L"WlanDisconnect",
        L"WlanReasonCodeToString",
        L"IsNetworkAlive",
        L"WlanRegisterNotification",
        L"WlanQueryInterface",
        L"WlanScan",
        L"WlanGetNetworkBssList",
    };
    for (const wchar_t* known : kCalls) {
        if (call == known) return true;
    }
    return false;
}

bool ParseScenario(const std::string& utf8, Scenario& out, std::wstring& error)
{
    out = Scenario();
    Parser p(out);
    size_t pos = 0;
    std::string text = utf8;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        ++p.lineNumber;
        if (!p.Line(line, error)) {
            out = Scenario();
            return false;
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    if (!p.Finish(error)) {
        out = Scenario();
        return false;
    }
    return true;
}

bool ReadScenarioFile(const std::wstring& path, Scenario& out, std::wstring& error)
{
    out = Scenario();
    CWin32Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid()) {
        error = path + L": cannot read the file";
        return false;
    }
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    file.Reset();
    std::wstring why;
    if (!ParseScenario(text, out, why)) {
        error = path + L": " + why;
        return false;
    }
    return true;
}

}  // namespace wlansim
