#include "report/DiagnosticReport.h"

#include "institution/EapConfigReader.h"
#include "report/ReportFile.h"
#include "report/SecretScrub.h"
#include "win/WlanSdkNames.h"
#include "wlan/NetworkList.h"

#include <objbase.h>

namespace {

std::wstring Number(DWORD value)
{
    return std::to_wstring(value);
}

// Win32 codes in decimal, HRESULTs and NTSTATUS values in hex, as Microsoft's pages list them.
std::wstring ErrorText(DWORD error)
{
    if ((error & 0x80000000u) == 0) return Number(error);
    wchar_t text[16] = {};
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(error));
    return text;
}

std::wstring Unreadable(const ReportHeadings& headings, const std::wstring& what, DWORD error)
{
    std::wstring text = headings.unreadable;
    const size_t whatAt = text.find(L"{0}");
    if (whatAt != std::wstring::npos) text.replace(whatAt, 3, what);
    const size_t codeAt = text.find(L"{1}");
    if (codeAt != std::wstring::npos) text.replace(codeAt, 3, ErrorText(error));
    return text + L"\n";
}

std::wstring Heading(const std::wstring& heading)
{
    return L"\n== " + heading + L" ==\n";
}

std::wstring OrUnknown(const std::wstring& value)
{
    return value.empty() ? std::wstring(L"(unknown)") : value;
}

std::wstring WindowsSection(const WindowsVersion& v)
{
    std::wstring text = L"product: " + OrUnknown(WindowsProductText(v)) + L"\n";
    text += L"version: " + Number(v.major) + L"." + Number(v.minor) + L"." + Number(v.build);
    if (v.revision != 0) text += L"." + Number(v.revision);
    text += L"\nedition: " + OrUnknown(v.editionId) + L"\n";
    text += L"release: " + OrUnknown(v.displayVersion) + L"\n";
    return text;
}

// What the service answered to the calls Windows gates behind the location
// consent: ERROR_ACCESS_DENIED means it is not given.
std::wstring LocationLine(const WlanSnapshot& wlan)
{
    bool denied = false, allowed = false;
    for (const InterfaceSnapshot& i : wlan.interfaces) {
        denied = denied || i.networksError == ERROR_ACCESS_DENIED;
        allowed = allowed || i.networksError == ERROR_SUCCESS;
    }
    if (denied) return L"location consent: denied (WlanGetAvailableNetworkList -> 5 ERROR_ACCESS_DENIED)\n";
    if (allowed) return L"location consent: allowed (WlanGetAvailableNetworkList -> 0)\n";
    return L"location consent: unknown (no network list was read)\n";
}

std::wstring SecuritySection(const ReportInputs& in, const ReportHeadings& headings)
{
    std::wstring text;
    switch (in.credentialGuard.state) {
    case CredentialGuard::Running: text = L"Credential Guard: running\n"; break;
    case CredentialGuard::NotRunning: text = L"Credential Guard: not running\n"; break;
    case CredentialGuard::Unknown:
        text = L"Credential Guard: off or unknown (Win32_DeviceGuard not available)\n";
        text += Unreadable(headings, L"root\\Microsoft\\Windows\\DeviceGuard Win32_DeviceGuard",
                           static_cast<DWORD>(in.credentialGuard.error));
        break;
    }
    return text + LocationLine(in.wlan);
}

std::wstring GuidText(const GUID& guid)
{
    wchar_t text[40] = {};
    return StringFromGUID2(guid, text, 40) > 0 ? std::wstring(text) : std::wstring();
}

std::wstring DriverLine(const InterfaceDriver& d, const ReportHeadings& headings)
{
    if (!d.found) return L"  driver: " + Unreadable(headings, L"the driver key", d.error);
    return L"  driver: " + OrUnknown(d.description) + L"; provider " + OrUnknown(d.provider) + L"; version " +
           OrUnknown(d.version) + L"; date " + OrUnknown(d.date) + L"\n";
}

std::wstring InterfacesSection(const ReportInputs& in, const ReportHeadings& headings)
{
    if (in.wlan.openError != ERROR_SUCCESS) return Unreadable(headings, L"WlanOpenHandle", in.wlan.openError);
    if (in.wlan.enumError != ERROR_SUCCESS) return Unreadable(headings, L"WlanEnumInterfaces", in.wlan.enumError);
    if (in.wlan.interfaces.empty()) return L"(none)\n";
    std::wstring text;
    for (size_t i = 0; i < in.wlan.interfaces.size(); ++i) {
        const InterfaceSnapshot& s = in.wlan.interfaces[i];
        text += s.description + L" " + GuidText(s.guid) + L"\n  state: " + InterfaceStateName(s.state) + L"\n";
        if (i < in.drivers.size()) text += DriverLine(in.drivers[i], headings);
    }
    return text;
}

std::wstring NetworksSection(const ReportInputs& in, const ReportHeadings& headings)
{
    std::wstring text;
    for (const InterfaceSnapshot& s : in.wlan.interfaces) {
        text += s.description + L":\n";
        if (s.networksError != ERROR_SUCCESS) {
            text += L"  " + Unreadable(headings, L"WlanGetAvailableNetworkList", s.networksError);
            continue;
        }
        if (s.networks.empty()) text += L"  (none)\n";
        for (const NetworkEntry& n : s.networks) {
            text += L"  \"" + n.ssid + L"\" auth=" + AuthAlgorithmName(n.authAlgorithm) +
                    L" cipher=" + CipherAlgorithmName(n.cipherAlgorithm) +
                    L" signal=" + Number(n.signalQuality) + L"%" + (n.connected ? L" connected" : L"") +
                    (n.hasProfile ? L" profile=\"" + n.profileName + L"\"" : std::wstring(L" profile=none")) + L"\n";
        }
    }
    return text.empty() ? std::wstring(L"(none)\n") : text;
}

std::wstring ProfilesSection(const ReportInputs& in, const ReportHeadings& headings)
{
    std::wstring text;
    for (const InterfaceSnapshot& s : in.wlan.interfaces) {
        if (s.profileListError != ERROR_SUCCESS)
            text += s.description + L": " + Unreadable(headings, L"WlanGetProfileList", s.profileListError);
        for (const StoredProfileCopy& p : s.profiles) {
            text += L"-- \"" + p.name + L"\" (" + s.description + L")";
            if (p.error != ERROR_SUCCESS) {
                text += L": " + Unreadable(headings, L"WlanGetProfile", p.error);
                continue;
            }
            const bool groupPolicy = (p.flags & WLAN_PROFILE_GROUP_POLICY) != 0;
            const bool perUser = (p.flags & WLAN_PROFILE_USER) != 0;
            text += groupPolicy ? L" group policy" : perUser ? L" this user" : L" all users";
            text += L"\n" + p.xml + L"\n";
        }
    }
    return text.empty() ? std::wstring(L"(none)\n") : text;
}

std::wstring InstitutionSection(const ReportInputs& in)
{
    if (in.institutionPath.empty()) return L"(none)\n";
    std::wstring text = L"file: " + in.institutionPath + L"\n";
    if (in.institution.status != EapConfigStatus::Ok) return text + L"not used: " + in.institutionRefusal + L"\n";
    const EapConfig& c = in.institution.config;
    text += L"institution: " + OrUnknown(c.displayName) + L"\n";
    std::wstring networks;
    for (const std::wstring& ssid : c.ssids) networks += (networks.empty() ? L"" : L", ") + ssid;
    text += L"networks: " + networks + L"\nservers: " + c.ServerNames() + L"\n";
    for (const std::wstring& root : c.rootThumbprints) text += L"root CA: " + root + L"\n";
    if (c.rootExpiresSoon != 0) text += L"root CA expires soon: " + CertificateDateText(c.rootExpiresSoon) + L"\n";
    text += L"helpdesk: email " + OrUnknown(c.helpdesk.email) + L"; phone " + OrUnknown(c.helpdesk.phone) +
            L"; web " + OrUnknown(c.helpdesk.web) + L"\n";
    return text;
}

std::wstring EventsSection(const WlanEventLog& events, const ReportHeadings& headings)
{
    if (!events.read) return Unreadable(headings, kWlanEventChannel, events.error);
    if (events.lines.empty()) return L"(none)\n";
    std::wstring text;
    for (const std::wstring& line : events.lines) text += line + L"\n";
    return text;
}

}  // namespace

ReportInputs GatherReport(const ReportSources& sources)
{
    ReportInputs in;
    in.toolVersion = sources.toolVersion;
    in.windows = ReadWindowsVersion();
    in.credentialGuard = ReadCredentialGuard();
    in.wlan = TakeWlanSnapshot();
    for (const InterfaceSnapshot& s : in.wlan.interfaces) in.drivers.push_back(ReadInterfaceDriver(s.guid));
    in.logPath = sources.logPath;
    std::wstring log;
    in.logError = ReadTextFile(sources.logPath, log);
    in.log = ScrubSecrets(log);
    in.events = ReadWlanEventLog();
    in.institutionPath = sources.institutionPath;
    if (!in.institutionPath.empty()) in.institution = ReadEapConfigFile(in.institutionPath, UserLanguageTag());
    return in;
}

std::wstring ComposeReport(const ReportInputs& in, const ReportHeadings& headings)
{
    std::wstring text = headings.title + L"\n";
    text += Heading(headings.tool) + L"Orvane " + in.toolVersion + L"\n";
    text += Heading(headings.windows) + WindowsSection(in.windows);
    text += Heading(headings.security) + SecuritySection(in, headings);
    text += Heading(headings.interfaces) + InterfacesSection(in, headings);
    text += Heading(headings.networks) + NetworksSection(in, headings);
    text += Heading(headings.profiles) + ProfilesSection(in, headings);
    text += Heading(headings.institution) + InstitutionSection(in);
    text += Heading(headings.events) + EventsSection(in.events, headings);
    text += Heading(headings.log);
    text += in.logError == ERROR_SUCCESS ? in.log : Unreadable(headings, in.logPath, in.logError);
    // Line ends as Notepad wants them.
    std::wstring crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (wchar_t c : text) {
        if (c == L'\n' && (crlf.empty() || crlf.back() != L'\r')) crlf += L'\r';
        crlf += c;
    }
    return crlf;
}
