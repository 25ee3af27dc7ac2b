// WlanGetProfile: what the service hands back of a stored profile.
#include "simwlan/SimService.h"

#include "simwlan/ScenarioParser.h"
#include "win/WlanSdkNames.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace wlansim {

namespace {

// Access rights of "WlanGetProfile" (wlanapi.h of the SDK; MinGW lacks them).
const DWORD kReadAccess = 0x00020001;      // WLAN_READ_ACCESS
const DWORD kExecuteAccess = 0x00020021;   // WLAN_EXECUTE_ACCESS
const DWORD kWriteAccess = 0x00070023;     // WLAN_WRITE_ACCESS

std::wstring Handle(HANDLE h)
{
    wchar_t buf[32];
    swprintf(buf, 32, L"%#llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(h)));
    return buf;
}

std::wstring HexText(const std::string& bytes)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// A profile the scenario stored from its fields alone: the XML a service
// would keep for them (the SSID always as hex and name, as the service
// stores it).
std::wstring BuiltXml(const StoredProfile& p)
{
    std::wstring xml = L"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
                       L"<name>" + p.name + L"</name><SSIDConfig><SSID><hex>" + HexText(p.ssid) + L"</hex>";
    bool ascii = true;
    for (unsigned char c : p.ssid) ascii = ascii && c >= 0x20 && c < 0x7F;
    if (ascii && !p.ssid.empty()) xml += L"<name>" + Utf8ToWide(p.ssid) + L"</name>";
    xml += L"</SSID></SSIDConfig><connectionType>" + p.connectionType + L"</connectionType><MSM><security>"
           L"<authEncryption><authentication>" + p.authentication + L"</authentication><encryption>" +
           p.encryption + L"</encryption><useOneX>" + (p.useOneX ? L"true" : L"false") +
           L"</useOneX></authEncryption>";
    if (p.hasKey) {
        xml += L"<sharedKey><keyType>passPhrase</keyType><protected>false</protected><keyMaterial>" + p.key +
               L"</keyMaterial></sharedKey>";
    }
    xml += L"</security></MSM></WLANProfile>";
    return xml;
}

// "WlanGetProfile": the keyMaterial comes back encrypted unless the caller
// asks for the plain key and holds the right to it, which a user's desktop
// program does not; the service's encrypted form is an opaque hex blob.
std::wstring WithKeyEncrypted(std::wstring xml)
{
    size_t open = xml.find(L"<keyMaterial>");
    size_t close = xml.find(L"</keyMaterial>");
    if (open == std::wstring::npos || close == std::wstring::npos || close < open) return xml;
    open += wcslen(L"<keyMaterial>");
    xml.replace(open, close - open, L"01000000D08C9DDF0115D1118C7A00C04FC297EB");
    size_t prot = xml.find(L"<protected>false</protected>");
    if (prot != std::wstring::npos) xml.replace(prot, wcslen(L"<protected>false</protected>"), L"<protected>true</protected>");
    return xml;
}

}  // namespace

DWORD SimService::GetProfileXml(HANDLE handle, const GUID* guid, LPCWSTR name, PVOID reserved, LPWSTR* xml,
                                DWORD* flags, DWORD* access)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    EnsureLoaded();
    std::wstring head = L"WlanGetProfile handle=" + Handle(handle) +
                        (guid ? L" if=" + GuidText(*guid) : std::wstring(L" if=null")) +
                        L" name=" + (name ? L"\"" + std::wstring(name) + L"\"" : std::wstring(L"null"));
    if (!handle || !guid || !name || reserved || !xml) {
        Log(head + L" -> " + std::to_wstring(ERROR_INVALID_PARAMETER));
        return ERROR_INVALID_PARAMETER;
    }
    if (!ValidHandle(handle)) { Log(head + L" -> " + std::to_wstring(ERROR_INVALID_HANDLE)); return ERROR_INVALID_HANDLE; }
    SimInterface* iface = FindInterface(guid);
    if (!iface) { Log(head + L" -> " + std::to_wstring(ERROR_NOT_FOUND)); return ERROR_NOT_FOUND; }
    if (const Fault* f = TakeFault(L"WlanGetProfile")) {
        Log(head + L" -> " + std::to_wstring(f->error));
        return f->error;
    }
    const StoredProfile* p = nullptr;
    for (const StoredProfile& s : iface->profiles) {
        if (s.name == name) p = &s;
    }
    if (!p) { Log(head + L" -> " + std::to_wstring(ERROR_NOT_FOUND)); return ERROR_NOT_FOUND; }
    std::wstring text = WithKeyEncrypted(p->xml.empty() ? BuiltXml(*p) : p->xml);
    auto* out = static_cast<wchar_t*>(Allocate((text.size() + 1) * sizeof(wchar_t)));
    if (!out) { Log(head + L" -> " + std::to_wstring(ERROR_NOT_ENOUGH_MEMORY)); return ERROR_NOT_ENOUGH_MEMORY; }
    memcpy(out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    *xml = out;
    if (flags) *flags = p->flags;
    // Read and execute; write only on the user's own profiles and on
    // all-user profiles that no policy holds.
    if (access) {
        *access = kReadAccess | kExecuteAccess;
        if (!(p->flags & WLAN_PROFILE_GROUP_POLICY)) *access |= kWriteAccess;
    }
    Log(head + L" -> 0 flags=" + std::to_wstring(p->flags));
    return ERROR_SUCCESS;
}

}  // namespace wlansim
