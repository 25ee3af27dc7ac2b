#include "wlan/ProfileTemplates.h"

#include <initializer_list>

#include "win/CodePage.h"
#include "win/HexText.h"
#include "wlan/XmlEscape.h"

#include <windows.h>

namespace {

// Each %s takes the next value, already escaped or built by this file.
const wchar_t kOpenTemplate[] =
    L"<?xml version=\"1.0\"?>"
    L"<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
    L"<name>%s</name>"
    L"<SSIDConfig><SSID>%s<name>%s</name></SSID><nonBroadcast>false</nonBroadcast></SSIDConfig>"
    L"<connectionType>ESS</connectionType>"
    L"<connectionMode>manual</connectionMode>"
    L"<MSM><security><authEncryption>"
    L"<authentication>%s</authentication><encryption>%s</encryption><useOneX>false</useOneX>"
    L"</authEncryption></security></MSM>"
    L"</WLANProfile>";

const wchar_t kPersonalTemplate[] =
    L"<?xml version=\"1.0\"?>"
    L"<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
    L"<name>%s</name>"
    L"<SSIDConfig><SSID>%s<name>%s</name></SSID></SSIDConfig>"
    L"<connectionType>ESS</connectionType>"
    L"<connectionMode>auto</connectionMode>"
    L"<autoSwitch>false</autoSwitch>"
    L"<MSM><security><authEncryption>"
    L"<authentication>%s</authentication><encryption>%s</encryption><useOneX>false</useOneX>"
    L"</authEncryption>"
    L"<sharedKey><keyType>%s</keyType><protected>false</protected><keyMaterial>%s</keyMaterial></sharedKey>"
    L"</security></MSM>"
    L"</WLANProfile>";

const wchar_t kEnterpriseTemplate[] =
    L"<?xml version=\"1.0\" ?>"
    L"<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
    L"<name>%s</name>"
    L"<SSIDConfig><SSID>%s<name>%s</name></SSID><nonBroadcast>%s</nonBroadcast></SSIDConfig>"
    L"<connectionType>ESS</connectionType>"
    L"<connectionMode>auto</connectionMode>"
    L"<autoSwitch>false</autoSwitch>"
    L"<MSM><security><authEncryption>"
    L"<authentication>%s</authentication><encryption>%s</encryption><useOneX>true</useOneX>"
    L"</authEncryption>"
    L"<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\">"
    L"<cacheUserData>true</cacheUserData>"
    L"<authMode>machineOrUser</authMode>"
    L"<EAPConfig><EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\">"
    L"<EapMethod>"
    L"<Type xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">25</Type>"
    L"<VendorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorId>"
    L"<VendorType xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</VendorType>"
    L"<AuthorId xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">0</AuthorId>"
    L"</EapMethod>"
    L"<Config>"
    L"<Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\">"
    L"<Type>25</Type>"
    L"<EapType xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\">"
    L"<ServerValidation>"
    L"<DisableUserPromptForServerValidation>%s</DisableUserPromptForServerValidation>"
    L"<ServerNames>%s</ServerNames>%s"
    L"</ServerValidation>"
    L"<FastReconnect>false</FastReconnect>"
    L"<InnerEapOptional>false</InnerEapOptional>"
    L"<Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\">"
    L"<Type>26</Type>"
    L"<EapType xmlns=\"http://www.microsoft.com/provisioning/MsChapV2ConnectionPropertiesV1\">"
    L"<UseWinLogonCredentials>false</UseWinLogonCredentials>"
    L"</EapType>"
    L"</Eap>"
    L"<EnableQuarantineChecks>false</EnableQuarantineChecks>"
    L"<RequireCryptoBinding>false</RequireCryptoBinding>"
    L"<PeapExtensions>"
    L"<PerformServerValidation xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">true</PerformServerValidation>"
    L"<AcceptServerName xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">%s</AcceptServerName>%s%s"
    L"</PeapExtensions>"
    L"</EapType>"
    L"</Eap>"
    L"</Config>"
    L"</EapHostConfig></EAPConfig>"
    L"</OneX>"
    L"</security></MSM>"
    L"</WLANProfile>";

const wchar_t kCredentialsTemplate[] =
    L"<?xml version=\"1.0\"?>"
    L"<EapHostUserCredentials xmlns=\"http://www.microsoft.com/provisioning/EapHostUserCredentials\""
    L" xmlns:eapCommon=\"http://www.microsoft.com/provisioning/EapCommon\""
    L" xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapMethodUserCredentials\">"
    L"<EapMethod><eapCommon:Type>25</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId></EapMethod>"
    L"<Credentials xmlns:eapUser=\"http://www.microsoft.com/provisioning/EapUserPropertiesV1\""
    L" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    L" xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapUserPropertiesV1\""
    L" xmlns:MsPeap=\"http://www.microsoft.com/provisioning/MsPeapUserPropertiesV1\""
    L" xmlns:MsChapV2=\"http://www.microsoft.com/provisioning/MsChapV2UserPropertiesV1\">"
    L"<baseEap:Eap><baseEap:Type>25</baseEap:Type>"
    L"<MsPeap:EapType><MsPeap:RoutingIdentity>%s</MsPeap:RoutingIdentity>"
    L"<baseEap:Eap><baseEap:Type>26</baseEap:Type>"
    L"<MsChapV2:EapType><MsChapV2:Username>%s</MsChapV2:Username><MsChapV2:Password>%s</MsChapV2:Password>"
    L"<MsChapV2:LogonDomain></MsChapV2:LogonDomain></MsChapV2:EapType>"
    L"</baseEap:Eap>"
    L"</MsPeap:EapType>"
    L"</baseEap:Eap>"
    L"</Credentials>"
    L"</EapHostUserCredentials>";

// Replaces each %s of the template, in order, by the next piece. Only the
// template is scanned, so a piece holding "%s" stays as it is.
bool Fill(const wchar_t* tmpl, std::initializer_list<std::wstring> pieces, size_t capacity, std::wstring& out)
{
    std::wstring text;
    auto piece = pieces.begin();
    for (const wchar_t* p = tmpl; *p; ++p) {
        if (p[0] == L'%' && p[1] == L's' && piece != pieces.end()) {
            text += *piece++;
            ++p;
        } else {
            text += *p;
        }
    }
    if (text.size() + 1 > capacity) {
        out.clear();
        return false;
    }
    out.swap(text);
    return true;
}

std::wstring HexElement(const std::wstring& hex)
{
    return hex.empty() ? std::wstring() : L"<hex>" + hex + L"</hex>";
}

std::wstring TrustedRootElements(const ServerChecks& checks)
{
    std::wstring elements;
    for (const std::wstring& thumbprint : checks.trustedRootCAs) {
        // Only well-formed thumbprints are kept, but escape all the same:
        // nothing from outside reaches the XML unescaped.
        elements += L"<TrustedRootCA>" + XmlEscape(thumbprint) + L"</TrustedRootCA>";
    }
    return elements;
}

// PEAP identity privacy (PeapExtensionsType: after AcceptServerName, before
// PeapExtensionsV2), or nothing.
std::wstring IdentityPrivacyElement(const ProfileValues& values)
{
    if (!values.identityPrivacy) return std::wstring();
    return L"<IdentityPrivacy xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">"
           L"<EnableIdentityPrivacy>true</EnableIdentityPrivacy>"
           L"<AnonymousUserName>" +
           XmlEscape(values.anonymousUserName) + L"</AnonymousUserName></IdentityPrivacy>";
}

// "Tell user if the server's identity can't be verified": PeapExtensionsV2,
// last in PeapExtensionsType, holding the element of the V3 schema; nothing
// where Windows is not to ask at all.
std::wstring PromptWithoutRootElement(const ServerChecks& checks)
{
    if (!checks.allowPromptWithoutRoot || checks.disableUserPrompt) return std::wstring();
    return L"<PeapExtensionsV2 xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">"
           L"<AllowPromptingWhenServerCANotFound xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV3\">"
           L"true</AllowPromptingWhenServerCANotFound></PeapExtensionsV2>";
}

const wchar_t* Flag(bool value)
{
    return value ? L"true" : L"false";
}

std::wstring OrDefault(const std::wstring& value, const wchar_t* fallback)
{
    return value.empty() ? std::wstring(fallback) : XmlEscape(value);
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

}  // namespace

bool FillProfileTemplate(int kind, const ProfileValues& values, size_t capacity, std::wstring& out)
{
    const std::wstring name = XmlEscape(values.name);
    const std::wstring hex = HexElement(XmlEscape(values.ssidHex));
    switch (kind) {
    case kProfilePersonal:
        return Fill(kPersonalTemplate,
                    {name, hex, name, OrDefault(values.authentication, L"WPA2PSK"),
                     OrDefault(values.encryption, L"AES"), OrDefault(values.keyType, kKeyTypePassPhrase),
                     XmlEscape(values.password.str())},
                    capacity, out);
    case kProfileEnterprise: {
        const ServerChecks checks = values.serverChecks ? *values.serverChecks : ServerChecks();
        return Fill(kEnterpriseTemplate,
                    {name, hex, name, Flag(values.nonBroadcast), OrDefault(values.authentication, L"WPA2"),
                     OrDefault(values.encryption, L"AES"),
                     Flag(checks.disableUserPrompt), XmlEscape(checks.serverNames), TrustedRootElements(checks),
                     Flag(checks.acceptServerName), IdentityPrivacyElement(values), PromptWithoutRootElement(checks)},
                    capacity, out);
    }
    default:
        return Fill(kOpenTemplate,
                    {name, hex, name, OrDefault(values.authentication, L"open"), OrDefault(values.encryption, L"none")},
                    capacity, out);
    }
}

bool FillCredentialsTemplate(const std::wstring& routingIdentity, const std::wstring& account,
                             const std::wstring& password, size_t capacity, std::wstring& out)
{
    return Fill(kCredentialsTemplate, {XmlEscape(routingIdentity), XmlEscape(account), XmlEscape(password)}, capacity,
                out);
}

std::wstring RoutingIdentityFor(const std::wstring& account, const std::wstring& networkName)
{
    const size_t at = account.rfind(L'@');
    if (at == std::wstring::npos || at + 1 >= account.size()) return networkName;
    return L"anonymous@" + account.substr(at + 1);
}

const wchar_t* KeyTypeForPassword(const std::wstring& password, bool passPhraseOnly)
{
    if (password.size() == 64 && !passPhraseOnly) {
        bool hex = true;
        for (wchar_t c : password) hex = hex && IsHexDigit(c);
        if (hex) return kKeyTypeNetworkKey;
    }
    if (password.size() < 8 || password.size() > 63) return nullptr;
    for (wchar_t c : password) {
        if (c < 0x20 || c > 0x7E) return nullptr;
    }
    return kKeyTypePassPhrase;
}

std::wstring ProfileNameFor(const std::wstring& networkName)
{
    std::wstring name = networkName;
    for (wchar_t& c : name) {
        if (c < 0x20) c = static_cast<wchar_t>(0x2400 + c);
    }
    return name;
}

std::wstring ProfileNameForNetwork(const std::wstring& ansiName, const unsigned char* bytes, uint32_t length)
{
    if (bytes && length > 0 && length <= 32) {
        std::wstring text;
        if (CodePageToWide(CP_UTF8, reinterpret_cast<const char*>(bytes), length, text, MB_ERR_INVALID_CHARS)) {
            return ProfileNameFor(text);
        }
    }
    return ProfileNameFor(ansiName);
}

std::wstring SsidHexForProfile(const std::wstring& name, const unsigned char* bytes, uint32_t length)
{
    if (!bytes || length == 0 || length > 32) return std::wstring();
    bool plainAscii = name.size() == length;
    for (uint32_t i = 0; plainAscii && i < length; ++i) {
        plainAscii = bytes[i] >= 0x20 && bytes[i] <= 0x7E && name[i] == static_cast<wchar_t>(bytes[i]);
    }
    if (plainAscii) return std::wstring();
    return HexText(bytes, length);
}
