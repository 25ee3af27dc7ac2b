#include "simwlan/StoredProfileXml.h"

#include "simwlan/ScenarioParser.h"
#include "win/HexText.h"
#include "win/WlanSdkNames.h"

#include <cwchar>

namespace wlansim {

namespace {

// The 802.1X part of a profile given by fields: PEAP / MS-CHAP v2 as in
// Microsoft's "WPA2-Enterprise with PEAP-MSCHAPv2 Profile Sample".
const wchar_t kPeapOneX[] =
    L"<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><EAPConfig>"
    L"<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\">"
    L"<EapMethod><Type xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">25</Type>"
    L"<AuthorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</AuthorId></EapMethod>"
    L"<Config><Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\"><Type>25</Type>"
    L"<EapType xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\">"
    L"<Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\"><Type>26</Type>"
    L"<EapType xmlns=\"http://www.microsoft.com/provisioning/MsChapV2ConnectionPropertiesV1\">"
    L"<UseWinLogonCredentials>false</UseWinLogonCredentials></EapType></Eap>"
    L"</EapType></Eap></Config></EapHostConfig></EAPConfig></OneX>";

// The SSID goes as hex (and as name when it is printable ASCII), as the
// service stores it.
std::wstring BuiltXml(const StoredProfile& p)
{
    std::wstring xml =
        L"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
        L"<name>" +
        p.name + L"</name><SSIDConfig><SSID><hex>" + HexText(p.ssid) + L"</hex>";
    bool ascii = !p.ssid.empty();
    for (unsigned char c : p.ssid) ascii = ascii && c >= 0x20 && c < 0x7F;
    if (ascii) xml += L"<name>" + Utf8ToWide(p.ssid) + L"</name>";
    xml += L"</SSID></SSIDConfig><connectionType>" + p.connectionType +
           L"</connectionType><MSM><security>"
           L"<authEncryption><authentication>" +
           p.authentication + L"</authentication><encryption>" + p.encryption + L"</encryption><useOneX>" +
           (p.useOneX ? L"true" : L"false") + L"</useOneX></authEncryption>";
    if (p.hasKey) {
        xml += L"<sharedKey><keyType>passPhrase</keyType><protected>false</protected><keyMaterial>" + p.key +
               L"</keyMaterial></sharedKey>";
    }
    if (p.useOneX) xml += kPeapOneX;
    xml += L"</security></MSM></WLANProfile>";
    return xml;
}

// The service's encrypted form stands as an opaque hex blob.
std::wstring WithKeyEncrypted(std::wstring xml)
{
    const std::wstring open = L"<keyMaterial>";
    size_t from = xml.find(open);
    size_t to = xml.find(L"</keyMaterial>");
    if (from == std::wstring::npos || to == std::wstring::npos || to < from) return xml;
    from += open.size();
    xml.replace(from, to - from, L"01000000D08C9DDF0115D1118C7A00C04FC297EB");
    const std::wstring plain = L"<protected>false</protected>";
    size_t prot = xml.find(plain);
    if (prot != std::wstring::npos) xml.replace(prot, plain.size(), L"<protected>true</protected>");
    return xml;
}

}  // namespace

std::wstring XmlForCaller(const StoredProfile& p)
{
    return WithKeyEncrypted(p.xml.empty() ? BuiltXml(p) : p.xml);
}

std::wstring XmlWithPlainKey(const StoredProfile& p)
{
    return p.xml.empty() ? BuiltXml(p) : p.xml;
}

DWORD GrantedAccess(const StoredProfile& p)
{
    DWORD access = WLAN_READ_ACCESS | WLAN_EXECUTE_ACCESS;
    if (!(p.flags & WLAN_PROFILE_GROUP_POLICY)) access |= WLAN_WRITE_ACCESS;
    return access;
}

}  // namespace wlansim
