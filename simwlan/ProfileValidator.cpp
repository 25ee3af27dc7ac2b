#include "simwlan/ProfileValidator.h"

#include "simwlan/ReasonCodes.h"
#include "simwlan/XmlTree.h"

namespace wlansim {

namespace {

const wchar_t kWlan[] = L"http://www.microsoft.com/networking/WLAN/profile/v1";
const wchar_t kOneX[] = L"http://www.microsoft.com/networking/OneX/v1";
const wchar_t kEapHost[] = L"http://www.microsoft.com/provisioning/EapHostConfig";
const wchar_t kEapCommon[] = L"http://www.microsoft.com/provisioning/EapCommon";
const wchar_t kBaseEap[] = L"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1";
const wchar_t kPeap1[] = L"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1";
const wchar_t kPeap2[] = L"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2";
const wchar_t kPeap3[] = L"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV3";
const wchar_t kChap[] = L"http://www.microsoft.com/provisioning/MsChapV2ConnectionPropertiesV1";
const wchar_t kEapMethodCreds[] = L"http://www.microsoft.com/provisioning/BaseEapMethodUserCredentials";
const wchar_t kUserCreds[] = L"http://www.microsoft.com/provisioning/EapHostUserCredentials";
const wchar_t kBaseUser[] = L"http://www.microsoft.com/provisioning/BaseEapUserPropertiesV1";
const wchar_t kPeapUser[] = L"http://www.microsoft.com/provisioning/MsPeapUserPropertiesV1";
const wchar_t kChapUser[] = L"http://www.microsoft.com/provisioning/MsChapV2UserPropertiesV1";

struct ElementDef;

// One member of an xs:sequence. ns == nullptr: any element of another
// namespace (the schemas' extension points), not checked further.
struct Particle {
    const wchar_t* ns;
    const wchar_t* name;
    int minOccurs;
    int maxOccurs;
    const ElementDef* def;  // null: simple content or not checked
};

struct ElementDef {
    const Particle* sequence;
    size_t count;
};

#define SEQ(name, ...)                                                                                                 \
    const Particle name##Seq[] = {__VA_ARGS__};                                                                        \
    const ElementDef name = {name##Seq, sizeof(name##Seq) / sizeof(name##Seq[0])};

const int kMany = 1 << 30;

SEQ(kServerValidation, {kPeap1, L"DisableUserPromptForServerValidation", 0, 1, nullptr},
    {kPeap1, L"ServerNames", 0, 1, nullptr}, {kPeap1, L"TrustedRootCA", 0, kMany, nullptr})
// "MsChapV2 connection properties": UseWinLogonCredentials, then extensions.
SEQ(kChapEapType, {kChap, L"UseWinLogonCredentials", 0, 1, nullptr}, {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kInnerEap, {kBaseEap, L"Type", 1, 1, nullptr}, {kChap, L"EapType", 0, 1, &kChapEapType},
    {nullptr, nullptr, 0, kMany, nullptr})
// IdentityPrivacyParameters of MsPeapConnectionPropertiesV2.
SEQ(kIdentityPrivacy, {kPeap2, L"EnableIdentityPrivacy", 0, 1, nullptr}, {kPeap2, L"AnonymousUserName", 0, 1, nullptr})
// PeapExtensionsTypeV2 takes elements of other namespaces ("PeapExtensionsTypeV2
// Complex Type"); the V3 schema's are AllowPromptingWhenServerCANotFound and
// PeapExtensionsV3 (mspeapconnectionpropertiesv3 Schema Elements, Windows 8
// and later), in that order as in Microsoft's sample profile of "WinPE:
// Network drivers".
SEQ(kPeapExtensionsV3, {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kPeapExtensionsV2, {kPeap3, L"AllowPromptingWhenServerCANotFound", 0, 1, nullptr},
    {kPeap3, L"PeapExtensionsV3", 0, 1, &kPeapExtensionsV3}, {nullptr, nullptr, 0, kMany, nullptr})
// PeapExtensionsType of MsPeapConnectionPropertiesV1 ("PeapExtensionsType
// Complex Type"), filled from the V2 schema as in Microsoft's PEAP-MSCHAPv2
// profile sample.
SEQ(kPeapExtensions, {kPeap2, L"PerformServerValidation", 0, 1, nullptr}, {kPeap2, L"AcceptServerName", 0, 1, nullptr},
    {kPeap2, L"IdentityPrivacy", 0, 1, &kIdentityPrivacy}, {kPeap2, L"PeapExtensionsV2", 0, 1, &kPeapExtensionsV2},
    {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kPeapEapType, {kPeap1, L"ServerValidation", 0, 1, &kServerValidation}, {kPeap1, L"FastReconnect", 0, 1, nullptr},
    {kPeap1, L"InnerEapOptional", 0, 1, nullptr}, {kBaseEap, L"Eap", 1, 1, &kInnerEap},
    {kPeap1, L"EnableQuarantineChecks", 0, 1, nullptr}, {kPeap1, L"RequireCryptoBinding", 0, 1, nullptr},
    {kPeap1, L"PeapExtensions", 0, 1, &kPeapExtensions})
SEQ(kOuterEap, {kBaseEap, L"Type", 1, 1, nullptr}, {kPeap1, L"EapType", 0, 1, &kPeapEapType},
    {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kConfig, {kBaseEap, L"Eap", 0, 1, &kOuterEap}, {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kEapMethod, {kEapCommon, L"Type", 1, 1, nullptr}, {kEapCommon, L"VendorId", 0, 1, nullptr},
    {kEapCommon, L"VendorType", 0, 1, nullptr}, {kEapCommon, L"AuthorId", 0, 1, nullptr})
SEQ(kEapHostConfig, {kEapHost, L"EapMethod", 1, 1, &kEapMethod}, {kEapHost, L"Config", 0, 1, &kConfig},
    {kEapHost, L"ConfigBlob", 0, 1, nullptr})
SEQ(kEapConfig, {kEapHost, L"EapHostConfig", 1, 1, &kEapHostConfig})
SEQ(kOneXDef, {kOneX, L"cacheUserData", 0, 1, nullptr}, {kOneX, L"heldPeriod", 0, 1, nullptr},
    {kOneX, L"authPeriod", 0, 1, nullptr}, {kOneX, L"startPeriod", 0, 1, nullptr}, {kOneX, L"maxStart", 0, 1, nullptr},
    {kOneX, L"maxAuthFailures", 0, 1, nullptr}, {kOneX, L"supplicantMode", 0, 1, nullptr},
    {kOneX, L"authMode", 0, 1, nullptr}, {kOneX, L"singleSignOn", 0, 1, nullptr},
    {kOneX, L"EAPConfig", 1, 1, &kEapConfig})
SEQ(kSharedKey, {kWlan, L"keyType", 1, 1, nullptr}, {kWlan, L"protected", 1, 1, nullptr},
    {kWlan, L"keyMaterial", 1, 1, nullptr})
SEQ(kAuthEncryption, {kWlan, L"authentication", 1, 1, nullptr}, {kWlan, L"encryption", 1, 1, nullptr},
    {kWlan, L"useOneX", 0, 1, nullptr}, {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kSecurity, {kWlan, L"authEncryption", 1, 1, &kAuthEncryption}, {kWlan, L"sharedKey", 0, 1, &kSharedKey},
    {kWlan, L"keyIndex", 0, 1, nullptr}, {kWlan, L"PMKCacheMode", 0, 1, nullptr},
    {kWlan, L"PMKCacheTTL", 0, 1, nullptr}, {kWlan, L"PMKCacheSize", 0, 1, nullptr},
    {kWlan, L"preAuthMode", 0, 1, nullptr}, {kWlan, L"preAuthThrottle", 0, 1, nullptr},
    {kOneX, L"OneX", 0, 1, &kOneXDef}, {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kConnectivity, {kWlan, L"phyType", 0, 4, nullptr}, {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kMsm, {kWlan, L"connectivity", 0, 1, &kConnectivity}, {kWlan, L"security", 0, 1, &kSecurity})
SEQ(kSsid, {kWlan, L"hex", 0, 1, nullptr}, {kWlan, L"name", 0, 1, nullptr})
SEQ(kSsidConfig, {kWlan, L"SSID", 1, 256, &kSsid}, {kWlan, L"nonBroadcast", 0, 1, nullptr},
    {nullptr, nullptr, 0, kMany, nullptr})
// EapHostUserCredentials for PEAP / MS-CHAPv2, in the order of Microsoft's
// "PEAP MS-CHAPv2 User Properties" sample: Username, Password, LogonDomain.
SEQ(kChapUserType, {kChapUser, L"Username", 1, 1, nullptr}, {kChapUser, L"Password", 0, 1, nullptr},
    {kChapUser, L"LogonDomain", 0, 1, nullptr}, {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kInnerUserEap, {kBaseUser, L"Type", 1, 1, nullptr}, {kChapUser, L"EapType", 1, 1, &kChapUserType})
SEQ(kPeapUserType, {kPeapUser, L"RoutingIdentity", 0, 1, nullptr}, {kBaseUser, L"Eap", 1, 1, &kInnerUserEap},
    {kPeapUser, L"PeapExtensions", 0, 1, nullptr})
SEQ(kOuterUserEap, {kBaseUser, L"Type", 1, 1, nullptr}, {kPeapUser, L"EapType", 1, 1, &kPeapUserType})
SEQ(kUserCredentials, {kBaseUser, L"Eap", 1, 1, &kOuterUserEap})
SEQ(kUserEapMethod, {kEapCommon, L"Type", 1, 1, nullptr}, {kEapCommon, L"VendorId", 0, 1, nullptr},
    {kEapCommon, L"VendorType", 0, 1, nullptr}, {kEapCommon, L"AuthorId", 0, 1, nullptr})
SEQ(kUserCredentialsRoot, {kUserCreds, L"EapMethod", 1, 1, &kUserEapMethod},
    {kUserCreds, L"Credentials", 1, 1, &kUserCredentials})
SEQ(kWlanProfile, {kWlan, L"name", 1, 1, nullptr}, {kWlan, L"SSIDConfig", 1, 25, &kSsidConfig},
    {kWlan, L"connectionType", 1, 1, nullptr}, {kWlan, L"connectionMode", 0, 1, nullptr},
    {kWlan, L"autoSwitch", 0, 1, nullptr}, {kWlan, L"MSM", 0, 1, &kMsm}, {kWlan, L"IHV", 0, 1, nullptr},
    {nullptr, nullptr, 0, kMany, nullptr})

// The namespaces whose schemas Microsoft publishes for these documents.
bool KnownNamespace(const std::wstring& ns)
{
    static const wchar_t* const kKnown[] = {kWlan,           kOneX,     kEapHost,  kEapCommon, kBaseEap,
                                            kPeap1,          kPeap2,    kPeap3,    kChap,      kUserCreds,
                                            kEapMethodCreds, kBaseUser, kPeapUser, kChapUser};
    for (const wchar_t* k : kKnown) {
        if (ns == k) return true;
    }
    return false;
}

// The WLAN_profile, OneX, EapHostConfig and EAP method schemas declare no
// attribute on any element ("WLAN_profile Schema Elements", "SSID
// (SSIDConfig)": name is a plain xs:string), so any attribute other than a
// namespace declaration breaks them, xml:space and xml:lang included.
bool NoAttributes(const XmlElement& e)
{
    if (KnownNamespace(e.ns) && !e.attributes.empty()) return false;
    for (const auto& c : e.children) {
        if (!NoAttributes(*c)) return false;
    }
    return true;
}

// An extension point (xs:any namespace="##other") takes elements of other
// namespaces only; an element of a namespace the sequence itself names is
// held to its place there, so a known element out of order is not let in
// as an extension. The PEAP V3 elements have one place only, inside
// PeapExtensionsV2: they pass as no other extension.
bool Matches(const Particle& p, const XmlElement& e, const std::wstring& parentNs, const ElementDef& def)
{
    if (p.ns) return e.ns == p.ns && e.name == p.name;
    if (e.ns == parentNs || e.ns == kWlan || e.ns == kPeap3) return false;
    for (size_t k = 0; k < def.count; ++k) {
        if (def.sequence[k].ns && e.ns == def.sequence[k].ns) return false;
    }
    return true;
}

// Sequence check: every child must fit the next particle that can take it,
// in order; skipped particles must be optional.
bool CheckSequence(const XmlElement& element, const ElementDef& def)
{
    size_t p = 0;
    int seen = 0;
    for (const auto& child : element.children) {
        while (p < def.count && !Matches(def.sequence[p], *child, element.ns, def)) {
            if (seen < def.sequence[p].minOccurs) return false;
            ++p;
            seen = 0;
        }
        if (p == def.count) return false;
        if (++seen > def.sequence[p].maxOccurs) return false;
        if (def.sequence[p].def && !CheckSequence(*child, *def.sequence[p].def)) return false;
    }
    for (; p < def.count; ++p, seen = 0) {
        if (seen < def.sequence[p].minOccurs) return false;
    }
    return true;
}

const XmlElement* Child(const XmlElement* e, const wchar_t* ns, const wchar_t* name)
{
    if (!e) return nullptr;
    for (const auto& c : e->children) {
        if (c->ns == ns && c->name == name) return c.get();
    }
    return nullptr;
}

std::wstring Trimmed(const std::wstring& s)
{
    size_t b = s.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos) return std::wstring();
    size_t e = s.find_last_not_of(L" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool ParseBoolean(const std::wstring& raw, bool& value)
{
    std::wstring v = Trimmed(raw);
    if (v == L"true" || v == L"1") {
        value = true;
        return true;
    }
    if (v == L"false" || v == L"0") {
        value = false;
        return true;
    }
    return false;
}

// xs:boolean elements of the known schemas must hold a boolean literal.
bool BooleansWellFormed(const XmlElement& e)
{
    static const wchar_t* const kBooleans[] = {L"nonBroadcast",
                                               L"autoSwitch",
                                               L"useOneX",
                                               L"FIPSMode",
                                               L"transitionMode",
                                               L"protected",
                                               L"cacheUserData",
                                               L"DisableUserPromptForServerValidation",
                                               L"FastReconnect",
                                               L"InnerEapOptional",
                                               L"EnableQuarantineChecks",
                                               L"RequireCryptoBinding",
                                               L"PerformServerValidation",
                                               L"AcceptServerName",
                                               L"EnableIdentityPrivacy",
                                               L"UseWinLogonCredentials",
                                               L"AllowPromptingWhenServerCANotFound"};
    if (KnownNamespace(e.ns) && e.children.empty()) {
        for (const wchar_t* name : kBooleans) {
            bool value = false;
            if (e.name == name && !ParseBoolean(e.text, value)) return false;
        }
    }
    for (const auto& c : e.children) {
        if (!BooleansWellFormed(*c)) return false;
    }
    return true;
}

bool OneOf(const std::wstring& v, std::initializer_list<const wchar_t*> values)
{
    for (const wchar_t* x : values) {
        if (v == x) return true;
    }
    return false;
}

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

DWORD CheckSsid(const XmlElement& ssid, std::string& bytes)
{
    const XmlElement* hex = Child(&ssid, kWlan, L"hex");
    const XmlElement* name = Child(&ssid, kWlan, L"name");
    if (!hex && !name) return kReasonProfileSsidInvalid;
    if (hex) {
        std::wstring h = Trimmed(hex->text);
        if (h.empty() || h.size() % 2 != 0 || h.size() > 64) return kReasonProfileSsidInvalid;
        bytes.clear();
        for (size_t i = 0; i < h.size(); i += 2) {
            int hi = HexValue(h[i]);
            int lo = HexValue(h[i + 1]);
            if (hi < 0 || lo < 0) return kReasonProfileSsidInvalid;
            bytes += static_cast<char>(hi * 16 + lo);
        }
    }
    if (name) {
        if (name->text.empty() || name->text.size() > 32) return kReasonProfileSsidInvalid;
        if (!hex) {
            // Without hex the name is converted to ASCII; anything else
            // cannot be represented.
            bytes.clear();
            for (wchar_t c : name->text) {
                if (c > 0x7F) return kReasonProfileSsidInvalid;
                bytes += static_cast<char>(c);
            }
        }
    }
    return 0;
}

DWORD CheckKey(const XmlElement& sharedKey, const std::wstring& auth, StoredProfile& p)
{
    std::wstring keyType = Trimmed(Child(&sharedKey, kWlan, L"keyType")->text);
    bool isProtected = false;
    if (!ParseBoolean(Child(&sharedKey, kWlan, L"protected")->text, isProtected)) return kReasonInvalidProfileSchema;
    if (!OneOf(keyType, {L"networkKey", L"passPhrase"})) return kReasonInvalidProfileSchema;
    const std::wstring& material = Child(&sharedKey, kWlan, L"keyMaterial")->text;
    p.hasKey = true;
    p.keyProtected = isProtected;
    p.key = material;
    // "sharedKey (security) element": "When it has a value of WPA3SAE,
    // keyType must be set to passPhrase", encrypted or not.
    if (auth == L"WPA3SAE" && keyType != L"passPhrase") return kReasonWrongKeyType;
    if (isProtected) return 0;  // an encrypted blob the service alone can read
    // A WPA3-Personal (SAE) password is held to the same rule as a WPA2
    // pass phrase: no page of Microsoft's allows more, so nothing more is.
    bool psk = auth == L"WPAPSK" || auth == L"WPA2PSK" || auth == L"WPA3SAE";
    if (!psk) return 0;
    if (keyType == L"passPhrase") {
        if (material.size() < 8 || material.size() > 63) return kReasonPskLength;
        for (wchar_t c : material) {
            if (c < 32 || c > 126) return kReasonPassphraseChar;
        }
    } else {
        if (material.size() != 64) return kReasonKeyLength;
        for (wchar_t c : material) {
            if (HexValue(c) < 0) return kReasonKeyLength;
        }
    }
    return 0;
}

// Pairs of authentication and encryption. For WEP, TKIP and AES the pairs
// of "authEncryption (security) element" and its samples; Microsoft gives no
// table for the WPA3 values, so only the ciphers those suites use are taken:
// GCMP-256 for the 192-bit mode (and its deprecated synonym WPA3), CCMP
// (AES) or GCMP-256 for WPA3-Enterprise, SAE and OWE.
bool ValidPair(const std::wstring& auth, const std::wstring& enc)
{
    if (auth == L"open") return OneOf(enc, {L"none", L"WEP"});
    if (auth == L"shared") return enc == L"WEP";
    if (OneOf(auth, {L"WPA", L"WPAPSK", L"WPA2", L"WPA2PSK"})) return OneOf(enc, {L"TKIP", L"AES"});
    if (OneOf(auth, {L"WPA3", L"WPA3ENT192"})) return enc == L"GCMP256";
    return OneOf(enc, {L"AES", L"GCMP256"});  // WPA3ENT, WPA3SAE, OWE
}

// The enterprise suites authenticate through 802.1X.
bool NeedsOneX(const std::wstring& auth)
{
    return OneOf(auth, {L"WPA", L"WPA2", L"WPA3", L"WPA3ENT192", L"WPA3ENT"});
}

// What the PEAP part says about checking the server, for the journal and
// for WlanGetProfile's callers in the tests.
void ReadServerValidation(const XmlElement& oneX, StoredProfile& p)
{
    const XmlElement* config =
        Child(Child(Child(&oneX, kOneX, L"EAPConfig"), kEapHost, L"EapHostConfig"), kEapHost, L"Config");
    const XmlElement* peap = Child(Child(config, kBaseEap, L"Eap"), kPeap1, L"EapType");
    const XmlElement* validation = Child(peap, kPeap1, L"ServerValidation");
    bool flag = false;
    if (validation) {
        for (const auto& c : validation->children) {
            if (c->ns != kPeap1) continue;
            if (c->name == L"ServerNames")
                p.serverNames = Trimmed(c->text);
            else if (c->name == L"TrustedRootCA")
                p.trustedRootCAs.push_back(Trimmed(c->text));
            else if (c->name == L"DisableUserPromptForServerValidation" && ParseBoolean(c->text, flag))
                p.disableServerPrompt = flag;
        }
    }
    const XmlElement* extensions = Child(peap, kPeap1, L"PeapExtensions");
    const XmlElement* accept = Child(extensions, kPeap2, L"AcceptServerName");
    if (accept && ParseBoolean(accept->text, flag)) p.acceptServerName = flag;
    const XmlElement* v2 = Child(extensions, kPeap2, L"PeapExtensionsV2");
    const XmlElement* prompt = Child(v2, kPeap3, L"AllowPromptingWhenServerCANotFound");
    if (prompt && ParseBoolean(prompt->text, flag)) p.promptWhenCaNotFound = flag;
    const XmlElement* privacy = Child(extensions, kPeap2, L"IdentityPrivacy");
    const XmlElement* enable = Child(privacy, kPeap2, L"EnableIdentityPrivacy");
    if (enable && ParseBoolean(enable->text, flag)) p.identityPrivacy = flag;
    if (const XmlElement* anonymous = Child(privacy, kPeap2, L"AnonymousUserName")) p.anonymousUserName = anonymous->text;
}

// An EAP type number (EapCommon Type, BaseEap Type: xs:unsignedByte in
// Microsoft's schemas); false for anything else.
bool ParseEapType(const std::wstring& raw, DWORD& type)
{
    const std::wstring v = Trimmed(raw);
    if (v.empty() || v.size() > 3) return false;
    DWORD n = 0;
    for (wchar_t c : v) {
        if (c < L'0' || c > L'9') return false;
        n = n * 10 + (c - L'0');
    }
    if (n > 255) return false;
    type = n;
    return true;
}

// The method of the 802.1X part: EapMethod/Type and, for PEAP, the type of
// its inner Eap. Other installers write EAP-TTLS (21) and EAP-TLS (13) as in
// Microsoft's samples ("EAP-TLS Connection Properties", "PEAP-TLS
// Connection Properties"): the method's own Config element, in its own
// namespace, is then an extension the schemas above take unchecked. Where a
// BaseEap Eap is given its Type must be the method's, as in every sample.
DWORD ReadEapMethod(const XmlElement& oneX, StoredProfile& p)
{
    const XmlElement* host = Child(Child(&oneX, kOneX, L"EAPConfig"), kEapHost, L"EapHostConfig");
    const XmlElement* method = Child(host, kEapHost, L"EapMethod");
    if (!ParseEapType(Child(method, kEapCommon, L"Type")->text, p.eapType)) return kReasonInvalidProfileSchema;
    p.innerEapType = 0;
    const XmlElement* outer = Child(Child(host, kEapHost, L"Config"), kBaseEap, L"Eap");
    if (!outer) return 0;
    DWORD configType = 0;
    if (!ParseEapType(Child(outer, kBaseEap, L"Type")->text, configType) || configType != p.eapType) {
        return kReasonInvalidProfileSchema;
    }
    const XmlElement* inner = Child(Child(outer, kPeap1, L"EapType"), kBaseEap, L"Eap");
    if (p.eapType == 25 && inner && !ParseEapType(Child(inner, kBaseEap, L"Type")->text, p.innerEapType)) {
        return kReasonInvalidProfileSchema;
    }
    return 0;
}

}  // namespace

DWORD ValidateProfile(const std::wstring& xml, StoredProfile& p)
{
    std::unique_ptr<XmlElement> root = ParseXml(xml);
    if (!root || root->ns != kWlan || root->name != L"WLANProfile") return kReasonInvalidProfileSchema;
    if (!CheckSequence(*root, kWlanProfile)) return kReasonInvalidProfileSchema;
    if (!NoAttributes(*root) || !BooleansWellFormed(*root)) return kReasonInvalidProfileSchema;

    p = StoredProfile();
    p.xml = xml;
    p.name = Child(root.get(), kWlan, L"name")->text;
    if (p.name.empty() || p.name.size() > 255) return kReasonInvalidProfileName;

    const XmlElement* ssidConfig = Child(root.get(), kWlan, L"SSIDConfig");
    DWORD r = CheckSsid(*Child(ssidConfig, kWlan, L"SSID"), p.ssid);
    if (r) return r;
    bool flag = false;
    const XmlElement* nonBroadcast = Child(ssidConfig, kWlan, L"nonBroadcast");
    if (nonBroadcast && !ParseBoolean(nonBroadcast->text, flag)) return kReasonInvalidProfileSchema;

    p.connectionType = Trimmed(Child(root.get(), kWlan, L"connectionType")->text);
    if (!OneOf(p.connectionType, {L"ESS", L"IBSS"})) return kReasonInvalidBssType;
    const XmlElement* mode = Child(root.get(), kWlan, L"connectionMode");
    if (mode && !OneOf(Trimmed(mode->text), {L"auto", L"manual"})) return kReasonInvalidProfileSchema;
    // The schema's default is auto: without the element Windows connects by itself.
    p.connectionModeAuto = !mode || Trimmed(mode->text) == L"auto";
    const XmlElement* autoSwitch = Child(root.get(), kWlan, L"autoSwitch");
    if (autoSwitch && !ParseBoolean(autoSwitch->text, flag)) return kReasonInvalidProfileSchema;

    const XmlElement* security = Child(Child(root.get(), kWlan, L"MSM"), kWlan, L"security");
    if (!security) {
        p.authentication = L"open";
        p.encryption = L"none";
        return 0;
    }
    const XmlElement* authEnc = Child(security, kWlan, L"authEncryption");
    p.authentication = Trimmed(Child(authEnc, kWlan, L"authentication")->text);
    p.encryption = Trimmed(Child(authEnc, kWlan, L"encryption")->text);
    // The enumerations of "authEncryption (security) element".
    if (!OneOf(p.authentication, {L"open", L"shared", L"WPA", L"WPAPSK", L"WPA2", L"WPA2PSK", L"WPA3", L"WPA3ENT192",
                                  L"WPA3ENT", L"WPA3SAE", L"OWE"}) ||
        !OneOf(p.encryption, {L"none", L"WEP", L"TKIP", L"AES", L"GCMP256"})) {
        return kReasonInvalidAuthCipher;
    }
    const XmlElement* useOneX = Child(authEnc, kWlan, L"useOneX");
    if (useOneX && !ParseBoolean(useOneX->text, p.useOneX)) return kReasonInvalidProfileSchema;

    if (!ValidPair(p.authentication, p.encryption)) return kReasonInvalidAuthCipher;

    if (NeedsOneX(p.authentication) && !p.useOneX) return kReasonOneXDisabled;
    if (p.useOneX && !NeedsOneX(p.authentication) && p.authentication != L"open") return kReasonOneXEnabled;
    if (p.useOneX && p.encryption == L"none") return kReasonOneXEnabled;
    const XmlElement* oneX = Child(security, kOneX, L"OneX");
    if (p.useOneX && !oneX) return kReasonOneXEnabled;
    if (oneX) {
        ReadServerValidation(*oneX, p);
        // Windows takes the anonymous name without a realm only: with one,
        // WlanSetProfile fails with ERROR_BAD_PROFILE.
        if (p.identityPrivacy && p.anonymousUserName.find(L'@') != std::wstring::npos) return kReasonInvalidProfileSchema;
        if (DWORD why = ReadEapMethod(*oneX, p)) return why;
    }

    const XmlElement* sharedKey = Child(security, kWlan, L"sharedKey");
    if (sharedKey) {
        if (p.useOneX || p.encryption == L"none" || p.authentication == L"OWE") return kReasonPskPresent;
        return CheckKey(*sharedKey, p.authentication, p);
    }
    return 0;
}

bool ParseEapUserData(const std::wstring& xml, EapUserData& data)
{
    std::unique_ptr<XmlElement> root = ParseXml(xml);
    if (!root || root->ns != kUserCreds || root->name != L"EapHostUserCredentials") return false;
    if (!CheckSequence(*root, kUserCredentialsRoot) || !NoAttributes(*root)) return false;
    const XmlElement* method = Child(root.get(), kUserCreds, L"EapMethod");
    if (Trimmed(Child(method, kEapCommon, L"Type")->text) != L"25") return false;
    const XmlElement* outer = Child(Child(root.get(), kUserCreds, L"Credentials"), kBaseUser, L"Eap");
    if (Trimmed(Child(outer, kBaseUser, L"Type")->text) != L"25") return false;
    const XmlElement* peap = Child(outer, kPeapUser, L"EapType");
    const XmlElement* inner = Child(peap, kBaseUser, L"Eap");
    if (Trimmed(Child(inner, kBaseUser, L"Type")->text) != L"26") return false;
    const XmlElement* chap = Child(inner, kChapUser, L"EapType");
    const XmlElement* password = Child(chap, kChapUser, L"Password");
    const XmlElement* routing = Child(peap, kPeapUser, L"RoutingIdentity");
    const XmlElement* domain = Child(chap, kChapUser, L"LogonDomain");
    data.username = Child(chap, kChapUser, L"Username")->text;
    data.password = password ? password->text : std::wstring();
    data.routingIdentity = routing ? routing->text : std::wstring();
    data.hasLogonDomain = domain != nullptr;
    data.logonDomain = domain ? domain->text : std::wstring();
    return true;
}

}  // namespace wlansim
