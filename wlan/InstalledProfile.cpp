#include "wlan/InstalledProfile.h"

#include "institution/ServerValidation.h"

#include <cwchar>
#include <utility>
#include <vector>

namespace {

// The text of the elements with this local name (any prefix) of a profile
// the service returned; entities of the five predefined kinds decoded.
std::vector<std::wstring> ElementTexts(const std::wstring& xml, const std::wstring& localName)
{
    std::vector<std::wstring> texts;
    size_t at = 0;
    while ((at = xml.find(L'<', at)) != std::wstring::npos) {
        ++at;
        size_t end = xml.find_first_of(L" \t\r\n/>", at);
        if (end == std::wstring::npos) break;
        std::wstring tag = xml.substr(at, end - at);
        const size_t colon = tag.find(L':');
        if (colon != std::wstring::npos) tag = tag.substr(colon + 1);
        if (tag != localName) continue;
        const size_t close = xml.find(L'>', end);
        if (close == std::wstring::npos) break;
        if (xml[close - 1] == L'/') {
            texts.emplace_back();
            continue;
        }
        const size_t stop = xml.find(L'<', close);
        if (stop == std::wstring::npos) break;
        std::wstring text = xml.substr(close + 1, stop - close - 1);
        static const std::pair<const wchar_t*, wchar_t> kEntities[] = {
            {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}, {L"&amp;", L'&'}};
        for (const auto& entity : kEntities) {
            size_t k = 0;
            while ((k = text.find(entity.first, k)) != std::wstring::npos) {
                text.replace(k, wcslen(entity.first), 1, entity.second);
                ++k;
            }
        }
        texts.push_back(text);
    }
    return texts;
}

bool TrueText(const std::vector<std::wstring>& texts)
{
    return !texts.empty() && (texts.front() == L"true" || texts.front() == L"1");
}

// The first EAP type named by an element of this local name after `from`.
bool TypeAfter(const std::wstring& xml, size_t from, const std::wstring& localName, DWORD& type)
{
    const std::vector<std::wstring> texts = ElementTexts(xml.substr(from), localName);
    if (texts.empty()) return false;
    std::wstring text = texts.front();
    const size_t b = text.find_first_not_of(L" \t\r\n");
    const size_t e = text.find_last_not_of(L" \t\r\n");
    if (b == std::wstring::npos) return false;
    text = text.substr(b, e - b + 1);
    if (text.empty() || text.size() > 3) return false;
    DWORD n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        n = n * 10 + static_cast<DWORD>(c - L'0');
    }
    type = n;
    return true;
}

// Where the element with this local name (any prefix) opens, or npos.
size_t ElementStart(const std::wstring& xml, const std::wstring& localName, size_t from = 0)
{
    size_t at = from;
    while ((at = xml.find(L'<', at)) != std::wstring::npos) {
        ++at;
        const size_t end = xml.find_first_of(L" \t\r\n/>", at);
        if (end == std::wstring::npos) return std::wstring::npos;
        std::wstring tag = xml.substr(at, end - at);
        const size_t colon = tag.find(L':');
        if (colon != std::wstring::npos) tag = tag.substr(colon + 1);
        if (tag == localName) return at - 1;
    }
    return std::wstring::npos;
}

}  // namespace

StoredProfileFacts ReadStoredProfileFacts(const std::wstring& xml)
{
    StoredProfileFacts facts;
    facts.enterprise = TrueText(ElementTexts(xml, L"useOneX"));
    const size_t method = ElementStart(xml, L"EapMethod");
    if (!facts.enterprise || method == std::wstring::npos) return facts;
    facts.methodNamed = TypeAfter(xml, method, L"Type", facts.method.type);
    if (facts.methodNamed && facts.method.type == kEapTypePeap) {
        // PEAP's own Eap (Config/Eap) holds the inner one inside its EapType.
        const size_t config = ElementStart(xml, L"Config", method);
        const size_t outer = config == std::wstring::npos ? config : ElementStart(xml, L"Eap", config);
        const size_t inner = outer == std::wstring::npos ? outer : ElementStart(xml, L"Eap", outer + 1);
        if (inner != std::wstring::npos) TypeAfter(xml, inner, L"Type", facts.method.innerType);
    }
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
    const std::vector<std::wstring> names = ElementTexts(xml, L"ServerNames");
    checks = ServerChecks();
    if (!names.empty()) checks.serverNames = names.front();
    // Windows' own exports space the bytes ("3a 1b ..."); the profile gets
    // them as xs:hexBinary, which has no separators.
    for (const std::wstring& root : ElementTexts(xml, L"TrustedRootCA")) {
        const std::wstring thumbprint = NormalizeThumbprint(root);
        if (!thumbprint.empty()) checks.trustedRootCAs.push_back(thumbprint);
    }
    if (checks.serverNames.empty() && checks.trustedRootCAs.empty()) return false;
    checks.acceptServerName = TrueText(ElementTexts(xml, L"AcceptServerName"));
    checks.disableUserPrompt = TrueText(ElementTexts(xml, L"DisableUserPromptForServerValidation"));
    return true;
}
