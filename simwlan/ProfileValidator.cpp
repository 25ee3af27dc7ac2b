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
    const ElementDef* def;   // null: simple content or not checked
};

struct ElementDef {
    const Particle* sequence;
    size_t count;
};

#define SEQ(name, ...) \
    const Particle name##Seq[] = {__VA_ARGS__}; \
    const ElementDef name = {name##Seq, sizeof(name##Seq) / sizeof(name##Seq[0])};

const int kMany = 1 << 30;

SEQ(kServerValidation,
    {kPeap1, L"DisableUserPromptForServerValidation", 0, 1, nullptr},
    {kPeap1, L"ServerNames", 0, 1, nullptr},
    {kPeap1, L"TrustedRootCA", 0, kMany, nullptr})
SEQ(kInnerEap,
    {kBaseEap, L"Type", 1, 1, nullptr},
    {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kPeapEapType,
    {kPeap1, L"ServerValidation", 0, 1, &kServerValidation},
    {kPeap1, L"FastReconnect", 0, 1, nullptr},
    {kPeap1, L"InnerEapOptional", 0, 1, nullptr},
    {kBaseEap, L"Eap", 1, 1, &kInnerEap},
    {kPeap1, L"EnableQuarantineChecks", 0, 1, nullptr},
    {kPeap1, L"RequireCryptoBinding", 0, 1, nullptr},
    {kPeap1, L"PeapExtensions", 0, 1, nullptr})
SEQ(kOuterEap,
    {kBaseEap, L"Type", 1, 1, nullptr},
    {kPeap1, L"EapType", 0, 1, &kPeapEapType},
    {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kConfig,
    {kBaseEap, L"Eap", 0, 1, &kOuterEap},
    {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kEapMethod,
    {kEapCommon, L"Type", 1, 1, nullptr},
    {kEapCommon, L"VendorId", 0, 1, nullptr},
    {kEapCommon, L"VendorType", 0, 1, nullptr},
    {kEapCommon, L"AuthorId", 0, 1, nullptr})
SEQ(kEapHostConfig,
    {kEapHost, L"EapMethod", 1, 1, &kEapMethod},
    {kEapHost, L"Config", 0, 1, &kConfig},
    {kEapHost, L"ConfigBlob", 0, 1, nullptr})
SEQ(kEapConfig,
    {kEapHost, L"EapHostConfig", 1, 1, &kEapHostConfig})
SEQ(kOneXDef,
    {kOneX, L"cacheUserData", 0, 1, nullptr},
    {kOneX, L"heldPeriod", 0, 1, nullptr},
    {kOneX, L"authPeriod", 0, 1, nullptr},
    {kOneX, L"startPeriod", 0, 1, nullptr},
    {kOneX, L"maxStart", 0, 1, nullptr},
    {kOneX, L"maxAuthFailures", 0, 1, nullptr},
    {kOneX, L"supplicantMode", 0, 1, nullptr},
    {kOneX, L"authMode", 0, 1, nullptr},
    {kOneX, L"singleSignOn", 0, 1, nullptr},
    {kOneX, L"EAPConfig", 1, 1, &kEapConfig})
SEQ(kSharedKey,
    {kWlan, L"keyType", 1, 1, nullptr},
    {kWlan, L"protected", 1, 1, nullptr},
    {kWlan, L"keyMaterial", 1, 1, nullptr})
SEQ(kAuthEncryption,
    {kWlan, L"authentication", 1, 1, nullptr},
    {kWlan, L"encryption", 1, 1, nullptr},
    {kWlan, L"useOneX", 0, 1, nullptr},
    {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kSecurity,
    {kWlan, L"authEncryption", 1, 1, &kAuthEncryption},
    {kWlan, L"sharedKey", 0, 1, &kSharedKey},
    {kWlan, L"keyIndex", 0, 1, nullptr},
    {kWlan, L"PMKCacheMode", 0, 1, nullptr},
    {kWlan, L"PMKCacheTTL", 0, 1, nullptr},
    {kWlan, L"PMKCacheSize", 0, 1, nullptr},
    {kWlan, L"preAuthMode", 0, 1, nullptr},
    {kWlan, L"preAuthThrottle", 0, 1, nullptr},
    {kOneX, L"OneX", 0, 1, &kOneXDef},
    {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kConnectivity,
    {kWlan, L"phyType", 0, 4, nullptr},
    {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kMsm,
    {kWlan, L"connectivity", 0, 1, &kConnectivity},
    {kWlan, L"security", 0, 1, &kSecurity})
SEQ(kSsid,
    {kWlan, L"hex", 0, 1, nullptr},
    {kWlan, L"name", 0, 1, nullptr})
SEQ(kSsidConfig,
    {kWlan, L"SSID", 1, 256, &kSsid},
    {kWlan, L"nonBroadcast", 0, 1, nullptr},
    {nullptr, nullptr, 0, kMany, nullptr})
SEQ(kWlanProfile,
    {kWlan, L"name", 1, 1, nullptr},
    {kWlan, L"SSIDConfig", 1, 25, &kSsidConfig},
    {kWlan, L"connectionType", 1, 1, nullptr},
    {kWlan, L"connectionMode", 0, 1, nullptr},
    {kWlan, L"autoSwitch", 0, 1, nullptr},
    {kWlan, L"MSM", 0, 1, &kMsm},
    {kWlan, L"IHV", 0, 1, nullptr},
    {nullptr, nullptr, 0, kMany, nullptr})

bool Matches(const Particle& p, const XmlElement& e, const std::wstring& parentNs)
{
    if (!p.ns) return e.ns != parentNs && e.ns != kWlan;
    return e.ns == p.ns && e.name == p.name;
}

// Sequence check: every child must fit the next particle that can take it,
// in order; skipped particles must be optional.
bool CheckSequence(const XmlElement& element, const ElementDef& def)
{
    size_t p = 0;
    int seen = 0;
    for (const auto& child : element.children) {
        while (p < def.count && !Matches(def.sequence[p], *child, element.ns)) {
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
    if (v == L"true" || v == L"1") { value = true; return true; }
    if (v == L"false" || v == L"0") { value = false; return true; }
    return false;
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
    if (isProtected) return 0;   // an encrypted blob the service alone can read
    bool psk = auth == L"WPAPSK" || auth == L"WPA2PSK";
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

}  // namespace

DWORD ValidateProfile(const std::wstring& xml, StoredProfile& p)
{
    std::unique_ptr<XmlElement> root = ParseXml(xml);
    if (!root || root->ns != kWlan || root->name != L"WLANProfile") return kReasonInvalidProfileSchema;
    if (!CheckSequence(*root, kWlanProfile)) return kReasonInvalidProfileSchema;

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
    if (!OneOf(p.authentication, {L"open", L"shared", L"WPA", L"WPAPSK", L"WPA2", L"WPA2PSK"}) ||
        !OneOf(p.encryption, {L"none", L"WEP", L"TKIP", L"AES"})) {
        return kReasonInvalidAuthCipher;
    }
    const XmlElement* useOneX = Child(authEnc, kWlan, L"useOneX");
    if (useOneX && !ParseBoolean(useOneX->text, p.useOneX)) return kReasonInvalidProfileSchema;

    bool wpa = OneOf(p.authentication, {L"WPA", L"WPA2", L"WPAPSK", L"WPA2PSK"});
    bool validPair = wpa ? OneOf(p.encryption, {L"TKIP", L"AES"})
                         : (p.authentication == L"shared" ? p.encryption == L"WEP"
                                                          : OneOf(p.encryption, {L"none", L"WEP"}));
    if (!validPair) return kReasonInvalidAuthCipher;

    bool enterprise = p.authentication == L"WPA" || p.authentication == L"WPA2";
    if (enterprise && !p.useOneX) return kReasonOneXDisabled;
    bool psk = p.authentication == L"WPAPSK" || p.authentication == L"WPA2PSK";
    if (p.useOneX && (psk || p.authentication == L"shared" || p.encryption == L"none")) return kReasonOneXEnabled;
    if (p.useOneX && !Child(security, kOneX, L"OneX")) return kReasonOneXEnabled;

    const XmlElement* sharedKey = Child(security, kWlan, L"sharedKey");
    if (sharedKey) {
        if (p.useOneX || p.encryption == L"none") return kReasonPskPresent;
        return CheckKey(*sharedKey, p.authentication, p);
    }
    return 0;
}

bool ParseEapUserData(const std::wstring& xml, EapUserData& data)
{
    std::unique_ptr<XmlElement> root = ParseXml(xml);
    if (!root || root->ns != kUserCreds || root->name != L"EapHostUserCredentials") return false;
    if (!Child(root.get(), kUserCreds, L"EapMethod")) return false;
    const XmlElement* creds = Child(root.get(), kUserCreds, L"Credentials");
    const XmlElement* outer = Child(creds, kBaseUser, L"Eap");
    const XmlElement* peap = Child(outer, kPeapUser, L"EapType");
    const XmlElement* inner = Child(peap, kBaseUser, L"Eap");
    const XmlElement* chap = Child(inner, kChapUser, L"EapType");
    const XmlElement* user = Child(chap, kChapUser, L"Username");
    if (!user) return false;
    const XmlElement* password = Child(chap, kChapUser, L"Password");
    const XmlElement* routing = Child(peap, kPeapUser, L"RoutingIdentity");
    data.username = user->text;
    data.password = password ? password->text : std::wstring();
    data.routingIdentity = routing ? routing->text : std::wstring();
    return true;
}

}  // namespace wlansim
