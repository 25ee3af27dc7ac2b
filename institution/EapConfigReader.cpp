#include "institution/EapConfigReader.h"

#include <windows.h>

#include <cwctype>

#include "institution/CaCertificate.h"
#include "xml/XmlDocument.h"
#include "win/CodePage.h"
#include "win/ScopedOwner.h"

static_assert(kMaxEapConfigBytes <= kMaxXmlBytes, "a file within its own cap is one the XML reader takes");

namespace {

const wchar_t kPeapType[] = L"25";
const wchar_t kMsChapV2Type[] = L"26";

constexpr size_t kMaxServerId = 255;
constexpr size_t kMaxSsidBytes = 32;
constexpr size_t kMaxIdentity = 256;
constexpr size_t kMaxSuffix = 253;
constexpr size_t kMaxDisplayText = 256;

bool HasControl(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// A text shown to the user or written into the profile: kept when it is
// short enough and holds no control characters.
bool Fits(const std::wstring& text, size_t maxLength)
{
    return !text.empty() && text.size() <= maxLength && !HasControl(text);
}

// A server name as the profile's ServerNames can carry it: a host name, a
// wildcard, or a certificate's subject name, spaces and all. A ";" would
// add a name of its own.
bool IsServerName(const std::wstring& name)
{
    return Fits(name, kMaxServerId) && name.find(L';') == std::wstring::npos;
}

bool IsSsid(const std::wstring& ssid)
{
    if (ssid.empty() || HasControl(ssid)) return false;
    const std::string bytes = WideToUtf8(ssid);
    return !bytes.empty() && bytes.size() <= kMaxSsidBytes;
}

bool IsRealm(const std::wstring& suffix)
{
    if (!Fits(suffix, kMaxSuffix)) return false;
    for (wchar_t c : suffix)
        if (c == L'@' || std::iswspace(c)) return false;
    return true;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring PrimaryTag(const std::wstring& tag)
{
    return Lower(tag.substr(0, tag.find_first_of(L"-_")));
}

// Of elements that differ by their lang attribute, the one for the user's
// language (the whole tag, else its first part), else "any" (or none
// given), else the first.
const XmlElement* PickByLanguage(const std::vector<const XmlElement*>& elements, const std::wstring& language)
{
    if (elements.empty()) return nullptr;
    const std::wstring wanted = Lower(language);
    for (const XmlElement* e : elements)
        if (!wanted.empty() && Lower(e->Attribute(L"lang")) == wanted) return e;
    for (const XmlElement* e : elements) {
        const std::wstring lang = e->Attribute(L"lang");
        if (!wanted.empty() && !lang.empty() && PrimaryTag(lang) == PrimaryTag(wanted)) return e;
    }
    for (const XmlElement* e : elements) {
        const std::wstring lang = Lower(e->Attribute(L"lang"));
        if (lang.empty() || lang == L"any") return e;
    }
    return elements.front();
}

std::wstring PickText(const XmlElement* parent, const wchar_t* name, const std::wstring& language, size_t maxLength)
{
    if (!parent) return std::wstring();
    const XmlElement* chosen = PickByLanguage(parent->Children(name), language);
    if (!chosen) return std::wstring();
    const std::wstring text = chosen->TrimmedText();
    return Fits(text, maxLength) ? text : std::wstring();
}

std::wstring TypeOf(const XmlElement* method)
{
    if (!method) return std::wstring();
    const XmlElement* eap = method->Child(L"EAPMethod");
    const XmlElement* type = eap ? eap->Child(L"Type") : nullptr;
    return type ? type->TrimmedText() : std::wstring();
}

bool IsPeapMsChapV2(const XmlElement& method)
{
    if (TypeOf(&method) != kPeapType) return false;
    for (const XmlElement* inner : method.Children(L"InnerAuthenticationMethod"))
        if (TypeOf(inner) == kMsChapV2Type) return true;
    return false;
}

// What the root CAs of a method come to.
struct ServerSide {
    bool complete = false;           // a root still valid and a server name
    CertificateTime expiredOn = 0;   // the last end among the expired roots
};

// Adds a root CA that is new to the list; one that has expired by `now`
// only moves expiredOn.
void TakeRoot(CaCertificate& certificate, CertificateTime now, EapConfig& config, ServerSide& side)
{
    for (const std::wstring& t : config.rootThumbprints)
        if (t == certificate.thumbprint) return;
    if (certificate.notAfter <= now) {
        if (certificate.notAfter > side.expiredOn) side.expiredOn = certificate.notAfter;
        return;
    }
    const bool soon = certificate.notAfter - now <= kRootExpiryWarningDays * kTimeUnitsPerDay;
    if (soon && (config.rootExpiresSoon == 0 || certificate.notAfter < config.rootExpiresSoon))
        config.rootExpiresSoon = certificate.notAfter;
    config.rootThumbprints.push_back(certificate.thumbprint);
    config.rootCertificates.push_back(std::move(certificate.der));
}

// The server side of a method: its root CAs and server names, in config.
ServerSide ReadServerSide(const XmlElement& method, CertificateTime now, EapConfig& config)
{
    ServerSide side;
    const XmlElement* server = method.Child(L"ServerSideCredential");
    if (!server) return side;
    for (const XmlElement* ca : server->Children(L"CA")) {
        const std::wstring encoding = Lower(ca->Attribute(L"encoding"));
        const std::wstring format = Lower(ca->Attribute(L"format"));
        if (!encoding.empty() && encoding != L"base64") continue;
        if (!format.empty() && format != L"x.509") continue;
        CaCertificate certificate;
        if (!ParseCaCertificate(ca->text, certificate) || !certificate.selfSigned) continue;
        TakeRoot(certificate, now, config, side);
    }
    for (const XmlElement* id : server->Children(L"ServerID")) {
        const std::wstring name = id->TrimmedText();
        if (IsServerName(name)) config.serverIds.push_back(name);
    }
    side.complete = !config.rootThumbprints.empty() && !config.serverIds.empty();
    return side;
}

void ReadClientSide(const XmlElement& method, EapConfig& config)
{
    const XmlElement* client = method.Child(L"ClientSideCredential");
    if (!client) return;
    if (const XmlElement* outer = client->Child(L"OuterIdentity")) {
        const std::wstring identity = outer->TrimmedText();
        if (Fits(identity, kMaxIdentity)) config.outerIdentity = identity;
    }
    const XmlElement* suffix = client->Child(L"InnerIdentitySuffix");
    const XmlElement* hint = client->Child(L"InnerIdentityHint");
    if (suffix && IsRealm(suffix->TrimmedText())) {
        config.innerIdentitySuffix = suffix->TrimmedText();
        const std::wstring flag = hint ? Lower(hint->TrimmedText()) : std::wstring();
        config.innerIdentityHint = flag == L"true" || flag == L"1";
    }
}

void ReadProvider(const XmlElement& provider, const std::wstring& language, EapConfig& config)
{
    if (const XmlElement* applicability = provider.Child(L"CredentialApplicability")) {
        for (const XmlElement* network : applicability->Children(L"IEEE80211")) {
            for (const XmlElement* ssid : network->Children(L"SSID")) {
                const std::wstring name = ssid->TrimmedText();
                bool known = false;
                for (const std::wstring& s : config.ssids) known = known || s == name;
                if (IsSsid(name) && !known) config.ssids.push_back(name);
            }
        }
    }
    const XmlElement* info = provider.Child(L"ProviderInfo");
    config.displayName = PickText(info, L"DisplayName", language, kMaxDisplayText);
    const XmlElement* helpdesk = info ? info->Child(L"Helpdesk") : nullptr;
    config.helpdesk.email = PickText(helpdesk, L"EmailAddress", language, kMaxDisplayText);
    config.helpdesk.phone = PickText(helpdesk, L"Phone", language, kMaxDisplayText);
    config.helpdesk.web = PickText(helpdesk, L"WebAddress", language, kMaxDisplayText);
}

}  // namespace

std::wstring EapConfig::ServerNames() const
{
    std::wstring joined;
    for (const std::wstring& id : serverIds) {
        if (!joined.empty()) joined += L';';
        joined += id;
    }
    return joined;
}

std::wstring EapConfig::HomeRealm() const
{
    if (!innerIdentitySuffix.empty()) return innerIdentitySuffix;
    const size_t at = outerIdentity.rfind(L'@');
    return at == std::wstring::npos ? std::wstring() : outerIdentity.substr(at + 1);
}

bool EapConfig::AppliesTo(const std::wstring& ssid) const
{
    for (const std::wstring& s : ssids)
        if (s == ssid) return true;
    return false;
}

namespace {

// The first provider with a usable method. A PEAP method without server
// certificate information, or whose roots have all expired, tells the user
// why there was none.
EapConfigResult ReadProviders(const XmlElement& root, const std::wstring& userLanguage, CertificateTime now)
{
    EapConfigResult result;
    bool sawPeap = false;
    CertificateTime expiredOn = 0;
    for (const XmlElement* provider : root.Children(L"EAPIdentityProvider")) {
        const XmlElement* methods = provider->Child(L"AuthenticationMethods");
        if (!methods) continue;
        for (const XmlElement* method : methods->Children(L"AuthenticationMethod")) {
            if (!IsPeapMsChapV2(*method)) continue;
            sawPeap = true;
            EapConfig config;
            const ServerSide side = ReadServerSide(*method, now, config);
            if (!side.complete) {
                if (config.rootThumbprints.empty() && side.expiredOn > expiredOn) expiredOn = side.expiredOn;
                continue;
            }
            ReadClientSide(*method, config);
            ReadProvider(*provider, userLanguage, config);
            result.status = EapConfigStatus::Ok;
            result.config = std::move(config);
            return result;
        }
    }
    result.status = !sawPeap ? EapConfigStatus::NoPeapMethod
                    : expiredOn != 0 ? EapConfigStatus::RootExpired
                                     : EapConfigStatus::NoServerCertificate;
    result.expiredOn = expiredOn;
    return result;
}

}  // namespace

EapConfigResult ReadEapConfig(const std::string& bytes, const std::wstring& userLanguage, CertificateTime now)
{
    EapConfigResult result;
    if (bytes.size() > kMaxEapConfigBytes) {
        result.status = EapConfigStatus::TooLarge;
        return result;
    }
    const XmlReadResult xml = ReadXmlDocument(bytes);
    if (xml.status == XmlReadStatus::ReaderMissing) {
        result.status = EapConfigStatus::Unreadable;
        return result;
    }
    if (xml.status != XmlReadStatus::Ok) {
        result.status = EapConfigStatus::Malformed;
        result.line = xml.line;
        result.column = xml.column;
        return result;
    }
    if (xml.root.name != L"EAPIdentityProviderList") {
        result.status = EapConfigStatus::NoPeapMethod;
        return result;
    }
    return ReadProviders(xml.root, userLanguage, now);
}

EapConfigResult ReadEapConfig(const std::string& bytes, const std::wstring& userLanguage)
{
    return ReadEapConfig(bytes, userLanguage, CurrentCertificateTime());
}

EapConfigResult ReadEapConfigFile(const std::wstring& path, const std::wstring& userLanguage)
{
    return ReadEapConfigFile(path, userLanguage, CurrentCertificateTime());
}

EapConfigResult ReadEapConfigFile(const std::wstring& path, const std::wstring& userLanguage, CertificateTime now)
{
    EapConfigResult result;
    CWin32Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.Get(), &size)) return result;
    if (size.QuadPart > static_cast<LONGLONG>(kMaxEapConfigBytes)) {
        result.status = EapConfigStatus::TooLarge;
        return result;
    }
    // One byte more than allowed, so a file that grew meanwhile is still caught.
    std::string bytes(static_cast<size_t>(size.QuadPart) + 1, '\0');
    DWORD got = 0, total = 0;
    while (total < bytes.size() &&
           ReadFile(file.Get(), &bytes[total], static_cast<DWORD>(bytes.size() - total), &got, nullptr) && got > 0)
        total += got;
    bytes.resize(total);
    return ReadEapConfig(bytes, userLanguage, now);
}

std::wstring UserLanguageTag()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0) return name;
    return std::wstring();
}
