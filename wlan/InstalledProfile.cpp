#include "wlan/InstalledProfile.h"

#include "win/Thumbprint.h"
#include "xml/XmlDocument.h"

namespace {

// The text of the first element of that local name below `scope`, as it
// stands; empty when there is none.
std::wstring FirstText(const XmlElement* scope, const wchar_t* name)
{
    const XmlElement* element = scope ? scope->Find(name) : nullptr;
    return element ? element->text : std::wstring();
}

bool TrueText(const std::wstring& text)
{
    return text == L"true" || text == L"1";
}

// The EAP type the first Type below `scope` names: 1 to 3 decimal digits.
bool TypeBelow(const XmlElement* scope, DWORD& type)
{
    const XmlElement* element = scope ? scope->Find(L"Type") : nullptr;
    if (!element) return false;
    const std::wstring text = element->TrimmedText();
    if (text.empty() || text.size() > 3) return false;
    DWORD n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        n = n * 10 + static_cast<DWORD>(c - L'0');
    }
    type = n;
    return true;
}

// PEAP's own Eap (Config/Eap) holds the inner one inside its EapType.
DWORD PeapInnerType(const XmlElement& profile)
{
    const XmlElement* config = profile.Find(L"Config");
    const XmlElement* outer = config ? config->Find(L"Eap") : nullptr;
    DWORD inner = 0;
    if (outer) TypeBelow(outer->Find(L"Eap"), inner);
    return inner;
}

}  // namespace

StoredProfileFacts ReadStoredProfileFacts(const std::wstring& xml)
{
    StoredProfileFacts facts;
    const XmlReadResult document = ReadXmlText(xml);
    if (document.status != XmlReadStatus::Ok) return facts;
    const XmlElement& profile = document.root;
    facts.enterprise = TrueText(FirstText(&profile, L"useOneX"));
    const XmlElement* method = profile.Find(L"EapMethod");
    if (!facts.enterprise || !method) return facts;
    facts.methodNamed = TypeBelow(method, facts.method.type);
    if (facts.methodNamed && facts.method.type == kEapTypePeap) facts.method.innerType = PeapInnerType(profile);
    return facts;
}

bool IsPeapMsChapV2(const StoredProfileFacts& facts)
{
    if (!facts.methodNamed) return true;
    return facts.method.type == kEapTypePeap && facts.method.innerType == kEapTypeMsChapV2;
}

std::wstring EapMethodName(const EapMethodId& method)
{
    struct Known {
        DWORD type;
        const wchar_t* name;
    };
    static const Known kNames[] = {
        {kEapTypeTls, L"EAP-TLS"},       {kEapTypeTtls, L"EAP-TTLS"}, {kEapTypePeap, L"PEAP"},
        {kEapTypeMsChapV2, L"MS-CHAP v2"}, {18, L"EAP-SIM"},          {23, L"EAP-AKA"},
        {43, L"EAP-FAST"},               {50, L"EAP-AKA'"},
    };
    auto name = [](DWORD type) {
        for (const Known& k : kNames) {
            if (k.type == type) return std::wstring(k.name);
        }
        return L"EAP 类型 " + std::to_wstring(type);
    };
    std::wstring text = name(method.type);
    if (method.type == kEapTypePeap && method.innerType != 0) text += L" (" + name(method.innerType) + L")";
    return text;
}

bool StoredServerChecks(const std::wstring& xml, ServerChecks& checks)
{
    checks = ServerChecks();
    const XmlReadResult document = ReadXmlText(xml);
    if (document.status != XmlReadStatus::Ok) return false;
    const XmlElement& profile = document.root;
    checks.serverNames = FirstText(&profile, L"ServerNames");
    // Windows' own exports space the bytes ("3a 1b ..."); the profile gets
    // them as xs:hexBinary, which has no separators.
    for (const XmlElement* root : profile.FindAll(L"TrustedRootCA")) {
        const std::wstring thumbprint = NormalizeThumbprint(root->text);
        if (!thumbprint.empty()) checks.trustedRootCAs.push_back(thumbprint);
    }
    if (checks.serverNames.empty() && checks.trustedRootCAs.empty()) return false;
    checks.acceptServerName = TrueText(FirstText(&profile, L"AcceptServerName"));
    checks.disableUserPrompt = TrueText(FirstText(&profile, L"DisableUserPromptForServerValidation"));
    checks.allowPromptWithoutRoot = TrueText(FirstText(&profile, L"AllowPromptingWhenServerCANotFound"));
    return true;
}
