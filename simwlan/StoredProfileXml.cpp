#include "simwlan/StoredProfileXml.h"

#include "simwlan/ProfileValidator.h"
#include "simwlan/ScenarioParser.h"
#include "win/Thumbprint.h"
#include "win/HexText.h"
#include "win/WlanSdkNames.h"

#include <cwchar>
#include <cwctype>
#include <regex>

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

const wchar_t kPeap1Ns[] = L"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1";

std::wstring SpacedPairs(const std::wstring& hex)
{
    std::wstring out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        if (i) out += L' ';
        out += static_cast<wchar_t>(towlower(hex[i]));
        out += static_cast<wchar_t>(towlower(hex[i + 1]));
    }
    return out;
}

// The XML with the entry put in the PEAP ServerValidation, found as the
// first ServerValidation of the document (the PEAP one comes before an inner
// method's), or made as the first child of the first EapType after Config.
// The new elements declare their namespace themselves, whatever prefixes the
// document uses. Empty when neither place is there.
std::wstring WithTrustedRootCA(const std::wstring& xml, const std::wstring& value)
{
    const std::wstring entry =
        L"<TrustedRootCA xmlns=\"" + std::wstring(kPeap1Ns) + L"\">" + value + L"</TrustedRootCA>";
    std::wsmatch m;
    static const std::wregex close(L"</([A-Za-z_][-.\\w]*:)?ServerValidation\\s*>");
    static const std::wregex empty(L"<([A-Za-z_][-.\\w]*:)?ServerValidation(\\s[^>]*)?/>");
    static const std::wregex config(L"<([A-Za-z_][-.\\w]*:)?Config[\\s>/]");
    static const std::wregex eapType(L"<([A-Za-z_][-.\\w]*:)?EapType(\\s[^>]*)?>");
    if (std::regex_search(xml, m, close)) {
        std::wstring out = xml;
        return out.insert(static_cast<size_t>(m.position(0)), entry);
    }
    if (std::regex_search(xml, m, empty)) {
        const std::wstring tag = m.str(1) + L"ServerValidation";
        const std::wstring open = m.str(0).substr(0, m.length(0) - 2) + L">";
        std::wstring out = xml;
        return out.replace(static_cast<size_t>(m.position(0)), static_cast<size_t>(m.length(0)),
                           open + entry + L"</" + tag + L">");
    }
    if (!std::regex_search(xml, m, config)) return std::wstring();
    const size_t from = static_cast<size_t>(m.position(0));
    if (!std::regex_search(xml.begin() + static_cast<std::ptrdiff_t>(from), xml.end(), m, eapType))
        return std::wstring();
    const size_t at = from + static_cast<size_t>(m.position(0) + m.length(0));
    std::wstring out = xml;
    return out.insert(at,
                      L"<ServerValidation xmlns=\"" + std::wstring(kPeap1Ns) + L"\">" + entry + L"</ServerValidation>");
}

}  // namespace

bool AddLearnedServerCert(StoredProfile& p, const std::wstring& thumbprint)
{
    const std::wstring hex = NormalizeThumbprint(thumbprint);
    if (hex.empty() || !p.useOneX || p.eapType != 25) return false;
    const std::wstring xml = WithTrustedRootCA(p.xml.empty() ? BuiltXml(p) : p.xml, SpacedPairs(hex));
    StoredProfile check;
    if (xml.empty() || ValidateProfile(xml, check) != 0) return false;
    if (check.trustedRootCAs.size() != p.trustedRootCAs.size() + 1) return false;
    p.xml = xml;
    p.trustedRootCAs = check.trustedRootCAs;
    p.learnedServerCerts.push_back(hex);
    return true;
}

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
